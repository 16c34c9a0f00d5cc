// The automatic paste in virtual time on the simulated desktop. The front application is a
// scripted text field: a Delete press removes the character before its caret, the paste chord
// makes it read the pasteboard and insert the text at the caret, as a real field does.
#include "paste/PasteController.h"

#include "accessibility/AX.h"
#include "core/VirtualTime.h"
#include "input/Shortcuts.h"
#include "paste/ClipNotes.h"
#include "paste/WebImageMemory.h"
#include "services/L.h"
#include "services/RecordingDiag.h"
#include "services/SessionStore.h"
#include "tests/support/SimPasteDesktop.h"

#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace quillon;
using platform::AXRange;
using platform::sim::SimNode;
using Blindness = PasteController::Blindness;

namespace {

const QString kNotes = "org.example.notes";
const QString kTerminal = "com.apple.Terminal";
constexpr qint64 kPid = 300;

// A test puts the focus on a field, hands the controller a result and moves the clock. The
// keystrokes the controller posts come back through the handler set in SetUp, which edits the
// field's accessibility attributes, and the checks read the same attributes again. Nothing happens
// between two steps of the clock, so a test can stop in the middle of a paste.
class AutoPasteTest : public ::testing::Test
{
protected:
    // Declared first, so the clock exists before the desktop and the controller are built and
    // outlives them when the fixture goes. The same order lets m_app and m_window below be created
    // through m_sim.
    VirtualTime m_time;
    quillon::testing::SimPasteDesktop m_desktop;
    platform::sim::SimAccessibility& m_sim = m_desktop.accessibility;
    QTemporaryDir m_folder;
    std::shared_ptr<PasteController> m_controller = PasteController::make(m_desktop.board);
    SimNode m_app = m_sim.addApplication(kPid);
    SimNode m_window = m_sim.addWindow(m_app, QRectF(0, 0, 800, 600));
    // value(), caret() and setText() work on whichever node this holds, so a test that builds its
    // own field must assign it here before the paste.
    SimNode m_field;
    // Delete presses the field ignores before it starts taking them (a busy application).
    int m_deletesIgnored = 0;
    // Empty until the completion runs, so a comparison with true or false also fails when the
    // controller never answered. A test with several pastes resets it, or the last answer would
    // pass for the new one.
    std::optional<bool> m_sent;

    void SetUp() override
    {
        // The file lies in this fixture's own temporary folder, so what one test leaves in it is
        // not there for the next.
        WebImageMemory::useFile(m_folder.filePath("web-images.json"));
        m_desktop.front(kNotes, kPid);
        m_time.runPending();
        // The edit is posted rather than made inside the handler, so the field changes after the
        // call that posted the key has returned, as with a separate process. Whatever is not
        // Delete counts as the paste chord. A test that sets its own handler replaces both
        // reactions.
        m_desktop.events.setOnKeystroke(
            [this](const platform::sim::SimInputEvents::Keystroke& key) {
                if (key.keyCode == keycode::kDeleteKey)
                    mainExecutor().post([this] { deleteBeforeCaret(); });
                else
                    mainExecutor().post([this] { insertAtCaret(); });
            });
    }
    // The posted edits capture this, so those already due run here while the fixture's members
    // still exist.
    void TearDown() override { m_time.runPending(); }

