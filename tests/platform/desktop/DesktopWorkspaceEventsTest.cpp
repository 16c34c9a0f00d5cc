// The workspace's events on the real (headless) desktop: a process whose window the window
// manager takes on is Launched, one whose windows are all gone is Terminated, the owner of the
// window it activates is Activated, each on the main executor; more windows of a running process
// launch nothing, and a removed observer hears nothing more. A watch started ahead is in place
// before the first observer comes and stays after the last goes; otherwise the observers start
// and end it.
#include "platform/DesktopConnection.h"
#include "platform/linux/DesktopWorkspace.h"
#include "tests/support/fixtures/FixtureWindow.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTest>
#include <QThread>
#include <QWidget>

#include <gtest/gtest.h>

#include <algorithm>

namespace quillon::platform {
namespace {

using quillon::testing::FixtureWindow;
using quillon::testing::kDeadlineMs;
using Event = Workspace::Event;

struct Heard
{
    Event event;
    RunningApplication application;
    bool onMainThread;
};

class DesktopWorkspaceEvents : public ::testing::Test
{
protected:
    // The connection the workspace reads through, as the application's services put one in place.
    ScopedDesktopConnection m_desktop;
    DesktopWorkspace m_workspace;
    std::vector<Heard> m_heard;
    int m_token =
        m_workspace.addObserver([this](Event event, const RunningApplication& application) {
            m_heard.push_back({event, application,
                               QThread::currentThread() == QCoreApplication::instance()->thread()});
        });

    void TearDown() override { m_workspace.removeObserver(m_token); }

    std::vector<Heard> of(qint64 pid) const
    {
        std::vector<Heard> found;
        std::copy_if(m_heard.begin(), m_heard.end(), std::back_inserter(found),
                     [pid](const Heard& each) { return each.application.pid == pid; });
        return found;
    }
    bool heardOf(Event event, qint64 pid) const
    {
        const std::vector<Heard> found = of(pid);
        return std::any_of(found.begin(), found.end(),
                           [event](const Heard& each) { return each.event == event; });
    }
    int countOf(Event event, qint64 pid) const
    {
        const std::vector<Heard> found = of(pid);
        return int(std::count_if(found.begin(), found.end(),
                                 [event](const Heard& each) { return each.event == event; }));
    }
    bool waitFor(Event event, qint64 pid)
    {
        QElapsedTimer timer;
        timer.start();
        while (!heardOf(event, pid) && timer.elapsed() < kDeadlineMs)
            QTest::qWait(50);
        return heardOf(event, pid);
    }
};

TEST_F(DesktopWorkspaceEvents, AFixtureWindowIsLaunchedActivatedAndTerminatedWhenItsProcessEnds)
{
    auto fixture = std::make_unique<FixtureWindow>("line");
    ASSERT_TRUE(fixture->labelCentre);
    const qint64 pid = fixture->pid();
    ASSERT_TRUE(waitFor(Event::Launched, pid));
    const Heard launched = of(pid).front();
    EXPECT_EQ(launched.event, Event::Launched) << "nothing of it is heard before its launch";
    EXPECT_EQ(launched.application.bundleId, "accessibility-fixture");
    EXPECT_EQ(launched.application.pid, pid);
    const std::vector<RunningApplication> running = m_workspace.runningApplications();
    EXPECT_TRUE(std::find(running.begin(), running.end(), launched.application) != running.end())
        << "described as the listing describes it";
    EXPECT_TRUE(waitFor(Event::Activated, pid)) << "the window manager activates a new window";

    fixture.reset();
    ASSERT_TRUE(waitFor(Event::Terminated, pid));
    EXPECT_EQ(of(pid).back().event, Event::Terminated);
    EXPECT_EQ(of(pid).back().application.bundleId, "accessibility-fixture");
    EXPECT_EQ(countOf(Event::Launched, pid), 1);
    EXPECT_EQ(countOf(Event::Terminated, pid), 1);
    for (const Heard& each : m_heard)
        EXPECT_TRUE(each.onMainThread) << "delivered on the main executor";
}

TEST_F(DesktopWorkspaceEvents, MoreWindowsOfARunningProcessLaunchNothing)
{
    const qint64 self = QCoreApplication::applicationPid();
    auto first = std::make_unique<QWidget>();
    first->show();
    ASSERT_TRUE(waitFor(Event::Launched, self));
    QWidget second;
    second.show();
    QTest::qWait(500);
    EXPECT_EQ(countOf(Event::Launched, self), 1);
    first.reset();
    QTest::qWait(500);
    EXPECT_EQ(countOf(Event::Terminated, self), 0) << "one window is left";
    second.hide();
    EXPECT_TRUE(waitFor(Event::Terminated, self)) << "the last window went";
}

TEST_F(DesktopWorkspaceEvents, ARemovedObserverHearsNothingMore)
{
    m_workspace.removeObserver(m_token);
    // Another observer is told of the fixture, so there were events to hear.
    std::vector<qint64> launchedForOther;
    const int other =
        m_workspace.addObserver([&](Event event, const RunningApplication& application) {
            if (event == Event::Launched)
                launchedForOther.push_back(application.pid);
        });
    FixtureWindow fixture("line");
    ASSERT_TRUE(fixture.labelCentre);
    QElapsedTimer timer;
    timer.start();
    auto otherHeard = [&] {
        return std::find(launchedForOther.begin(), launchedForOther.end(), fixture.pid()) !=
               launchedForOther.end();
    };
    while (!otherHeard() && timer.elapsed() < kDeadlineMs)
        QTest::qWait(50);
    m_workspace.removeObserver(other);
    EXPECT_TRUE(otherHeard());
    EXPECT_TRUE(m_heard.empty());
}

TEST(DesktopWorkspaceWatch, AWatchStartedAheadOutlivesItsObserversAnotherEndsWithTheLast)
{
    const ScopedDesktopConnection desktop;
    const struct
    {
        const char* name;
        bool startedAhead;
    } cases[] = {{"started ahead", true}, {"started by the first observer", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DesktopWorkspace workspace;
        if (c.startedAhead)
            workspace.startWatching();
        EXPECT_EQ(workspace.watching(), c.startedAhead);
        std::vector<qint64> launched;
        auto observe = [&] {
            return workspace.addObserver([&](Event event, const RunningApplication& application) {
                if (event == Event::Launched)
                    launched.push_back(application.pid);
            });
        };
        const int first = observe();
        EXPECT_TRUE(workspace.watching());
        workspace.removeObserver(first);
        EXPECT_EQ(workspace.watching(), c.startedAhead);
        if (!c.startedAhead)
            continue;

        // What the kept watch hears reaches the next observer.
        const int next = observe();
        FixtureWindow fixture("line");
        QElapsedTimer timer;
        timer.start();
        auto heard = [&] {
            return std::find(launched.begin(), launched.end(), fixture.pid()) != launched.end();
        };
        while (!heard() && timer.elapsed() < kDeadlineMs)
            QTest::qWait(50);
        workspace.removeObserver(next);
        EXPECT_TRUE(heard());
    }
}

} // namespace
} // namespace quillon::platform
