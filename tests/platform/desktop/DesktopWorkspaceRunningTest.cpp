// The running applications of the real (headless) desktop: the processes with managed windows,
// one entry each, described as the front application is; a closed one is gone; terminating
// reaches only listed applications; no display or a silent server gives an empty list in time.
#include "platform/DesktopConnection.h"
#include "platform/linux/DesktopWorkspace.h"
#include "platform/linux/X11Clients.h"
#include "platform/linux/X11WindowList.h"
#include "tests/support/fixtures/FixtureWindow.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QProcess>
#include <QTcpServer>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace quillon::platform {
namespace {

using quillon::testing::FixtureWindow;
using quillon::testing::kDeadlineMs;
using Running = std::vector<RunningApplication>;

// The connection the workspace reads through, as the application's services put one in place.
class DesktopWorkspaceRunning : public ::testing::Test
{
protected:
    ScopedDesktopConnection m_desktop;
};

// The window manager lists a window some time after it is mapped or closed.
Running runningOnceTrue(const std::function<bool(const Running&)>& settled)
{
    const DesktopWorkspace workspace;
    QElapsedTimer timer;
    timer.start();
    Running running = workspace.runningApplications();
    while (!settled(running) && timer.elapsed() < kDeadlineMs) {
        QTest::qWait(100);
        running = workspace.runningApplications();
    }
    return running;
}

std::ptrdiff_t indexOf(const Running& running, qint64 pid)
{
    const auto found =
        std::find_if(running.begin(), running.end(),
                     [pid](const RunningApplication& app) { return app.pid == pid; });
    return found == running.end() ? -1 : found - running.begin();
}

bool lists(const Running& running, qint64 pid)
{
    return indexOf(running, pid) >= 0;
}

// The window list, a reader of its own: the owner names it gives a process's windows.
QStringList windowListOwnersOf(qint64 pid)
{
    QStringList owners;
    for (const QVariant& entry : X11WindowList().windows()) {
        if (entry.toMap().value("pid").toLongLong() == pid)
            owners.append(entry.toMap().value("ownerName").toString());
    }
    return owners;
}

TEST_F(DesktopWorkspaceRunning, FixtureProcessesAreListedOnceEachInTheOrderTheyCame)
{
    FixtureWindow older("line");
    ASSERT_TRUE(older.labelCentre);
    FixtureWindow newer("text");
    ASSERT_TRUE(newer.labelCentre);
    const Running running = runningOnceTrue(
        [&](const Running& list) { return lists(list, older.pid()) && lists(list, newer.pid()); });
    ASSERT_TRUE(lists(running, older.pid()) && lists(running, newer.pid()));
    EXPECT_LT(indexOf(running, older.pid()), indexOf(running, newer.pid()));
    for (const qint64 pid : {older.pid(), newer.pid()}) {
        const RunningApplication& app = running[indexOf(running, pid)];
        SCOPED_TRACE(pid);
        EXPECT_EQ(app.bundleId, "accessibility-fixture");
        EXPECT_EQ(app.localizedName, app.bundleId);
        EXPECT_EQ(QStringList{app.bundleId}, windowListOwnersOf(pid));
        EXPECT_EQ(app.policy, RunningApplication::Policy::Regular);
    }
    QSet<qint64> pids;
    for (const RunningApplication& app : running) {
        EXPECT_FALSE(pids.contains(app.pid)) << app.pid << " listed twice";
        pids.insert(app.pid);
    }
    EXPECT_EQ(DesktopWorkspace().runningApplications(), running) << "the same desktop, one order";
}

TEST_F(DesktopWorkspaceRunning, AWindowThatDoesNotSayItsProcessIsListedByTheServersAnswer)
{
    // xmessage, an Xt client, sets no _NET_WM_PID; the X server knows its process.
    // Its launch date is its process's start, between the moments around the start.
    const auto wallClock = [] { return double(QDateTime::currentMSecsSinceEpoch()) / 1000; };
    const double before = wallClock();
    QProcess xmessage;
    xmessage.start(QStringLiteral("xmessage"), {QStringLiteral("no pid on this window")});
    ASSERT_TRUE(xmessage.waitForStarted(kDeadlineMs));
    const double after = wallClock();
    const qint64 pid = xmessage.processId();
    const Running running = runningOnceTrue([&](const Running& list) { return lists(list, pid); });
    ASSERT_TRUE(lists(running, pid));
    const RunningApplication& app = running[indexOf(running, pid)];
    EXPECT_EQ(app.bundleId, "Xmessage");
    ASSERT_TRUE(app.launchDate);
    constexpr double kTick = 0.011; // the kernel counts a start in clock ticks (1/100 s)
    EXPECT_GE(*app.launchDate, before - kTick);
    EXPECT_LE(*app.launchDate, after + kTick);
    xmessage.kill();
    xmessage.waitForFinished(kDeadlineMs);
}

TEST_F(DesktopWorkspaceRunning, AnXtermIsKnownByBothPartsOfItsClassAndItsDesktopEntry)
{
    QProcess xterm;
    xterm.start(QStringLiteral("xterm"), {QStringLiteral("-e"), QStringLiteral("cat")});
    ASSERT_TRUE(xterm.waitForStarted(kDeadlineMs));
    const qint64 pid = xterm.processId();
    const Running running = runningOnceTrue([&](const Running& list) { return lists(list, pid); });
    ASSERT_TRUE(lists(running, pid));
    const QString id = running[indexOf(running, pid)].bundleId;
    EXPECT_EQ(id, "XTerm");
    const QStringList names = DesktopWorkspace().alsoKnownAs(id);
    for (const char* name : {"xterm", "debian-xterm"})
        EXPECT_TRUE(names.contains(name)) << name << " in " << names.join(u' ').toStdString();
    xterm.kill();
    xterm.waitForFinished(kDeadlineMs);
}

TEST_F(DesktopWorkspaceRunning, AClosedApplicationIsGoneAndTheOtherStays)
{
    FixtureWindow staying("line");
    auto leaving = std::make_unique<FixtureWindow>("text");
    ASSERT_TRUE(staying.labelCentre && leaving->labelCentre);
    const qint64 leavingPid = leaving->pid();
    ASSERT_TRUE(lists(runningOnceTrue([&](const Running& list) { return lists(list, leavingPid); }),
                      leavingPid));
    leaving.reset();
    const Running running =
        runningOnceTrue([&](const Running& list) { return !lists(list, leavingPid); });
    EXPECT_FALSE(lists(running, leavingPid));
    EXPECT_TRUE(lists(running, staying.pid()));
}

TEST_F(DesktopWorkspaceRunning, ThisProcessIsOneApplicationHoweverManyWindowsItHas)
{
    QWidget first, second;
    first.show();
    second.show();
    const qint64 self = QCoreApplication::applicationPid();
    QElapsedTimer timer;
    timer.start();
    while (windowListOwnersOf(self).size() < 2 && timer.elapsed() < kDeadlineMs)
        QTest::qWait(100);
    ASSERT_EQ(windowListOwnersOf(self).size(), 2);
    const Running running = DesktopWorkspace().runningApplications();
    EXPECT_EQ(std::count_if(running.begin(), running.end(),
                            [self](const RunningApplication& app) { return app.pid == self; }),
              1);
}

// What X says of the windows decides the policy: the tray panel (a dock) and a process with only
// a tool palette are accessories, a process with an application window is regular.
TEST_F(DesktopWorkspaceRunning, PanelsAndPalettesMakeAccessoriesAndApplicationWindowsRegulars)
{
    using Policy = RunningApplication::Policy;
    const qint64 self = QCoreApplication::applicationPid();
    auto policyOf = [](const Running& running, qint64 pid) {
        const std::ptrdiff_t at = indexOf(running, pid);
        return at < 0 ? std::nullopt : std::optional(running[std::size_t(at)].policy);
    };
    QWidget palette(nullptr, Qt::Tool);
    palette.show();
    Running running = runningOnceTrue([&](const Running& list) { return lists(list, self); });
    EXPECT_EQ(policyOf(running, self), Policy::Accessory) << "only a tool palette shows";
    const auto panel = std::find_if(running.begin(), running.end(), [](const auto& app) {
        return app.bundleId.contains(QStringLiteral("trayer"), Qt::CaseInsensitive);
    });
    ASSERT_NE(panel, running.end()) << "the desktop's tray panel is listed";
    EXPECT_EQ(panel->policy, Policy::Accessory);

    QWidget window;
    window.show();
    running = runningOnceTrue(
        [&](const Running& list) { return policyOf(list, self) == Policy::Regular; });
    EXPECT_EQ(policyOf(running, self), Policy::Regular) << "an application window shows too";
}

TEST_F(DesktopWorkspaceRunning, TheFrontApplicationIsItsListedEntry)
{
    FixtureWindow back("line");
    FixtureWindow front("text");
    ASSERT_TRUE(back.labelCentre && front.labelCentre);
    const DesktopWorkspace workspace;
    QElapsedTimer timer;
    timer.start();
    while (workspace.frontApplication().value_or(RunningApplication{}).pid != front.pid() &&
           timer.elapsed() < kDeadlineMs)
        QTest::qWait(100);
    const std::optional<RunningApplication> active = workspace.frontApplication();
    ASSERT_TRUE(active);
    ASSERT_EQ(active->pid, front.pid());
    const Running running = workspace.runningApplications();
    ASSERT_TRUE(lists(running, front.pid()));
    EXPECT_EQ(running[indexOf(running, front.pid())], *active);
}

// A notification daemon's popup with a reply field is told by its window type, not by its
// process: the same field in an ordinary window is not in a notification.
TEST_F(DesktopWorkspaceRunning, TheFocusIsInANotificationOnlyInsideANotificationPopup)
{
    const DesktopWorkspace workspace;
    const struct
    {
        const char* name;
        QStringList arguments;
        bool inNotification;
    } cases[] = {
        {"a notification popup", {QStringLiteral("--notification")}, true},
        {"an ordinary window", {}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FixtureWindow window("line", c.arguments);
        ASSERT_TRUE(window.labelCentre) << "the fixture window did not come up";
        QElapsedTimer timer;
        timer.start();
        while (workspace.frontApplication().value_or(RunningApplication{}).pid != window.pid() &&
               timer.elapsed() < kDeadlineMs)
            QTest::qWait(100);
        ASSERT_EQ(workspace.frontApplication().value_or(RunningApplication{}).pid, window.pid());
        // The window manager gives the keyboard to the window it made active.
        while (workspace.focusInNotification() != c.inNotification && timer.elapsed() < kDeadlineMs)
            QTest::qWait(100);
        EXPECT_EQ(workspace.focusInNotification(), c.inNotification);
    }
}

TEST_F(DesktopWorkspaceRunning, OnlyAListedApplicationOtherThanThisOneIsAskedToEnd)
{
    DesktopWorkspace workspace;
    // A process without a window is no application of the desktop.
    QProcess windowless;
    windowless.start("sleep", {"30"});
    ASSERT_TRUE(windowless.waitForStarted(kDeadlineMs));
    EXPECT_FALSE(workspace.requestTerminate(windowless.processId()));
    EXPECT_FALSE(windowless.waitForFinished(500)) << "a refused request sends nothing";
    windowless.kill();
    windowless.waitForFinished(kDeadlineMs);

    QWidget own;
    own.show();
    const qint64 self = QCoreApplication::applicationPid();
    ASSERT_TRUE(
        lists(runningOnceTrue([&](const Running& list) { return lists(list, self); }), self));
    EXPECT_FALSE(workspace.requestTerminate(self));
    EXPECT_FALSE(workspace.requestTerminate(0));

    FixtureWindow fixture("line");
    ASSERT_TRUE(fixture.labelCentre);
    const qint64 pid = fixture.pid();
    ASSERT_TRUE(lists(runningOnceTrue([&](const Running& list) { return lists(list, pid); }), pid));
    EXPECT_TRUE(workspace.requestTerminate(pid));
    EXPECT_FALSE(
        lists(runningOnceTrue([&](const Running& list) { return !lists(list, pid); }), pid))
        << "the terminated fixture's window must go";
}

// The listing in a process of its own, whose first X connection goes where DISPLAY says.
QString listingWith(const std::optional<QString>& display, qint64* tookMs)
{
    QProcess helper;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    if (display)
        environment.insert("DISPLAY", *display);
    else
        environment.remove("DISPLAY");
    helper.setProcessEnvironment(environment);
    QElapsedTimer timer;
    timer.start();
    helper.start(QUILLON_WORKSPACE_LISTING_HELPER, QStringList());
    if (!helper.waitForFinished(kDeadlineMs)) {
        helper.kill();
        helper.waitForFinished();
        return "hung";
    }
    *tookMs = timer.elapsed();
    return QString::fromUtf8(helper.readAllStandardOutput()).trimmed();
}

TEST_F(DesktopWorkspaceRunning, NoDisplayOrASilentServerListsNothingInTime)
{
    // A server that takes the connection and never answers.
    QTcpServer silent;
    quint16 displayNumber = 0;
    for (quint16 candidate = 190; candidate < 290 && !silent.isListening(); ++candidate) {
        if (silent.listen(QHostAddress::LocalHost, 6000 + candidate))
            displayNumber = candidate;
    }
    ASSERT_TRUE(silent.isListening());
    struct Case
    {
        const char* name;
        std::optional<QString> display;
    };
    const Case cases[] = {
        {"no display", std::nullopt},
        {"a display nobody serves", QStringLiteral(":4321")},
        {"a silent server", QStringLiteral("127.0.0.1:%1").arg(displayNumber)},
    };
    // Two reads, each given up at its deadline, and the time to start a process.
    constexpr qint64 kAllowedMs = 2 * kX11ReadDeadline.count() + 3000;
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        qint64 took = 0;
        EXPECT_EQ(listingWith(test.display, &took), "running 0\nfront none");
        EXPECT_LT(took, kAllowedMs);
    }
}

} // namespace
} // namespace quillon::platform