    // Adds a new node at each call and moves the focus there; earlier fields stay in the window
    // with their text. The range has length 0, a caret without a selection, and the caret counts
    // QString characters from the start.
    void focusField(const QString& value, qint64 caret, const QString& role = "AXTextArea")
    {
        m_field = m_sim.addChild(m_window, role,
                                 {{"AXValue", value}, {"AXSelectedTextRange", AXRange{caret, 0}}});
        m_sim.setFocus(m_field);
    }
    QString value() const
    {
        // The marker tells a field without a readable value from one that is merely empty, and
        // makes a failed comparison show which it was.
        return AX::stringAttribute(m_sim.handle(m_field), "AXValue").value_or("<unreadable>");
    }
    // An unreadable range gives 0, the start of the field: a Delete then does nothing and a paste
    // goes in at the front.
    qint64 caret() const
    {
        return AX::rangeValue(AX::attribute(m_sim.handle(m_field), "AXSelectedTextRange"))
            .value_or(AXRange{})
            .location;
    }
    // Replaces the whole value and then places the caret; the caller works out the new position,
    // since the simulated field does not move its caret by itself.
    void setText(const QString& text, qint64 at)
    {
        m_sim.setAttribute(m_field, "AXValue", text);
        m_sim.setAttribute(m_field, "AXSelectedTextRange", AXRange{at, 0});
    }
    void deleteBeforeCaret()
    {
        // An ignored press changes nothing in the field but is still among the posted keystrokes,
        // so deletesPosted() counts it.
        if (m_deletesIgnored > 0) {
            --m_deletesIgnored;
            return;
        }
        const qint64 at = caret();
        // With "ab" and the caret at 2, the character at index 1 goes and the caret lands on 1. At
        // 0 there is nothing before the caret and the press has no effect.
        if (at > 0)
            setText(value().remove(at - 1, 1), at - 1);
    }
    void insertAtCaret()
    {
        // The front application reads what it is given.
        const qint64 reader = m_desktop.workspace.frontApplication()->pid;
        // The board is told which process reads, and the field reads as the application in front
        // at this moment, not as kPid. Without a string on the board nothing is inserted.
        const QString pasted =
            QString::fromUtf8(m_desktop.board.readAs(platform::PasteboardType::kString, reader)
                                  .value_or(QByteArray()));
        const qint64 at = caret();
        // The caret ends behind the inserted text: " world" put in at 5 after "hello" leaves it at
        // 11, where a second paste would go on.
        setText(value().insert(at, pasted), at + pasted.size());
    }

    // Counts over the whole life of the desktop and never starts again, so a test with several
    // pastes compares the number before and after.
    int deletesPosted() const
    {
        int count = 0;
        for (const auto& key : m_desktop.events.postedKeystrokes())
            count += key.keyCode == keycode::kDeleteKey ? 1 : 0;
        return count;
    }

    // Runs one paste to its end. A test that must act while the paste is still waiting calls
    // autoPaste itself and moves the clock in smaller steps.
    void paste(const QString& result, std::shared_ptr<RecordingDiag> diag = nullptr,
               std::optional<qint64> expected = kPid)
    {
        m_controller->set({.agentText = result});
        m_controller->autoPaste(Blindness::normal, expected, std::nullopt, std::move(diag),
                                [this](bool pasted) { m_sent = pasted; });
        // Two virtual seconds, which cost no real waiting, cover the wait for modifiers, the
        // Delete presses and the chord in the cases that use this helper.
        m_time.advance(2);
    }
};

TEST_F(AutoPasteTest, TheTextIsSpacedAndItsFooterSettledByTheTextAroundTheCaret)
{
    const QString footer = footerText();
    const QString guide = guideLink();
    struct Case
    {
        const char* label;
        QString field;
        QString result;
        QString expected;
        // One press for each QString character of the old footer, because the field removes one at
        // a time. The blank line before that footer is not deleted: it separates the old words
        // from the new ones.
        int deletes;
    };
    const std::vector<Case> cases = {
        {"a word after a word gets a space", "hello", "world", "hello world", 0},
        {"none after a CJK character", "你好", "world", "你好world", 0},
        {"a block after a line gets a blank line", "abc", "a\n\nb", "abc\n\na\n\nb", 0},
        {"an earlier footer as the last line is deleted and the new one kept",
         "old words\n\n" + footer, "new words\n\n" + footer, "old words\n\nnew words\n\n" + footer,
         int(footer.size())},
        {"a guide reference elsewhere in the field drops the new footer", "see " + guide + " here",
         "new words\n\n" + footer, "see " + guide + " here new words", 0},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.label);
        // The fixture lives through all the cases, so the presses of the earlier ones are still in
        // the list and have to be subtracted.
        const int deletesBefore = deletesPosted();
        focusField(each.field, each.field.size());
        m_sent.reset();
        paste(each.result);
        EXPECT_EQ(m_sent, true);
        EXPECT_EQ(value().toStdString(), each.expected.toStdString());
        EXPECT_EQ(deletesPosted() - deletesBefore, each.deletes);
        m_time.advance(1); // the one-shot shaping ends
    }
}

