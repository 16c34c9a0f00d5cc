// The real program on the headless desktop: its tray item docks in the tray, a second start
// hands over to the first and ends, a dictation started and stopped from the tray menu records
// its session, and one whose transcription fails pastes nothing; Quit from the menu ends the
// program cleanly, a held talk key records a dictation (none before the onboarding's practice), a
// hands-free one records the pointer's moves and clicks over a window, and Ctrl+C during a hold of
// the talk key copies and records nothing.

#include "tests/app/desktop/QuillonOnTheDesktop.h"
#include "services/L.h"
#include "tests/support/EventLoopWaits.h"

#include <QClipboard>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QPoint>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <gtest/gtest.h>

#include <optional>

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace {

using namespace quillon::testing::desktop;
using quillon::testing::kDeadlineMs;

// How long a dictation records, from when its recording began, before it is stopped.
constexpr int kSpokenMs = 2000;

// The harness's null sink, the default output, read back and set through pactl.
const QString kSink = QStringLiteral("quillon_test");

std::optional<int> sinkVolumePercent()
{
    const QRegularExpressionMatch match =
        QRegularExpression(R"((\d+)%)").match(tool("pactl", {"get-sink-volume", kSink}));
    return match.hasMatch() ? std::optional(match.captured(1).toInt()) : std::nullopt;
}

void setSinkVolumePercent(int percent)
{
    tool("pactl", {"set-sink-mute", kSink, "0"});
    tool("pactl", {"set-sink-volume", kSink, QString::number(percent) + '%'});
}

// Holds the talk key (Right Ctrl) down or lets it go. (xdotool would press Left Ctrl with it,
// and both sides held is no talk-key press.)
void pressTalkKey(bool down)
{
    Display* keyboard = XOpenDisplay(nullptr);
    if (!keyboard)
        return;
    XTestFakeKeyEvent(keyboard, XKeysymToKeycode(keyboard, XK_Control_R), down ? True : False,
                      CurrentTime);
    XFlush(keyboard);
    XCloseDisplay(keyboard);
}

class TrayDesktop : public quillon::testing::desktop::QuillonOnTheDesktop
{
protected:
    // Signed out, the account would refuse the start (and prompt to sign in): these tests run
    // with the account switched off.
    TrayDesktop() { writeSettings(R"({"featureAccount": false})"); }

    // Holds the talk key until its recording has begun, however long a loaded machine takes to
    // begin it (a let-go while it still starts leaves no session), then for a spoken while; says
    // whether the recording began.
    bool holdTalkKeyThroughARecording() const
    {
        pressTalkKey(true);
        const bool began = waitForOneSessionWith({"rec.mp4"}, kStartLimitMs);
        if (began)
            QThread::msleep(kSpokenMs);
        pressTalkKey(false);
        return began;
    }
};

TEST_F(TrayDesktop, TheTrayItemDocksHandsOverDictatesFromTheMenuAndQuitsCleanly)
{
    QProcess first;
    ASSERT_NO_FATAL_FAILURE(startQuillon(first));
    const QString icon = trayIcon(first);
    ASSERT_FALSE(icon.isEmpty()) << "no tray icon docked in the tray";

    QProcess second;
    ASSERT_NO_FATAL_FAILURE(startQuillon(second));
    ASSERT_TRUE(second.waitForFinished(kExitLimitMs)) << "the second start did not hand over";
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_EQ(first.state(), QProcess::Running);

    // From the menu: start a dictation (the first item), stop it, then Quit (the last item).
    std::optional<::testing::ScopedTrace> step;
    step.emplace(__FILE__, __LINE__, "the start from the menu");
    ASSERT_NO_FATAL_FAILURE(chooseFromMenu(first, icon, {"Down", "Return"}));
    const QDir data(m_home.filePath(".quillon"));
    // Spoken for a while from when the recording began, however long a loaded machine took
    // to begin it: a stop while still starting would leave no session.
    ASSERT_TRUE(waitForOneSessionWith({"rec.mp4"}, kStartLimitMs))
        << "the dictation from the menu did not begin recording";
    QThread::msleep(kSpokenMs);
    step.emplace(__FILE__, __LINE__, "the stop from the menu");
    ASSERT_NO_FATAL_FAILURE(chooseFromMenu(first, icon, {"Down", "Return"}));
    // The diagnostics are written last, once the result was delivered (pasted or shown).
    ASSERT_TRUE(waitForOneSessionWith({"session.md", ".diag.json"}, kExitLimitMs))
        << "the dictation from the menu left no finished session";
    const QString session =
        data.filePath(data.entryList(QDir::Dirs | QDir::NoDotAndDotDot).first());
    EXPECT_GT(QFileInfo(session + "/rec.mp4").size(), 0);
    EXPECT_TRUE(QFileInfo::exists(session + "/.meta.json"));

    // Quit's key is let go only once the program has gone. Qt's accessibility bridge keeps a
    // copy of each key event until the registry has answered for it, and never frees those still
    // kept at exit: the release would be reported against the program by the leak checker.
    Display* keyboard = XOpenDisplay(nullptr);
    ASSERT_NE(keyboard, nullptr);
    // Held down, the key would otherwise repeat into the program while it quits.
    XAutoRepeatOff(keyboard);
    XSync(keyboard, False);
    step.emplace(__FILE__, __LINE__, "Quit from the menu");
    ASSERT_NO_FATAL_FAILURE(chooseFromMenu(first, icon, {"Up", "Return"}, LastKey::heldDown));
    EXPECT_TRUE(first.waitForFinished(kExitLimitMs)) << "Quit did not end the program";
    tool("xdotool", {"keyup", "Return"});
    XAutoRepeatOn(keyboard);
    XCloseDisplay(keyboard);
    EXPECT_EQ(first.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(first.exitCode(), 0);
}

// The menu's click on the tray icon starts and stops the dictation: it is none of the user's
// doing in the document. So a dictation whose transcription fails (the harness has no speech
// service) ends in the failure notice, and nothing reaches the field in front.
TEST_F(TrayDesktop, ADictationFromTheMenuWhoseTranscriptionFailsPastesNothing)
{
    QLineEdit field;
    field.setWindowTitle("fixture notes");
    field.show();
    field.activateWindow();
    field.setFocus();
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return field.hasFocus() && field.isActiveWindow(); }, kDeadlineMs));

    QProcess quillon;
    ASSERT_NO_FATAL_FAILURE(startQuillon(quillon));
    const QString icon = trayIcon(quillon);
    ASSERT_FALSE(icon.isEmpty()) << "no tray icon docked in the tray";
    ASSERT_NO_FATAL_FAILURE(chooseFromMenu(quillon, icon, {"Down", "Return"}));
    const QDir data(m_home.filePath(".quillon"));
    const auto session = [&] {
        const QStringList sessions = data.entryList(QDir::Dirs | QDir::NoDotAndDotDot);
        return sessions.size() == 1 ? data.filePath(sessions.first()) : QString();
    };
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return QFileInfo::exists(session() + "/rec.mp4"); }, kStartLimitMs))
        << "the dictation from the menu did not begin recording";
    QTest::qWait(kSpokenMs);
    ASSERT_NO_FATAL_FAILURE(chooseFromMenu(quillon, icon, {"Down", "Return"}));
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return QFileInfo::exists(session() + "/.diag.json"); }, kExitLimitMs))
        << "the dictation from the menu left no finished session";

    QFile diagnostics(session() + "/.diag.json");
    ASSERT_TRUE(diagnostics.open(QIODevice::ReadOnly));
    const QJsonObject diag = QJsonDocument::fromJson(diagnostics.readAll()).object();
    EXPECT_TRUE(diag["transcribe_failed"].toBool())
        << "not the failed ending: " << QJsonDocument(diag).toJson().toStdString();
    QFile events(session() + "/.raw-events.json");
    if (events.open(QIODevice::ReadOnly)) {
        for (const QJsonValue& event : QJsonDocument::fromJson(events.readAll()).array())
            EXPECT_EQ(event.toObject()["kind"].toString().toStdString(), "move")
                << "an event of the program's own clicks";
    }
    // Time for a paste, had one been posted, to reach the field.
    QTest::qWait(1500);
    EXPECT_EQ(field.text().toStdString(), "");

    quillon.terminate();
    EXPECT_TRUE(quillon.waitForFinished(kExitLimitMs));
}

