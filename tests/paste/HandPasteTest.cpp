// The paste keystroke the user presses by hand while a result with files sits on the pasteboard,
// in virtual time on the simulated desktop: it pastes the files after the text, a text-only web
// site gets the images notice once, and the program's own keystrokes are neither the user's
// paste nor the user's typing.
#include "paste/PasteController.h"

#include "core/VirtualTime.h"
#include "paste/Payloads.h"
#include "paste/WebImageMemory.h"
#include "services/L.h"
#include "tests/support/SimPasteDesktop.h"

#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace quillon;
using Mode = PasteController::Mode;
using KeyEvent = platform::KeyEvent;

namespace {

const QString kSlack = "com.tinyspeck.slackmacgap";
const QString kNotes = "org.example.notes";
const QString kChrome = "com.google.Chrome";
const QString kSite = "chat.example.org";
constexpr qint64 kFrontPid = 300;
// Zero is the code of a real key here and not a mark for no key.
constexpr std::uint16_t kKeyA = 0;
constexpr std::uint16_t kKeyV = 9;

// Tells apart the two ways a key reaches the controller's monitors, since the same chord must
// start a paste from one and nothing from the other.
enum class PressedBy { user, program };

// Joins a real controller to a simulated pasteboard, keyboard and front application. m_desktop is
// declared before m_keys, which refers into it, and before the controller, which is built on its
// board and so is destroyed first.
class HandPasteTest : public ::testing::Test
{
protected:
    VirtualTime m_time;
    quillon::testing::SimPasteDesktop m_desktop;
    platform::sim::SimInputEvents& m_keys = m_desktop.events;
    QTemporaryDir m_folder;
    std::shared_ptr<PasteController> m_controller = PasteController::make(m_desktop.board);
    QStringList m_shots;
    // Seconds after the start at which the program posted each keystroke, with the number of
    // items on the pasteboard then.
    std::vector<std::pair<double, std::size_t>> m_posts;
    std::vector<QString> m_notices;

    void SetUp() override
    {
        // What is remembered about web sites goes to a temporary folder, so no test reads or
        // changes the user's own file or sees what another test left.
        WebImageMemory::useFile(m_folder.filePath("web-images.json"));
        // Moves the clock well away from zero, because the controller counts from a moment before
        // the key. The recorder below takes the same 100 off again.
        m_time.advance(100);
        for (const char* name : {"1.jpg", "2.jpg"}) {
            QImage image(8, 8, QImage::Format_RGB32);
            image.fill(Qt::green);
            m_shots << m_folder.filePath(name);
            EXPECT_TRUE(image.save(m_shots.back(), "JPEG"));
        }
        // Called for keystrokes the program posts. The user's keys go through postKey() and are
        // not recorded, so m_posts stays empty until the controller acts. The item count has to be
        // taken at this moment, as the pasteboard is put back later.
        m_keys.setOnKeystroke([this](const platform::sim::SimInputEvents::Keystroke&) {
            m_posts.emplace_back(m_time.now() - 100, m_desktop.board.itemCount());
        });
        m_controller->setImagesNotice(
            [this](const QString& text, const QStringList&) { m_notices.push_back(text); });
    }
    // Lets work that is already due finish while the controller and the desktop still exist,
    // before the members are destroyed.
    void TearDown() override { m_time.runPending(); }

    // Running the pending work lets the controller learn of the new front application before the
    // test goes on.
    void front(const QString& bundleId)
    {
        m_desktop.front(bundleId, kFrontPid);
        m_time.runPending();
    }

    // An empty list gives a target with text alone, which the cases use as a match that has no
    // files to add.
    PasteTarget slackTarget(QStringList files) const
    {
        return PasteTarget{
            .name = "Slack", .bundleIDs = {kSlack}, .text = "the text", .files = std::move(files)};
    }

    // Puts a new result on the pasteboard in place of the last one. The pending work is run so
    // that the controller's monitors are in place before a key is pressed.
    void set(std::vector<PasteTarget> targets)
    {
        m_controller->set({.agentText = "agent text", .targets = std::move(targets)});
        m_time.runPending();
    }