TEST_F(AutoPasteTest, ATerminalGetsTheTextAsItIsWithoutReadingTheField)
{
    m_desktop.front(kTerminal, 301);
    m_time.runPending();
    SimNode terminalApp = m_sim.addApplication(301);
    // The caret stands at 4, right behind "$ ls", where a text field would get a space before the
    // word. The missing space in the result shows that the terminal is treated differently.
    m_field =
        m_sim.addChild(m_sim.addWindow(terminalApp, QRectF(0, 0, 400, 300)), "AXTextArea",
                       {{"AXValue", QString("$ ls")}, {"AXSelectedTextRange", AXRange{4, 0}}});
    m_sim.setFocus(m_field);
    m_controller->set({.agentText = "words"});
    m_controller->autoPaste(Blindness::normal, 301, std::nullopt, nullptr,
                            [this](bool pasted) { m_sent = pasted; });
    m_time.advance(1);
    EXPECT_EQ(m_sent, true);
    EXPECT_EQ(value(), "$ lswords") << "no spacing: the field around the caret is not read";
    const auto posted = m_desktop.events.postedKeystrokes();
    // Exactly one keystroke: the chord, with no Delete before it.
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_TRUE(posted.front().flags & modifier::kShift) << "terminals paste with Shift added";
}

// A field the program cannot read (an application without an accessibility tree): the program
// knows what its own last paste put before the caret there, until the user types or clicks, or
// the paste goes to another application.
TEST_F(AutoPasteTest, AFieldThatCannotBeReadIsSpacedAfterTheProgramsOwnLastPaste)
{
    QStringList served; // what each paste gave the application
    // This test puts the focus on no field, so there is none to edit. The handler instead notes
    // what the front application would read at each keystroke, which is the text with any space
    // the controller put before it.
    m_desktop.events.setOnKeystroke([this, &served](const auto&) {
        const qint64 reader = m_desktop.workspace.frontApplication()->pid;
        served << QString::fromUtf8(
            m_desktop.board.readAs(platform::PasteboardType::kString, reader).value_or(""));
    });
    constexpr qint64 kOtherPid = 301;
    struct Case
    {
        const char* label;
        // What happens between the two pastes; it alone decides whether the program may still rely
        // on its memory of the first one.
        std::function<void()> between;
        qint64 secondInto;
        QString second;
    };
    const auto click = [this] {
        m_desktop.events.postPointer({.type = platform::PointerEvent::Type::buttonDown});
    };
    const std::vector<Case> cases = {
        {"right after it", [] {}, kPid, " Call Ana"},
        {"after the user typed",
         [this] { m_desktop.events.postKey({.type = platform::KeyEvent::Type::keyDown}); }, kPid,
         "Call Ana"},
        {"after the user clicked", click, kPid, "Call Ana"},
        // The toggle shortcut starts the next dictation and never reaches the field.
        {"after the toggle shortcut",
         [this] {
             // The shortcut is taken from the current settings, so the case holds whichever keys
             // are set. A plain key press, as in the case above, makes the program forget its last
             // paste; this one must not.
             const input::Shortcut toggle = input::shortcuts().toggle();
             m_desktop.events.postKey({.type = platform::KeyEvent::Type::keyDown,
                                       .keyCode = toggle.keyCode.value_or(0),
                                       .flags = toggle.modifiers});
         },
         kPid, " Call Ana"},
        {"in another application", [this] { m_desktop.front("org.other", kOtherPid); }, kOtherPid,
         "Call Ana"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // The user clicks into the field, whatever it held.
        m_desktop.front(kNotes, kPid);
        // The click also drops the memory of the previous case's paste. Without it "Lunch moved to
        // Friday" would come out with a space in front.
        click();
        m_time.runPending();
        served.clear();
        paste("Lunch moved to Friday");
        c.between();
        m_time.runPending();
        paste("Call Ana", nullptr, c.secondInto);
        // Joined into one string, the two texts also show that there were exactly two keystrokes
        // and that the first text had no space before it.
        EXPECT_EQ(served.join(u'|').toStdString(),
                  "Lunch moved to Friday|" + c.second.toStdString());
    }
}

TEST_F(AutoPasteTest, ASingleLineFieldGetsTheTextOnOneLine)
{
    focusField("", 0, "AXTextField");
    paste("first line\nsecond line");
    EXPECT_EQ(value(), "first line second line");
    m_controller->setLastPasteAt(0);
    m_time.advance(1);
    // The same process reads the board again and now gets the line break: the one-line form was
    // for the automatic paste, not a change to the result itself.
    EXPECT_EQ(m_desktop.board.readAs(platform::PasteboardType::kString, kPid),
              "first line\nsecond line")
        << "a later manual paste gets the whole text";
}

TEST_F(AutoPasteTest, AnotherApplicationInFrontGetsNothing)
{
    focusField("hello", 5);
    m_desktop.front("org.other", 302);
    m_time.runPending();
    const qint64 count = m_desktop.board.changeCount();
    m_controller->set({.agentText = "words"});
    // Setting the result writes to the pasteboard by itself, so the count is taken again here. The
    // later comparison then covers autoPaste alone.
    const qint64 written = m_desktop.board.changeCount();
    m_controller->autoPaste(Blindness::normal, kPid, std::nullopt, nullptr,
                            [this](bool pasted) { m_sent = pasted; });
    m_time.advance(2);
    // The refusal is reported as false; the completion is not simply left out.
    EXPECT_EQ(m_sent, false);
    EXPECT_GT(written, count);
    EXPECT_EQ(m_desktop.board.changeCount(), written) << "no write after the refusal";
    EXPECT_TRUE(m_desktop.events.postedKeystrokes().empty());
    EXPECT_FALSE(m_controller->autoPasting());
}

TEST_F(AutoPasteTest, DeletesGoOnlyIntoTheFieldThatWasRead)
{
    const QString footer = footerText();
    focusField("old words\n\n" + footer, ("old words\n\n" + footer).size());
    // The held Shift keeps the paste waiting, which opens the gap between reading the field and
    // pressing Delete that this test needs.
    m_desktop.events.setPhysicalModifierFlags(modifier::kShift);
    m_controller->set({.agentText = "new words\n\n" + footer});
    m_controller->autoPaste(Blindness::normal, kPid, std::nullopt, nullptr,
                            [this](bool pasted) { m_sent = pasted; });
    // Long enough for the paste to begin with the first field, while Shift still holds back its
    // keys.
    m_time.advance(0.1);
    SimNode other =
        m_sim.addChild(m_window, "AXTextArea",
                       {{"AXValue", QString("other")}, {"AXSelectedTextRange", AXRange{5, 0}}});
    m_sim.setFocus(other); // the user clicked into another field while holding Shift
    m_desktop.events.setPhysicalModifierFlags(0);
    m_time.advance(2);
    EXPECT_EQ(m_sent, false);
    // The old footer called for footer.size() Delete presses. Sent now, they would eat the word
    // "other" in a field that was never read.
    EXPECT_TRUE(m_desktop.events.postedKeystrokes().empty()) << "neither a Delete nor the paste";
}

TEST_F(AutoPasteTest, AStaleContinuationPostsNoKeyAndLeavesThePasteboardAlone)
{
    const QString footer = footerText();
    struct Case
    {
        const char* label;
        QString field;
        QString first;
    };
    // The second result's own paste runs the same way; only the first's continuation is stale.
    const std::vector<Case> cases = {
        {"a paste waiting for Shift", "hello", "first"},
        {"a paste whose Delete presses wait for Shift", "old words\n\n" + footer,
         "first\n\n" + footer},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.label);
        focusField(each.field, each.field.size());
        m_desktop.events.setPhysicalModifierFlags(modifier::kShift);
        std::optional<bool> firstSent;
        m_controller->set({.agentText = each.first});
        m_controller->autoPaste(Blindness::normal, kPid, std::nullopt, nullptr,
                                [&firstSent](bool pasted) { firstSent = pasted; });
        m_time.advance(0.1);
        // A new result arrives while the first paste waits, and that makes the first one stale. No
        // paste is started for the second, so any key posted from here on would belong to the
        // first.
        m_controller->set({.agentText = "second"});
        // Both counts are taken after the second result is set and before Shift is let go: its own
        // write to the board is left out, and what the woken continuation does is caught.
        const int changesAfterSecond = m_desktop.board.changeCount();
        const std::size_t keysBefore = m_desktop.events.postedKeystrokes().size();
        m_desktop.events.setPhysicalModifierFlags(0);
        m_time.advance(2);
        EXPECT_EQ(firstSent, false);
        EXPECT_EQ(m_desktop.events.postedKeystrokes().size(), keysBefore) << "no key posted";
        EXPECT_EQ(m_desktop.board.changeCount(), changesAfterSecond) << "the pasteboard untouched";
        EXPECT_EQ(value().toStdString(), each.field.toStdString());
        m_time.advance(1);
    }
}