TEST_F(TrayDesktop, HoldingTheTalkKeyRecordsADictation)
{
    // Past the onboarding (while its window shows a step before the practice, the talk key
    // records nothing) and the accessibility question (its alert would hold the first recording).
    writeSettings(R"({"featureAccount": false, "onboardingDone": true, "askedAccessibility": true})");
    QProcess quillon;
    ASSERT_NO_FATAL_FAILURE(startQuillon(quillon));
    ASSERT_FALSE(trayIcon(quillon).isEmpty()) << "the program did not finish launching";

    ASSERT_TRUE(holdTalkKeyThroughARecording()) << "the held talk key began no recording";
    EXPECT_TRUE(waitForOneSessionWith({"session.md"}, kExitLimitMs))
        << "the held talk key left no session";

    quillon.terminate();
    EXPECT_TRUE(quillon.waitForFinished(kExitLimitMs));
}

// A first start shows the onboarding's welcome: the talk key held then is only practice and
// leaves no session; with the window closed, the same hold records the one session there is.
TEST_F(TrayDesktop, BeforeTheOnboardingsPracticeAHeldTalkKeyRecordsNothing)
{
    writeSettings(R"({"featureAccount": false, "askedAccessibility": true})");
    QProcess quillon;
    ASSERT_NO_FATAL_FAILURE(startQuillon(quillon));
    const QString title = quillon::L("onb.windowTitle");
    const auto onboardingShows = [&title] {
        return !tool("xdotool", {"search", "--onlyvisible", "--name", title}).trimmed().isEmpty();
    };
    ASSERT_TRUE(waitFor(onboardingShows, kStartLimitMs)) << "no onboarding window";

    const auto holdTalkKey = [] {
        pressTalkKey(true);
        QThread::msleep(2000);
        pressTalkKey(false);
    };
    holdTalkKey();
    tool("xdotool", {"search", "--sync", "--onlyvisible", "--name", title, "windowactivate",
                     "--sync"});
    tool("xdotool", {"key", "alt+F4"});
    ASSERT_TRUE(waitFor([&] { return !onboardingShows(); }, kStartLimitMs))
        << "the onboarding window did not close";
    EXPECT_FALSE(oneSessionWith({})) << "the hold during the welcome recorded";
    ASSERT_TRUE(holdTalkKeyThroughARecording()) << "the hold after the welcome began no recording";
    EXPECT_TRUE(waitForOneSessionWith({"session.md"}, kExitLimitMs))
        << "not exactly one session: the hold during the welcome recorded too, or this one not";

    quillon.terminate();
    EXPECT_TRUE(quillon.waitForFinished(kExitLimitMs));
}