    // A key down and up: from the keyboard, or posted by the program, whose events come back to
    // the monitors through the main executor.
    void press(PressedBy by, std::uint16_t keyCode, std::uint64_t flags)
    {
        if (by == PressedBy::program) {
            // One call stands for the whole keystroke, and its events reach the monitors only when
            // the executor runs. Without runPending() a test would pass simply because the
            // controller had not yet seen the key.
            m_keys.postKeystroke(keyCode, flags);
            m_time.runPending();
            return;
        }
        // The user's key arrives at once, so a test can look at the controller directly after
        // press().
        m_keys.postKey({.type = KeyEvent::Type::keyDown, .keyCode = keyCode, .flags = flags});
        m_keys.postKey({.type = KeyEvent::Type::keyUp, .keyCode = keyCode, .flags = flags});
    }
};

TEST_F(HandPasteTest, TheUsersPasteIntoAChatTargetPastesItsFilesAfterTheText)
{
    front(kSlack);
    set({slackTarget(m_shots)});
    // The key is noticed through this monitor; without it every later check would fail for a
    // reason that has nothing to do with the steps.
    ASSERT_TRUE(m_controller->hasKeyMonitor());
    press(PressedBy::user, kKeyV, modifier::kCommand);
    EXPECT_TRUE(m_controller->autoPasting());
    // The application does not read the result's item as the paste's own (it carries no
    // transient mark): the first-read wait of 0.6 s runs out, counted from 0.3 s before the key.
    m_time.advance(0.29);
    EXPECT_TRUE(m_posts.empty());
    // The wait of 0.6 s began 0.3 s before the key, so it ends 0.3 s after it. The checks at 0.29
    // and 0.31 s close in on that moment from both sides.
    m_time.advance(0.02);
    ASSERT_EQ(m_posts.size(), 1u);
    // A tolerance is needed because the time is a difference of floating-point numbers near 100.
    EXPECT_NEAR(m_posts[0].first, 0.3, 1e-9);
    EXPECT_EQ(m_posts[0].second, 2u) << "one item for each file";
    // Reads as the front process would and gets the first file; the order of items follows the
    // order of the files.
    EXPECT_EQ(m_desktop.board.readAs(platform::PasteboardType::kFileURL, kFrontPid),
              Clipboard::uriList({m_shots[0]}));
    EXPECT_EQ(m_controller->mode(), Mode::files("Slack"));
    // Long enough for the files to be taken and the result restored, so that a further paste by
    // hand finds the text and the files together again.
    m_time.advance(1.0);
    EXPECT_EQ(m_controller->mode(), Mode::combined()) << "the whole result is back";
    EXPECT_FALSE(m_controller->autoPasting());
    // The chat application is still in front and its target still has files. If the program's own
    // chord were taken for the user's, it would start another round here.
    m_time.advance(5);
    EXPECT_EQ(m_posts.size(), 1u) << "the program's own keystroke for the files starts nothing";
}

TEST_F(HandPasteTest, OnlyTheUsersBarePasteChordIntoATargetWithFilesStartsTheSteps)
{
    struct Case
    {
        const char* label;
        QString frontApp;
        std::vector<PasteTarget> targets;
        PressedBy by;
        std::uint64_t flags;
        bool autoPasting;
        bool startsSteps;
    };
    const PasteTarget withFiles = slackTarget(m_shots);
    const PasteTarget textOnly = slackTarget({});
    const PasteTarget notesWithFiles{
        .name = "Notes", .bundleIDs = {kNotes}, .text = "notes", .files = m_shots};
    // The first row is the one that starts the steps; each of the others changes one condition
    // from it. In the last row the result does have files, but they belong to another target than
    // the one in front.
    const std::vector<Case> cases = {
        {"the user's paste", kSlack, {withFiles}, PressedBy::user, modifier::kCommand, false, true},
        {"the program's own paste keystroke",
         kSlack,
         {withFiles},
         PressedBy::program,
         modifier::kCommand,
         false,
         false},
        {"the user's paste during an automatic paste",
         kSlack,
         {withFiles},
         PressedBy::user,
         modifier::kCommand,
         true,
         false},
        {"Shift with the chord",
         kSlack,
         {withFiles},
         PressedBy::user,
         modifier::kCommand | modifier::kShift,
         false,
         false},
        {"another modifier than the paste modifier",
         kSlack,
         {withFiles},
         PressedBy::user,
         modifier::kControl,
         false,
         false},
        {"a front application no target names",
         kSlack,
         {notesWithFiles},
         PressedBy::user,
         modifier::kCommand,
         false,
         false},
        {"a target without files",
         kSlack,
         {textOnly, notesWithFiles},
         PressedBy::user,
         modifier::kCommand,
         false,
         false},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.label);
        front(each.frontApp);
        set(each.targets);
        ASSERT_TRUE(m_controller->hasKeyMonitor());
        // The list still holds what the row before posted, and the controller is the same one
        // throughout.
        m_posts.clear();
        // Set after the new result is in place and right before the key, to stand for a paste that
        // is already running.
        m_controller->setAutoPasting(each.autoPasting);
        press(each.by, kKeyV, each.flags);
        // The program's chord is itself recorded as a post. So the program's row expects 1 + 0 and
        // the user's plain paste 0 + 1: the same total for different reasons.
        const std::size_t own = each.by == PressedBy::program ? 1 : 0;
        m_time.advance(2);
        EXPECT_EQ(m_posts.size(), own + (each.startsSteps ? 1 : 0));
        EXPECT_EQ(m_controller->mode(), Mode::combined());
        // Takes back the state set by hand; otherwise the next row would begin in the middle of a
        // paste.
        m_controller->setAutoPasting(false);
    }
}