TEST_F(AutoPasteTest, DeletesAFieldLostAreMadeUpAfterItSettles)
{
    const QString footer = footerText();
    const QString before = "old words\n\n" + footer;
    focusField(before, before.size());
    m_deletesIgnored = 5; // the field was busy for the first presses: the footer's start is left
    paste("new words\n\n" + footer);
    EXPECT_EQ(m_sent, true);
    // The count covers posted presses, whether the field took them or not. The five ignored ones
    // are therefore within footer.size(), and the 2 are further presses sent after them.
    EXPECT_EQ(deletesPosted(), int(footer.size()) + 2) << "two more for the footer's beginning";
}

TEST_F(AutoPasteTest, TheKeystrokeDiagnosticsSayHowTheWaitWentAndWhereTheKeyWent)
{
    focusField("hello", 5);
    // The first entry is the topmost window. It belongs to process 302 although kPid has the
    // focus, so the two answers differ and the diagnostics must report each on its own.
    m_desktop.windows.setWindows(
        {QVariantMap{
             {"layer", 0}, {"pid", 302}, {"bounds", QVariantMap{{"Width", 500}, {"Height", 400}}}},
         QVariantMap{{"layer", 0},
                     {"pid", kPid},
                     {"bounds", QVariantMap{{"Width", 800}, {"Height", 600}}}}});
    m_desktop.events.setPhysicalModifierFlags(modifier::kShift);
    auto diag = std::make_shared<RecordingDiag>();
    m_controller->set({.agentText = "world"});
    m_controller->autoPaste(Blindness::normal, kPid, std::nullopt, diag,
                            [this](bool pasted) { m_sent = pasted; });
    // Shift is held for 0.3 s of virtual time, which the check below expects as 300 ms, give or
    // take 25.
    m_time.advance(0.3);
    m_desktop.events.setPhysicalModifierFlags(0);
    m_time.advance(1);
    ASSERT_EQ(m_sent, true);
    const JsonObject values = diag->lockedSnapshot();
    EXPECT_EQ(values.value("paste_mods").toString(), "shift");
    EXPECT_NEAR(values.value("paste_mods_wait_ms").toDouble(), 300, 25);
    // Shift was released before the wait ran out, so no modifier was left down at the keystroke
    // and the entry is absent.
    EXPECT_FALSE(values.contains("paste_mods_left"));
    EXPECT_EQ(values.value("paste_owned").toBool(), true);
    EXPECT_EQ(values.value("paste_focus_app").toString(), "agent");
    EXPECT_EQ(values.value("paste_top_window").toString(), "other");
    const auto attempt = m_controller->takeLastAttempt();
    ASSERT_TRUE(attempt);
    EXPECT_TRUE(attempt->elsewhere) << "another application's window lies on top";
    // The attempt keeps the field's text from before the paste, not "hello world".
    EXPECT_EQ(attempt->value, "hello");
}