TEST_F(TrayDesktop, ADictationRecordsThePointersEventsOverAWindow)
{
    // A user past the onboarding (while its window shows a step before the practice, a tap of
    // the talk key starts no hands-free recording) who already answered the accessibility
    // question (its alert would hold the first recording).
    writeSettings(R"({"featureAccount": false, "onboardingDone": true, "askedAccessibility": true})");
    QPushButton button("Fixture OK");
    button.setWindowTitle("fixture button");
    button.setGeometry(200, 200, 300, 120);
    int clicked = 0;
    QObject::connect(&button, &QPushButton::clicked, &button, [&clicked] { ++clicked; });
    button.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&button, kDeadlineMs));

    QProcess quillon;
    ASSERT_NO_FATAL_FAILURE(startQuillon(quillon));
    ASSERT_FALSE(trayIcon(quillon).isEmpty()) << "the program did not finish launching";

    Display* x = XOpenDisplay(nullptr);
    ASSERT_NE(x, nullptr);
    const QPoint centre = button.mapToGlobal(button.rect().center());
    const unsigned rightControl = XKeysymToKeycode(x, XK_Control_R);
    // A tap of the talk key records hands-free: a click during a hold would be Ctrl+click.
    const auto tapTalkKey = [&] {
        XTestFakeKeyEvent(x, rightControl, True, CurrentTime);
        XFlush(x);
        QTest::qWait(50);
        XTestFakeKeyEvent(x, rightControl, False, CurrentTime);
        XFlush(x);
    };
    XTestFakeMotionEvent(x, -1, 50, 50, CurrentTime);
    tapTalkKey();
    // The pointer's events are recorded from when the recording began, its video opened, however
    // long a loaded machine takes to begin it. The wait runs the event loop: the fixture answers
    // the program's accessibility questions meanwhile.
    ASSERT_TRUE(quillon::testing::waitUntil([&] { return oneSessionWith({"rec.mp4"}); },
                                            kStartLimitMs))
        << "the tap of the talk key did not begin recording";
    for (int step = 0; step <= 10; ++step) {
        XTestFakeMotionEvent(x, -1, 50 + (centre.x() - 50) * step / 10,
                             50 + (centre.y() - 50) * step / 10, CurrentTime);
        XFlush(x);
        QTest::qWait(60);
    }
    // Without a compositor the see-through laser window would black out the display: none shows.
    const QString overlay =
        tool("xdotool", {"search", "--all", "--onlyvisible", "--pid",
                         QString::number(quillon.processId()), "--name", "^Quillon pointer$"})
            .trimmed();
    EXPECT_TRUE(overlay.isEmpty())
        << "an overlay window on a desktop without a compositor: " << overlay.toStdString();
    XTestFakeButtonEvent(x, 1, True, CurrentTime);
    XTestFakeButtonEvent(x, 1, False, CurrentTime);
    XFlush(x);
    // The program reads the click on its own connection in the server's order, before the tap
    // that stops the recording.
    EXPECT_TRUE(quillon::testing::waitUntil([&] { return clicked > 0; }))
        << "the click did not reach the window";
    EXPECT_EQ(clicked, 1);
    tapTalkKey();
    XCloseDisplay(x);

    const QDir data(m_home.filePath(".quillon"));
    QString events;
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            const QStringList sessions = data.entryList(QDir::Dirs | QDir::NoDotAndDotDot);
            if (sessions.size() != 1)
                return false;
            events = data.filePath(sessions.first() + "/.raw-events.json");
            return QFileInfo::exists(events);
        },
        kExitLimitMs))
        << "the dictation left no events";
    QFile file(events);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QJsonArray list = QJsonDocument::fromJson(file.readAll()).array();
    const QSize screen = button.screen()->geometry().size();
    int moves = 0;
    std::optional<QJsonObject> click;
    for (const QJsonValue& value : list) {
        const QJsonObject event = value.toObject();
        if (event["kind"] == "move")
            ++moves;
        else if (event["kind"] == "click")
            click = event;
    }
    EXPECT_GE(moves, 3);
    ASSERT_TRUE(click) << QJsonDocument(list).toJson().toStdString();
    EXPECT_EQ((*click)["button"].toString(), "left");
    EXPECT_NEAR((*click)["x"].toDouble(), double(centre.x()) / screen.width(), 0.002);
    EXPECT_NEAR((*click)["y"].toDouble(), double(centre.y()) / screen.height(), 0.002);
    EXPECT_EQ((*click)["window"].toString(), "fixture button");
    EXPECT_TRUE((*click)["element"].toString().contains("Fixture OK"))
        << QJsonDocument(*click).toJson().toStdString();

    quillon.terminate();
    EXPECT_TRUE(quillon.waitForFinished(kExitLimitMs));
}

