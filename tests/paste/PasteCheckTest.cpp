// The paste check in virtual time over a simulated desktop: a paste that landed, one that did
// not (and a late landing), a blind paste that nobody read, an unreadable focus, and the merge
// of the findings into the session's ".diag.json".
#include "paste/PasteCheck.h"

#include "core/VirtualTime.h"
#include "paste/PasteController.h"
#include "platform/KeyCodes.h"
#include "platform/MemoryDefaults.h"
#include "platform/sim/SimAccessibility.h"
#include "platform/sim/SimPasteboard.h"
#include "platform/sim/SimWorkspace.h"
#include "services/RecordingDiag.h"
#include "services/SessionFiles.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace quillon {
namespace {

using platform::sim::SimNode;

constexpr qint64 kChat = 100;
// Not launched as an application in this fixture; it is the process id under which the tests fetch
// data from the pasteboard, separate from the chat that receives the paste.
constexpr qint64 kReader = 4242;

// Members are built in the order written and torn down in reverse, so the clock and the simulated
// platform exist before the controller, and the window exists before the field placed in it.
// Callbacks and verdicts go into the one m_log, which lets a test compare both what happened and
// in which order.
class PasteChecking : public ::testing::Test
{
protected:
    VirtualTime m_time;
    platform::ScopedSettings m_settings{std::make_shared<platform::MemoryDefaults>()};
    platform::sim::SimPasteboard m_board;
    platform::sim::SimWorkspace m_workspace;
    platform::ScopedWorkspace m_scopedWorkspace{m_workspace};
    platform::sim::SimAccessibility m_sim;
    platform::ScopedAccessibility m_scopedAccessibility{m_sim};
    std::shared_ptr<PasteController> m_controller = PasteController::make(m_board);
    QTemporaryDir m_session;
    SimNode m_window = m_sim.addWindow(m_sim.addApplication(kChat), QRectF(0, 0, 400, 300));
    // Starts with the same text that run() passes as the state before the paste, so an untouched
    // field looks like a paste that has not arrived.
    SimNode m_field = m_sim.addChild(m_window, "AXTextArea", {{"AXValue", QString("Draft: ")}});
    QStringList m_log;

    void SetUp() override
    {
        m_workspace.launch({.bundleId = "org.example.chat", .pid = kChat});
        m_workspace.setFront(kChat);
        m_sim.setSettable(m_field, "AXValue");
        m_sim.setFocus(m_field);
        // Merging never creates the diagnostics file, so without this write the findings would be
        // dropped and diag() could not open it.
        RecordingDiag().write(m_session.path()); // the controller writes it before any check
        m_controller->replaceText("Meet me at the station tomorrow", {});
        m_time.advance(5); // uptime is never 0, where "never read" would look like a read
    }