TEST_F(AutoPasteTest, AReadByAnotherProcessAfterTheKeystrokeIsNotThePastes)
{
    // Static, so the nested lambdas can use it while capturing nothing but this.
    static constexpr qint64 kClipboardManager = 999;
    m_time.advance(10); // a paste well after the clock's start
    focusField("hello", 5);
    // A clipboard manager copies the item at once; the field reads it 0.3 s after the keystroke.
    m_desktop.events.setOnKeystroke([this](const platform::sim::SimInputEvents::Keystroke&) {
        mainExecutor().post([this] {
            m_desktop.board.readAs(platform::PasteboardType::kString, kClipboardManager);
        });
        mainExecutor().postAfter(Seconds(0.3), [this] { insertAtCaret(); });
    });
    auto diag = std::make_shared<RecordingDiag>();
    m_controller->set({.agentText = "world"});
    m_controller->autoPaste(Blindness::normal, kPid, std::nullopt, diag,
                            [this](bool pasted) { m_sent = pasted; });
    // Between the two reads: the manager has had the item, the field takes it 0.3 s after the
    // keystroke. The completion has already reported true, so it does not wait for the target to
    // read.
    m_time.advance(0.1);
    ASSERT_EQ(m_sent, true);
    // The time of the target's read still lies before this paste. Had the manager's read counted,
    // it would be at or after it.
    EXPECT_LT(m_controller->genuineReadAt(), m_controller->lastPasteAt())
        << "the manager's read does not count as the target's";
    // 0.6 s in all, past the field's read at 0.3 s.
    m_time.advance(0.5);
    EXPECT_GE(m_controller->genuineReadAt(), m_controller->lastPasteAt());
    EXPECT_EQ(value(), "hello world");
    const JsonObject values = diag->lockedSnapshot();
    EXPECT_EQ(values.value("paste_reads_other").toInteger(), 1);
    EXPECT_EQ(values.value("paste_read_by").toString(), "target");
}

} // namespace

