/*
 * Drives a dictation controller through cancelling, discarding and restoring recordings, and
 * checks the session folders, the notices and the trace of calls. A cancelled recording that has a
 * video stays in its folder under a marker file and can be restored for less than 60 seconds. A
 * restore sends it on to post-processing; expiry or a newer parking deletes the folder. Time is
 * virtual, so nothing moves on until run() advances it, and run() with no argument only lets work
 * that is already due finish.
 */
#include "ControllerFixture.h"

#include "app/PillAdapter.h"
#include "core/Files.h"
#include "services/SessionFiles.h"

#include <QFile>
#include <QFileInfo>

namespace quillon::app::testing {
namespace {

class CancelledRecordings : public ControllerFixture
{
protected:
    // Records and cancels; gives the parked folder.
    QString cancelOne()
    {
        startRecording();
        m_controller->cancelRequest();
        run();
        // A non-fatal check, because the fatal ASSERT macros can't be used in a function that
        // returns a value. Callers that need a parked folder must check for the empty string
        // returned when nothing is parked.
        EXPECT_EQ(phase(), DictationPhase::idle);
        return m_controller->cancelled().current() ? m_controller->cancelled().current()->dir
                                                   : QString();
    }
};

TEST_F(CancelledRecordings, ACancelWithAVideoIsParkedWithItsFilesAndMarker)
{
    const QString dir = cancelOne();
    ASSERT_FALSE(dir.isEmpty());
    const QDir folder(dir);
    for (const QString& name : {SessionFiles::kVideo, SessionFiles::kRawEvents, SessionFiles::kMeta,
                                SessionFiles::kCancelled})
        EXPECT_TRUE(folder.exists(name)) << name.toStdString();
    // The first parking gets tag 900001 and the next 900002; the pill's notice carries the same
    // number, which is how the two are matched.
    EXPECT_EQ(m_controller->cancelled().current()->tag, 900001);
    EXPECT_TRUE(trace().matching("cue stop").isEmpty());
    EXPECT_TRUE(trace().matching("postProcessor.run").isEmpty());
    EXPECT_TRUE(m_controller->cancelled().canRestore());
}

TEST_F(CancelledRecordings, ACancelBeforeAnyVideoDeletesTheFolderAndKeepsAnEarlierParking)
{
    const QString parked = cancelOne();
    run(1);
    // Without a video there is nothing to restore, so this cancel must neither park its own folder
    // nor push out the earlier one.
    m_standIns.recording->writeVideo = false;
    startRecording();
    m_controller->cancelRequest();
    run();
    EXPECT_EQ(m_standIns.pill->doneText(), "status.cancelled");
    EXPECT_EQ(sessionFolders().size(), 1);
    ASSERT_TRUE(m_controller->cancelled().current());
    EXPECT_EQ(m_controller->cancelled().current()->dir, parked);
}

// A talk-key press that turned out to be a chord with other input (Ctrl+C on Linux) drops the
// recording it started, while it records or while it still starts: no folder, no notice that
// offers it back, nothing processed, and an earlier cancelled recording stays restorable.
TEST_F(CancelledRecordings, ADiscardedRecordingLeavesNothingBehind)
{
    const QString parked = cancelOne();
    // Counted after cancelOne(), whose own notice is therefore included; an equal count later
    // means the discard added none.
    const std::size_t noticesBefore = m_standIns.pill->notices.size();
    for (const bool whileStarting : {false, true}) {
        SCOPED_TRACE(whileStarting ? "while starting" : "while recording");
        run(1);
        if (whileStarting) {
            // No run() follows the toggle, so the start stays unfinished; startRecording() would
            // carry it through to recording.
            m_controller->toggle();
            ASSERT_EQ(phase(), DictationPhase::starting);
        } else {
            startRecording();
        }
        m_controller->discardRequest();
        run();
        EXPECT_EQ(phase(), DictationPhase::idle);
        EXPECT_EQ(sessionFolders(), QStringList{QFileInfo(parked).fileName()});
        ASSERT_TRUE(m_controller->cancelled().current());
        EXPECT_EQ(m_controller->cancelled().current()->dir, parked);
        EXPECT_EQ(m_standIns.pill->notices.size(), noticesBefore);
        EXPECT_NE(m_standIns.pill->doneText(), "status.cancelled");
        EXPECT_TRUE(trace().matching("postProcessor.run").isEmpty());
    }
}

TEST_F(CancelledRecordings, RestoreWithinTheMinuteProcessesTheRecording)
{
    const QString dir = cancelOne();
    // Restoring at 59 s is just in time. The run(1) below then brings the clock to 60 s, when an
    // unrestored folder is deleted, so the checks also show that the restore called off the
    // expiry.
    run(59);
    m_controller->restoreCancelled();
    run(1);
    EXPECT_TRUE(
        trace().inOrder({"pill.dropNotice 900001", "postProcessor.run", "history.record true"}));
    // The marker has to go with the restore, or purgeMarked() would delete the restored session at
    // a later launch.
    EXPECT_FALSE(QDir(dir).exists(SessionFiles::kCancelled));
    EXPECT_TRUE(QDir(dir).exists(SessionFiles::kDiagnostics));
    EXPECT_TRUE(QFile(QDir(dir).filePath(SessionFiles::kDiagnostics)).open(QIODevice::ReadOnly));
}

TEST_F(CancelledRecordings, AtSixtySecondsTheRestoreIsGoneAndTheFolderDeleted)
{
    const QString dir = cancelOne();
    // Exactly 60 s already counts as expired; the restore that follows finds nothing to bring
    // back.
    run(60);
    m_controller->restoreCancelled();
    run();
    EXPECT_TRUE(trace().matching("postProcessor.run").isEmpty());
    EXPECT_FALSE(QDir(dir).exists());
}

TEST_F(CancelledRecordings, ASecondParkingDiscardsTheFirst)
{
    // The callback receives the parking being given up, so the dropped notice carries the first
    // tag, not the new one.
    m_controller->cancelled().onDiscard = [this](const CancelledRecording::Pending& pending) {
        m_standIns.pill->dropNotice(pending.tag);
    };
    const QString first = cancelOne();
    run(1);
    const QString second = cancelOne();
    EXPECT_FALSE(QDir(first).exists());
    EXPECT_TRUE(QDir(second).exists());
    EXPECT_EQ(m_controller->cancelled().current()->tag, 900002);
    EXPECT_EQ(trace().matching("pill.dropNotice 900001").size(), 1);
    // The first one's expiry leaves the second alone.
    run(59.5);
    // The first was parked at 0 s and the second at 1 s, so the clock is at 60.5 s: past the first
    // one's minute, but only 59.5 s into the second's.
    EXPECT_TRUE(QDir(second).exists());
}

TEST_F(CancelledRecordings, NoRestoreWhileBusyOrWithoutTheVideo)
{
    const QString dir = cancelOne();
    startRecording();
    m_controller->restoreCancelled();
    run();
    EXPECT_TRUE(trace().matching("postProcessor.run").isEmpty());
    m_controller->stopRequest();
    run(1);
    // The recording just stopped went through post-processing itself; its calls must be cleared
    // before the trace can show that the next restore did nothing.
    trace().clear();
    QFile::remove(QDir(dir).filePath(SessionFiles::kVideo));
    EXPECT_FALSE(m_controller->cancelled().canRestore());
    m_controller->restoreCancelled();
    run();
    EXPECT_TRUE(trace().matching("postProcessor.run").isEmpty());
}

TEST_F(CancelledRecordings, PurgeAtLaunchDeletesOnlyMarkedFolders)
{
    const QDir data(platform::paths::dataFolder());
    ASSERT_TRUE(data.mkpath("marked") && data.mkpath("kept"));
    // The marker is empty: its presence alone condemns the folder.
    writeAtomically(data.filePath("marked/" + SessionFiles::kCancelled), QByteArray());
    writeAtomically(data.filePath("kept/session.md"), "text");
    CancelledRecording::purgeMarked();
    EXPECT_FALSE(data.exists("marked"));
    EXPECT_TRUE(data.exists("kept/session.md"));
}

TEST_F(CancelledRecordings, TheNoticeOffersTheRestore)
{
    cancelOne();
    ASSERT_EQ(m_standIns.pill->notices.size(), 1u);
    const PillNotice& notice = m_standIns.pill->notices.front();
    EXPECT_EQ(notice.tag, 900001);
    EXPECT_EQ(notice.lifetime, kCancelNoticeSeconds);
    EXPECT_TRUE(notice.holdOnHover && notice.dropOnRecording);
    // Calling the action starts the restore and returns the text to show, here the key itself
    // because no tables are loaded.
    EXPECT_EQ(notice.action(), "cancel.restoring");
    run();
    EXPECT_EQ(trace().matching("postProcessor.run").size(), 1);
}

TEST_F(CancelledRecordings, OnThePillTheNoticeStaysSixSecondsAndGoesWhenANewRecordingStarts)
{
    auto pill = pill::PillController::make();
    ControllerPorts ports = m_standIns.ports();
    ports.pill = std::make_shared<PillAdapter>(pill, m_standIns.learner);
    m_controller = std::make_shared<DictationController>(ports);
    const QString dir = cancelOne();
    EXPECT_TRUE(pill->isShowingNotice(900001));
    run(3);
    EXPECT_TRUE(pill->isShowingNotice(900001));
    run(3.6);
    EXPECT_FALSE(pill->hasNotice(900001));
    // At 6.6 s the notice has gone but the minute has not, so the restore outlives its offer.
    EXPECT_TRUE(m_controller->cancelled().canRestore());

    cancelOne();
    EXPECT_TRUE(pill->isShowingNotice(900002));
    startRecording();
    // Only a zero advance lies between the two checks, so the new recording removed the notice,
    // not its six seconds.
    EXPECT_FALSE(pill->hasNotice(900002));
}

} // namespace
} // namespace quillon::app::testing
