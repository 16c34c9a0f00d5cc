/*
 * Runs real child processes and asks about real pids to pin down what runChild, probe and
 * startedAt report. A child's result keeps apart whether it started, whether it ran out of time
 * and its exit status, which is empty when it did not exit by itself. The last test turns to the
 * simulated workspace, whose events wait for the main executor until virtual time runs it.
 */
#include "platform/Process.h"
#include "core/VirtualTime.h"
#include "platform/sim/SimWorkspace.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>

using namespace quillon;
using namespace quillon::platform;

TEST(Process, OwnExecutableIsTheRunningBinary)
{
    EXPECT_TRUE(QFileInfo(process::ownExecutablePath()).isExecutable());
    // Tied to the name of the test binary: renaming that target means changing this suffix.
    EXPECT_TRUE(process::ownExecutablePath().endsWith("platform_tests"));
}

TEST(Process, ChildStatusAndTimeLimit)
{
    const auto ok = process::runChild("/bin/sh", {"-c", "exit 3"}, {});
    EXPECT_TRUE(ok.started);
    EXPECT_EQ(ok.exitStatus, 3);
    EXPECT_FALSE(ok.timedOut);

    const auto slow = process::runChild("/bin/sleep", {"30"}, {.timeLimitSeconds = 0.2});
    EXPECT_TRUE(slow.timedOut);
    EXPECT_FALSE(slow.exitStatus);

    const auto missing = process::runChild("/no/such/program", {}, {});
    EXPECT_FALSE(missing.started);
}

TEST(Process, AProgramNamedWithoutAFolderIsLookedUpOnThePath)
{
    // The desktop's tools (xdg-open, gsettings) are named as a user types them.
    const auto found = process::runChild("sh", {"-c", "exit 4"}, {});
    EXPECT_TRUE(found.started) << found.error.toStdString();
    EXPECT_EQ(found.exitStatus, 4);
    EXPECT_FALSE(process::runChild("no-such-program-anywhere", {}, {}).started);
}

TEST(Process, AChildStartsWithSigpipeAtItsDefaultWhileTheProgramIgnoresIt)
{
    // The empty braces zero the mask and flags, leaving only the handler to set.
    struct sigaction ignore
    {
    };
    ignore.sa_handler = SIG_IGN;
    struct sigaction before
    {
    };
    // The disposition belongs to the whole process, so the old one is saved here and put back
    // after the child, before any check can fail.
    ASSERT_EQ(::sigaction(SIGPIPE, &ignore, &before), 0);
    // A shell that inherits an ignored signal cannot take it back: it would exit with 0.
    const auto child = process::runChild("/bin/sh", {"-c", "kill -PIPE $$; exit 0"}, {});
    ::sigaction(SIGPIPE, &before, nullptr);
    EXPECT_TRUE(child.started);
    EXPECT_FALSE(child.timedOut);
    // A shell ended by the signal never reaches its exit 0, so it has no status. The message is
    // evaluated only on failure, when there is a value to dereference.
    EXPECT_FALSE(child.exitStatus.has_value())
        << "the signal did not end it: " << *child.exitStatus;
}

TEST(Process, ProbeTellsGoneFromAlive)
{
    EXPECT_EQ(process::probe(process::currentPid()), process::Liveness::Alive);
    // pid 1 exists but belongs to someone else when we are not root: still alive.
    EXPECT_EQ(process::probe(1), process::Liveness::Alive);
    // Neither number names a single process: to kill(2), 0 means the caller's own group and -1
    // every process it may signal.
    EXPECT_EQ(process::probe(0), process::Liveness::Gone);
    EXPECT_EQ(process::probe(-1), process::Liveness::Gone);
}

TEST(Process, AStartTimeFallsBetweenTheMomentsAroundTheStartAndStaysPut)
{
    // A program whose command name holds a space and a parenthesis, as /proc/<pid>/stat shows it.
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    // That file puts the name between parentheses and separates fields by spaces, so a parser
    // stopping at the first ")" would take the rest of the name for the next field.
    const QString program = folder.path() + "/odd) name";
    ASSERT_TRUE(QFile::link("/bin/sleep", program));
    const auto wallClock = [] { return double(QDateTime::currentMSecsSinceEpoch()) / 1000; };
    const double before = wallClock();
    QProcess child;
    child.start(program, {"30"});
    // Waiting here puts the start before the second clock reading; without it the upper bound
    // could be taken too early.
    ASSERT_TRUE(child.waitForStarted(10000));
    const double after = wallClock();
    // Asked while the child still runs, since its /proc entry is gone once it has been killed and
    // reaped.
    const std::optional<double> started = process::startedAt(child.processId());
    child.kill();
    child.waitForFinished(10000);
    ASSERT_TRUE(started);
    constexpr double kTick = 0.011; // the kernel counts in clock ticks (1/100 s)
    // A start at 10.007 s can read as 10.00, below a first clock reading of 10.005; the slack
    // lowers the bound to 9.994.
    EXPECT_GE(*started, before - kTick);
    EXPECT_LE(*started, after + kTick);
    const std::optional<double> ownStart = process::startedAt(process::currentPid());
    ASSERT_TRUE(ownStart);
    // Compared exactly, without the slack: a start time helps to recognise a process only if
    // repeated reads agree.
    EXPECT_EQ(process::startedAt(process::currentPid()), ownStart);
    EXPECT_FALSE(process::startedAt(0));
    EXPECT_FALSE(process::startedAt(-1));
}

TEST(SimWorkspace, LaunchAndTerminateReachObserversOnTheMainExecutor)
{
    VirtualTime time;
    sim::SimWorkspace workspace;
    std::vector<std::pair<Workspace::Event, QString>> events;
    workspace.addObserver([&](Workspace::Event event, const RunningApplication& app) {
        EXPECT_EQ(&Executor::current(), &mainExecutor());
        events.emplace_back(event, app.bundleId);
    });
    workspace.launch({.bundleId = "quillon.mac", .pid = 41});
    workspace.launch({.bundleId = "org.example.editor", .pid = 42});
    workspace.setFront(42);
    EXPECT_EQ(workspace.frontApplication()->bundleId, "org.example.editor");
    workspace.terminate(42);
    EXPECT_FALSE(workspace.frontApplication());
    EXPECT_TRUE(events.empty()); // delivered only when the main executor runs
    time.runPending();
    // Two launches, the activation by setFront and the termination, in the order of the calls.
    ASSERT_EQ(events.size(), 4u);
    EXPECT_EQ(events[2],
              std::make_pair(Workspace::Event::Activated, QString("org.example.editor")));
    EXPECT_EQ(events[3],
              std::make_pair(Workspace::Event::Terminated, QString("org.example.editor")));
    // A request is recorded whether or not the pid is running; for 99, which was never launched,
    // only the answer differs.
    EXPECT_TRUE(workspace.requestTerminate(41));
    EXPECT_FALSE(workspace.requestTerminate(99));
    EXPECT_EQ(workspace.terminateRequests(), (std::vector<qint64>{41, 99}));
}