namespace {

// A code editor's terminal pane is a terminal; its editor and chat box are not.
TEST_F(AutoPasteTest, ACodeEditorsTerminalPaneGetsTheTextAsATerminalDoes)
{
    const QString editor = "com.microsoft.VSCode";
    struct Case
    {
        const char* label;
        QString classes;
        QString expected;
        bool shift;
    };
    const std::vector<Case> cases = {
        {"the terminal pane", "xterm-helper-textarea", "$ lswords", true},
        {"the editor", "inputarea monaco-mouse-cursor-text", "$ ls words", false},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.label);
        // The case's index gives each its own process, 400 and 401, so neither sees the other's
        // window or focus. The loop must go by reference, as the subtraction needs the element in
        // the vector.
        const qint64 pid = 400 + qint64(&each - cases.data());
        m_desktop.front(editor, pid);
        m_time.runPending();
        // Both cases have the same role, text and caret; the class list is the one thing that
        // tells the terminal pane from the editor.
        m_field = m_sim.addChild(m_sim.addWindow(m_sim.addApplication(pid), QRectF(0, 0, 400, 300)),
                                 "AXTextArea",
                                 {{"AXValue", QString("$ ls")},
                                  {"AXSelectedTextRange", AXRange{4, 0}},
                                  {AX::classListAttribute(), each.classes}});
        m_sim.setFocus(m_field);
        const std::size_t postedBefore = m_desktop.events.postedKeystrokes().size();
        m_sent.reset();
        m_controller->set({.agentText = "words"});
        m_controller->autoPaste(Blindness::normal, pid, std::nullopt, nullptr,
                                [this](bool pasted) { m_sent = pasted; });
        m_time.advance(2);
        EXPECT_EQ(m_sent, true);
        EXPECT_EQ(value(), each.expected);
        const auto posted = m_desktop.events.postedKeystrokes();
        // Checked before the last keystroke is looked at, so that posted.back() is surely this
        // case's chord and not one left from the case before.
        ASSERT_EQ(posted.size(), postedBefore + 1);
        EXPECT_EQ(bool(posted.back().flags & modifier::kShift), each.shift);
    }
}