// Right Ctrl is the talk key and every application's chord key: Ctrl+C during a hold of it copies
// in the application in front, and the recording the hold began is dropped.
TEST_F(TrayDesktop, CtrlCDuringAHoldOfTheTalkKeyCopiesAndRecordsNothing)
{
    const QString words = QStringLiteral("words to copy");
    QLineEdit field(words);
    field.setWindowTitle("fixture copy");
    field.show();
    field.activateWindow();
    field.setFocus();
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return field.hasFocus() && field.isActiveWindow(); }, kDeadlineMs));
    field.selectAll();
    QGuiApplication::clipboard()->clear();

    // Past the onboarding, whose steps before the practice take no recording, and the
    // accessibility question, whose alert would hold the first one.
    writeSettings(R"({"featureAccount": false, "onboardingDone": true, "askedAccessibility": true})");
    QProcess quillon;
    ASSERT_NO_FATAL_FAILURE(startQuillon(quillon));
    ASSERT_FALSE(trayIcon(quillon).isEmpty()) << "the program did not finish launching";
    // The main window such a start opens goes behind the field again.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !field.isActiveWindow(); }, kDeadlineMs))
        << "the main window did not open at the start";
    field.activateWindow();
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return field.hasFocus() && field.isActiveWindow(); }, kDeadlineMs));
    const QDir data(m_home.filePath(".quillon"));
    const auto sessions = [&] { return data.entryList(QDir::Dirs | QDir::NoDotAndDotDot); };

    Display* x = XOpenDisplay(nullptr);
    ASSERT_NE(x, nullptr);
    const unsigned rightControl = XKeysymToKeycode(x, XK_Control_R);
    const unsigned c = XKeysymToKeycode(x, XK_c);
    XTestFakeKeyEvent(x, rightControl, True, CurrentTime);
    XFlush(x);
    // The hold has begun recording when the C goes down.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            const QStringList found = sessions();
            return found.size() == 1 &&
                   QFileInfo::exists(data.filePath(found.first() + "/rec.mp4"));
        },
        kStartLimitMs))
        << "the hold did not begin recording";
    XTestFakeKeyEvent(x, c, True, CurrentTime);
    XTestFakeKeyEvent(x, c, False, CurrentTime);
    XFlush(x);
    QTest::qWait(300);
    XTestFakeKeyEvent(x, rightControl, False, CurrentTime);
    XFlush(x);
    XCloseDisplay(x);

    EXPECT_TRUE(
        QTest::qWaitFor([&] { return QGuiApplication::clipboard()->text() == words; }, kDeadlineMs))
        << "Ctrl+C did not reach the field";
    EXPECT_TRUE(QTest::qWaitFor([&] { return sessions().isEmpty(); }, kExitLimitMs))
        << "the recording went on: " << sessions().join(' ').toStdString();
    QTest::qWait(1000);
    EXPECT_TRUE(sessions().isEmpty());

    quillon.terminate();
    EXPECT_TRUE(quillon.waitForFinished(kExitLimitMs));
}