TEST_F(HandPasteTest, TheUsersTypingCountsButNotABarePasteOrTheProgramsOwnKeys)
{
    struct Case
    {
        const char* label;
        PressedBy by;
        std::uint16_t keyCode;
        std::uint64_t flags;
        bool counts;
    };
    // Shift makes the chord something other than the bare paste, so it counts as typing. The bare
    // chord is left out because it is the act being waited for, and the program's keys are left
    // out whatever they are.
    const std::vector<Case> cases = {
        {"a typed letter", PressedBy::user, kKeyA, 0, true},
        {"Shift with the paste chord", PressedBy::user, kKeyV,
         modifier::kCommand | modifier::kShift, true},
        {"the bare paste chord", PressedBy::user, kKeyV, modifier::kCommand, false},
        {"the program's Delete", PressedBy::program, keycode::kDeleteKey, 0, false},
        {"the program's paste keystroke", PressedBy::program, kKeyV, modifier::kCommand, false},
    };
    // The front application has no target, so no paste starts anything here.
    front(kNotes);
    set({slackTarget(m_shots)});
    for (const Case& each : cases) {
        SCOPED_TRACE(each.label);
        // Time has to move between rows: a key counted at the same virtual moment as the last one
        // would leave the time equal, and the comparison below asks for a later one.
        m_time.advance(1);
        const double before = m_controller->userInputAt();
        press(each.by, each.keyCode, each.flags);
        EXPECT_EQ(m_controller->userInputAt() > before, each.counts);
    }
}

TEST_F(HandPasteTest, AnotherApplicationsCopyEndsTheFollowingAtTheNextKey)
{
    front(kSlack);
    set({slackTarget(m_shots)});
    // The write alone changes nothing the test can see yet. The controller finds out at the next
    // key from the user, which is why the program's key comes first and must leave the monitors
    // standing.
    m_desktop.board.foreignWrite({{platform::PasteboardType::kString, "copied elsewhere"}});
    press(PressedBy::program, kKeyA, 0);
    EXPECT_TRUE(m_controller->hasKeyMonitor()) << "the program's own key is no sign of the user";
    press(PressedBy::user, kKeyA, 0);
    // From here the monitors and the timer are all gone and the mode is none: the pasteboard is
    // someone else's, and there is no result left to follow.
    EXPECT_FALSE(m_controller->hasKeyMonitor());
    EXPECT_FALSE(m_controller->hasMouseMonitor());
    EXPECT_FALSE(m_controller->hasFocusTimer());
    EXPECT_EQ(m_controller->mode(), Mode::none());
    // The program's own key above was recorded, so the list is emptied before checking that
    // nothing more is posted.
    m_posts.clear();
    press(PressedBy::user, kKeyV, modifier::kCommand);
    m_time.advance(2);
    EXPECT_TRUE(m_posts.empty()) << "the user's paste is of what they copied";
}

// A site the images do not paste into (here a single-line field) gets the text-only version:
// the user's own paste there shows once per result that the images were left out.
TEST_F(HandPasteTest, TheUsersPasteIntoATextOnlySiteShowsTheImagesNoticeOncePerResult)
{
    // Answers for any application with a firm reading of a single-line field, which is what turns
    // the controller to the version without images.
    m_controller->setFocusKeyReader([](const QString&, qint64) {
        return FocusKeyRead{.key = kSite, .conclusive = true, .singleLine = true};
    });
    front(kChrome);
    const QString text = "words (picture 1) (picture 2)";
    const std::vector<PasteStep> steps = {PasteStep::ofText(text), PasteStep::ofImage(m_shots[0]),
                                          PasteStep::ofImage(m_shots[1])};
    // Three versions of one result with the same text. The first has neither files nor steps, and
    // it is the one a site gets when images do not paste there.
    const std::vector<PasteTarget> web = {
        PasteTarget{.name = "WebText", .text = text},
        PasteTarget{.name = "WebTry", .text = text, .files = m_shots, .steps = steps},
        PasteTarget{.name = "Web", .text = text, .files = m_shots, .steps = steps}};
    // Two results with two pastes each: four pastes but two notices, so the count is 1 after the
    // first round and 2 after the second. Setting a new result is what allows the notice again.
    for (int result = 0; result < 2; ++result) {
        SCOPED_TRACE(result);
        set(web);
        // Asserted before the key, because the notice belongs to this target alone and would
        // otherwise be missing for another reason.
        ASSERT_EQ(m_controller->frontTargetName(), "WebText");
        press(PressedBy::user, kKeyV, modifier::kCommand);
        press(PressedBy::user, kKeyV, modifier::kCommand);
        m_time.advance(2);
        ASSERT_EQ(m_notices.size(), std::size_t(result + 1));
        EXPECT_EQ(m_notices.back(), L("paste.imagesNotPasted"));
        // The user's key has already pasted the text, so the controller adds the notice and posts
        // no keystroke of its own.
        EXPECT_TRUE(m_posts.empty());
        EXPECT_FALSE(m_controller->autoPasting());
    }
}

} // namespace