// The field that last took a web paste's images keeps the earlier note as its last text line
// (the images follow it): no Delete presses there, and the new text leaves its note out.
// A web page's editor that gives no text around its caret: whose element had the focus at the
// keystroke is told by the web focus read at the paste.
TEST_F(AutoPasteTest, TheKeystrokesFocusOwnerIsTheWebFocusWhenTheFieldGivesNoContext)
{
    constexpr qint64 kBrowser = 310;
    m_desktop.front("com.google.Chrome", kBrowser);
    m_time.runPending();
    const SimNode page = m_sim.addChild(
        m_sim.addWindow(m_sim.addApplication(kBrowser), QRectF(0, 0, 800, 600)), "AXWebArea", {});
    // Neither a value nor a selected range: there is no text around the caret to read, which
    // leaves the web focus to say who owns it.
    m_field = m_sim.addChild(page, "AXGroup", {});
    m_sim.setFocus(m_field);
    // Stands in for reading the browser's focus and gives the same conclusive answer whatever it
    // is asked, so the result depends on no real page.
    m_controller->setFocusKeyReader([](const QString&, qint64) {
        return FocusKeyRead{.key = "example.org", .conclusive = true};
    });
    // A site whose image pastes are not known yet.
    const PasteTarget web{.name = "WebTry", .text = "words"};
    auto diag = std::make_shared<RecordingDiag>();
    m_controller->set({.agentText = "words", .targets = {web}});
    m_time.runPending();
    m_controller->autoPaste(Blindness::normal, kBrowser, std::nullopt, diag,
                            [this](bool pasted) { m_sent = pasted; });
    m_time.advance(3);
    ASSERT_EQ(m_sent, true);
    EXPECT_EQ(diag->lockedSnapshot().value("paste_focus_app").toString(), "agent");
}

TEST_F(AutoPasteTest, AnEarlierNoteIsNotDeletedInTheFieldThatLastTookImages)
{
    const QString chrome = "com.google.Chrome";
    constexpr qint64 kBrowser = 310;
    m_desktop.front(chrome, kBrowser);
    m_time.runPending();
    const SimNode page = m_sim.addChild(
        m_sim.addWindow(m_sim.addApplication(kBrowser), QRectF(0, 0, 800, 600)), "AXWebArea", {});
    m_controller->setFocusKeyReader([](const QString&, qint64) {
        return FocusKeyRead{.key = "example.org", .conclusive = true};
    });
    // A real picture file, small as it is, because the target below names it by its path both
    // among its files and as a paste step.
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(Qt::blue);
    const QString shot = m_folder.filePath("1.jpg");
    ASSERT_TRUE(image.save(shot, "JPEG"));
    const QString note = L("clip.webNoteNoImages");
    const QString text = "words\n\n" + note;
    const PasteTarget webTry{.name = "WebTry",
                             .text = text,
                             .files = {shot},
                             .steps = {PasteStep::ofText(text), PasteStep::ofImage(shot)}};
    // Pastes the same web target into the given field. The agent text differs from the target's,
    // so a check of the field's value also shows which of the two was pasted.
    auto pasteInto = [&](SimNode into) {
        m_field = into;
        m_sim.setFocus(m_field);
        m_sent.reset();
        m_controller->set({.agentText = "agent text", .targets = {webTry}});
        m_time.runPending();
        m_controller->autoPaste(Blindness::normal, kBrowser, std::nullopt, nullptr,
                                [this](bool pasted) { m_sent = pasted; });
        m_time.advance(3); // the text, the image step and the put-back
        EXPECT_EQ(m_sent, true);
    };
    auto fieldWith = [&](const QString& value) {
        return m_sim.addChild(
            page, "AXTextArea",
            {{"AXValue", value}, {"AXSelectedTextRange", AXRange{qint64(value.size()), 0}}});
    };
    const SimNode chatBox = fieldWith("");
    pasteInto(chatBox);
    // Exactly the target's text: the image step and the put-back added no characters of their own.
    // The caret now stands behind the note, where the second paste begins.
    ASSERT_EQ(value(), text);

    const int deletesBefore = deletesPosted();
    // The same node again, so this is the field that last took the images. A fresh field with
    // equal text would be treated as in the last part of the test.
    pasteInto(chatBox);
    EXPECT_EQ(deletesPosted(), deletesBefore) << "the images sit after the old note";
    EXPECT_EQ(value().toStdString(), QString(text + " words").toStdString())
        << "the note already there is not repeated";

    const QString earlier = "earlier\n\n" + note;
    pasteInto(fieldWith(earlier));
    // The paste before this one posted no Delete, so deletesBefore still holds. Here the note is
    // removed character by character, "earlier" and its blank line stay, and the new text brings
    // the note back at the end.
    EXPECT_EQ(deletesPosted(), deletesBefore + int(note.size())) << "another field: replaced";
    EXPECT_EQ(value().toStdString(), QString("earlier\n\n" + text).toStdString());
}

} // namespace