TEST_F(TrayDesktop, ThePillShowsWithoutTakingTheFocusOfTheFieldInFront)
{
    QLineEdit field;
    field.setWindowTitle("fixture field");
    field.show();
    field.activateWindow();
    field.setFocus();
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return field.hasFocus() && field.isActiveWindow(); }, kDeadlineMs));
    const QString focusBefore = tool("xdotool", {"getwindowfocus"}).trimmed();

    QProcess quillon;
    ASSERT_NO_FATAL_FAILURE(startQuillon(quillon));
    QString pillWindow;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            pillWindow =
                tool("xdotool", {"search", "--onlyvisible", "--pid",
                                 QString::number(quillon.processId()), "--name", "^Quillon pill$"})
                    .trimmed();
            return !pillWindow.isEmpty();
        },
        kStartLimitMs))
        << "the pill did not show";
    EXPECT_NE(tool("xdotool", {"getwindowfocus"}).trimmed(), pillWindow);
    // The onboarding's window a first start opens goes behind the field again; the
    // pill, which stays, never takes the focus back.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !field.isActiveWindow(); }, kDeadlineMs))
        << "the onboarding did not open at the first start";
    field.activateWindow();
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return field.hasFocus() && field.isActiveWindow(); }, kDeadlineMs));
    QTest::qWait(500);
    EXPECT_TRUE(field.hasFocus());
    EXPECT_TRUE(field.isActiveWindow());
    EXPECT_EQ(tool("xdotool", {"getwindowfocus"}).trimmed(), focusBefore);
    quillon.terminate();
    EXPECT_TRUE(quillon.waitForFinished(kExitLimitMs));
}

TEST_F(TrayDesktop, OtherSoundIsLoweredWhileTheTalkKeyIsHeldAndRestoredAfter)
{
    setSinkVolumePercent(80);
    ASSERT_EQ(sinkVolumePercent(), 80);
    writeSettings(R"({"featureAccount": false, "onboardingDone": true, "askedAccessibility": true,)"
                  R"( "duckOtherAudio": "lower"})");
    // Another program playing sound into the default output.
    QProcess player;
    player.start("paplay", {"-d", kSink, "--raw", "/dev/zero"});
    ASSERT_TRUE(player.waitForStarted());
    QProcess quillon;
    ASSERT_NO_FATAL_FAILURE(startQuillon(quillon));
    ASSERT_FALSE(trayIcon(quillon).isEmpty()) << "the program did not finish launching";

    pressTalkKey(true);
    EXPECT_TRUE(waitFor([] { return sinkVolumePercent().value_or(100) <= 21; },
                        quillon::testing::kDeadlineMs))
        << "the playing output was not lowered while recording: " << *sinkVolumePercent();
    pressTalkKey(false);
    EXPECT_TRUE(waitForOneSessionWith({"session.md"}, kExitLimitMs))
        << "the held talk key left no session";
    EXPECT_TRUE(waitFor([] { return sinkVolumePercent() == 80; }, kDeadlineMs))
        << "the output was not put back: " << *sinkVolumePercent();

    quillon.terminate();
    EXPECT_TRUE(quillon.waitForFinished(kExitLimitMs));
    player.kill();
    player.waitForFinished();
}

TEST_F(TrayDesktop, AVolumeLeftLoweredByACrashIsRestoredAtLaunch)
{
    // What a run that crashed while ducking left: the output lowered, its undo stored.
    setSinkVolumePercent(20);
    const QByteArray saved = R"({"current":0.2,"muted":false,"original":0.8,"uid":"quillon_test"})";
    writeSettings(R"({"featureAccount": false, "duckSaved": {"$data": ")" + saved.toBase64() +
                  R"("}})");
    QProcess quillon;
    ASSERT_NO_FATAL_FAILURE(startQuillon(quillon));
    ASSERT_FALSE(trayIcon(quillon).isEmpty()) << "the program did not finish launching";
    EXPECT_TRUE(waitFor([] { return sinkVolumePercent() == 80; }, kDeadlineMs))
        << "the crashed run's volume was not restored: " << *sinkVolumePercent();
    quillon.terminate();
    EXPECT_TRUE(quillon.waitForFinished(kExitLimitMs));
}

} // namespace