    // A run as the controller makes it right after the paste keystroke.
    PasteCheck::Run run(bool blind = false)
    {
        // The paste time is set after the pasteboard is prepared and at the same virtual instant
        // as the run's since. Checks and reads are then measured from one zero point, which is
        // what the 350 ms and 500 ms expected below rely on.
        m_controller->preparePasteboard(blind ? PasteController::Blindness::blind
                                              : PasteController::Blindness::normal);
        m_controller->setLastPasteAt(m_time.now());
        // Raising the id makes this run the current one, so an earlier run is no longer it. The
        // probe in lines is the first 24 characters of the text given to the controller, a part of
        // what the field will hold and not its whole value.
        PasteCheck::Run made{.id = PasteCheck::raiseCurrentID(),
                             .pid = kChat,
                             .fieldPID = kChat,
                             .bundleID = "org.example.chat",
                             .lines = {"Meet me at the station t"},
                             .since = m_time.now(),
                             .element = m_sim.handle(m_field),
                             .before = QString("Draft: "),
                             .dir = m_session.path(),
                             .controller = m_controller};
        if (blind)
            made.blindSince = m_time.now();
        // A callback is logged before the verdict that goes with it. A plain miss therefore gives
        // "missed" twice: first from onMissed, then as the verdict's own name.
        made.onMissed = [this] { m_log << "missed"; };
        made.onLate = [this] { m_log << "late"; };
        made.onLanded = [this] { m_log << "landed"; };
        made.onVerdict = [this](const QString& verdict) { m_log << verdict; };
        return made;
    }
    void start(PasteCheck::Run made) { PasteCheck::scheduleCheck(std::move(made), 0); }
    void targetReads() { m_board.readAs(platform::PasteboardType::kString, kReader); }
    void typeIntoField(const QString& text) { m_sim.setAttribute(m_field, "AXValue", text); }
    // Reads the file from disk, so a test sees what was really merged. EXPECT is used because
    // ASSERT does not compile in a function that returns a value; content that does not parse
    // falls back to a default value.
    JsonObject diag() const
    {
        QFile file(m_session.filePath(SessionFiles::kDiagnostics));
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        return parseJson(file.readAll()).valueOr(JsonValue()).toObject();
    }
};

// The first check falls 0.35 s after the start. The text is put in at 0.2 s and the clock stops at
// 0.4 s, so a single check has run and it already decides.
TEST_F(PasteChecking, ATextThatArrivedIsSeenAtTheFirstCheck)
{
    start(run());
    m_time.advance(0.2);
    typeIntoField("Draft: Meet me at the station tomorrow");
    m_time.advance(0.2);
    EXPECT_EQ(m_log, (QStringList{"landed", "text"}));
    const JsonObject written = diag();
    EXPECT_EQ(written.value("paste_check").stringValue(), QString("text"));
    EXPECT_EQ(exactInteger(written.value("paste_check_ms")), 350);
    EXPECT_EQ(written.value("paste_field").stringValue(), QString("known"));
    EXPECT_TRUE(written.contains("version")) << "the keys the controller wrote stay";
    m_time.advance(10);
    EXPECT_EQ(m_log.size(), 2) << "one verdict, no late watch";
}

// The deciding check lies between 2.7 and 2.9 s. The text comes 3 s later, at 5.9 s, while the
// late watch still runs, and is noticed by 6.5 s. The verdict in the file is then replaced under
// the same key.
TEST_F(PasteChecking, APasteThatDidNotLandIsMissedAtTheLastCheckAndALateLandingWithdrawsIt)
{
    start(run());
    m_time.advance(2.7);
    EXPECT_TRUE(m_log.isEmpty()) << "checks 0 to 2 wait for the next one";
    m_time.advance(0.2);
    EXPECT_EQ(m_log, (QStringList{"missed", "missed"}));
    EXPECT_EQ(diag().value("paste_check").stringValue(), QString("missed"));

    m_time.advance(3);
    typeIntoField("Draft: Meet me at the station tomorrow");
    m_time.advance(0.6);
    EXPECT_EQ(m_log, (QStringList{"missed", "missed", "late", "landed_after_notice"}));
    EXPECT_EQ(diag().value("paste_check").stringValue(), QString("landed_after_notice"));
}

// The miss is known by 2.9 s, so an eight-second watch is over by 10.9 s at the latest. The text
// appears at 11.4 s and nothing reacts to it, neither a callback nor a verdict.
TEST_F(PasteChecking, TheLateWatchGivesUpAfterEightSeconds)
{
    start(run());
    m_time.advance(2.9 + 8.5);
    typeIntoField("Draft: Meet me at the station tomorrow");
    m_time.advance(5);
    EXPECT_EQ(m_log, (QStringList{"missed", "missed"}));
}

// The check at 0.35 s finds neither text nor read and waits. The read at 0.5 s is picked up by a
// later check, before 1.1 s, although the field still holds "Draft: ".
TEST_F(PasteChecking, AReadWithinASecondCountsEvenWhenTheFieldStaysTheSame)
{
    start(run());
    m_time.advance(0.5);
    targetReads();
    m_time.advance(0.6);
    EXPECT_EQ(m_log, (QStringList{"landed", "read"}));
    EXPECT_EQ(exactInteger(diag().value("paste_read_ms")), 500);
    EXPECT_EQ(diag().value("paste_read_types").stringValue(), QString("string"));
}

TEST_F(PasteChecking, ABlindPasteNobodyReadIsMissedAtCheckTwoAndALateReadClosesTheCard)
{
    m_sim.setFocus(m_sim.addChild(m_window, "AXGroup")); // a self-drawn view: no text to read
    start(run(true));
    // Without text to look at, the verdict rests on reads of the pasteboard. It falls between 1.7
    // and 1.9 s, about a second before the last check of an ordinary paste.
    m_time.advance(1.7);
    EXPECT_TRUE(m_log.isEmpty());
    m_time.advance(0.2);
    EXPECT_EQ(m_log, (QStringList{"missed", "missed_blind"}));
    // The pill said "copied" with the card; the miss changes nothing, a late read closes it.
    const PasteCheck::Claim claim = PasteCheck::claim(true, false);
    EXPECT_EQ(PasteCheck::pillAction(claim, PasteCheck::Moment::first),
              PasteCheck::PillAction::copiedWithCard);
    EXPECT_EQ(PasteCheck::pillAction(claim, PasteCheck::Moment::missed),
              PasteCheck::PillAction::nothing);

    // This is about 4.9 s after the start, inside the late watch. A read withdraws the notice
    // here, where the ordinary paste needed the text in the field. The mid(2) below skips the two
    // entries already compared.
    m_time.advance(3);
    targetReads();
    m_time.advance(0.3);
    EXPECT_EQ(m_log.mid(2), (QStringList{"late", "landed_after_notice"}));
    EXPECT_EQ(PasteCheck::pillAction(claim, PasteCheck::Moment::late),
              PasteCheck::PillAction::closeCardPastedLabel);
}

// A secure field without a value and a run without a text from before leave nothing to compare.
// The first check ends with the verdict alone: neither the missed nor the landed callback is
// called.
TEST_F(PasteChecking, AnUnreadableFocusIsNeverTakenForALanding)
{
    m_sim.setFocus(
        m_sim.addChild(m_window, "AXTextField", {{"AXSubrole", QString("AXSecureTextField")}}));
    PasteCheck::Run blindToTheField = run();
    blindToTheField.before.reset();
    start(blindToTheField);
    m_time.advance(0.4);
    EXPECT_EQ(m_log, (QStringList{"unreadable"})) << "without a text before, at once";
    EXPECT_EQ(diag().value("paste_field").stringValue(), QString("unknown"));
}

// Two endings that differ: leaving the target still gives a verdict, because the first check finds
// process 300 in front and not the run's 100, while a superseded run stays silent altogether.
TEST_F(PasteChecking, LeavingTheTargetOrANewerRunEndsTheCheck)
{
    start(run());
    m_workspace.launch({.bundleId = "org.example.other", .pid = 300});
    m_workspace.setFront(300);
    m_time.advance(0.4);
    EXPECT_EQ(m_log, (QStringList{"app_switched"}));

    m_workspace.setFront(kChat);
    m_log.clear();
    start(run());
    PasteCheck::raiseCurrentID(); // a new dictation starts
    // Longer than the last check and the late watch together, 2.9 + 8 = 10.9 s, so a superseded
    // run that still acted would show up in the log.
    m_time.advance(12);
    EXPECT_TRUE(m_log.isEmpty());
}

// Return is noted at 0.1 s, before the first check. Such a key can send the message and empty the
// field, so missing text proves nothing and no missed or landed callback is called.
TEST_F(PasteChecking, ASendKeyAfterThePasteIsNoConclusion)
{
    start(run());
    m_time.advance(0.1);
    PasteCheck::noteKeyDown(keycode::kReturnKey, 0);
    m_time.advance(0.3);
    EXPECT_EQ(m_log, (QStringList{"sent"}));
}

TEST(PasteCheckRules, MergingNeverCreatesTheFileAndKeepsOtherKeys)
{
    QTemporaryDir folder;
    PasteCheck::mergeDiag({{"paste_check", "missed"}}, folder.path());
    EXPECT_FALSE(QFile::exists(folder.filePath(SessionFiles::kDiagnostics)));

    QFile file(folder.filePath(SessionFiles::kDiagnostics));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(R"({"paste": "auto", "words": 10})");
    // Closed before the merge so that the content has left the file object's buffer and the merge
    // finds both keys on disk.
    file.close();
    PasteCheck::mergeDiag({{"paste_check", "missed"}, {"paste_check_ms", 2800}}, folder.path());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const JsonObject merged = parseJson(file.readAll())->toObject();
    EXPECT_EQ(merged.value("paste").stringValue(), QString("auto"));
    EXPECT_EQ(exactInteger(merged.value("words")), 10);
    EXPECT_EQ(merged.value("paste_check").stringValue(), QString("missed"));
    EXPECT_EQ(exactInteger(merged.value("paste_check_ms")), 2800);
}

// A no-break space matches a plain one and a zero-width space is passed over, so the probe is
// found although the characters differ.
TEST(PasteCheckRules, ProbeLinesMatchWhateverSpacesAndLineEndsTheFieldUses)
{
    const QStringList lines = {"Meet me at the station"};
    const QString variants[] = {u"x Meet me\u00a0at the station"_qs,
                                u"Meet\u200b me at the station"_qs};
    for (const QString& after : variants)
        EXPECT_EQ(PasteCheck::compare(after, true, QString("x"), lines), QString("text"));
    EXPECT_EQ(PasteCheck::compare("a\r\nb", true, QString("a"), {"a\nb"}), QString("text"));
    // Before and after hold the sentence alike, so its presence does not show that anything
    // arrived; the answer is no verdict instead of "text".
    EXPECT_EQ(PasteCheck::compare("Meet me at the station", true, QString("Meet me at the station"),
                                  lines),
              std::nullopt)
        << "the same sentence said again";
}

} // namespace
} // namespace quillon
