#pragma once
// Process helpers: our own executable, child processes run from an argument vector (never a
// shell string) with a time limit or started detached, and whether a process exists.

#include <QString>
#include <QStringList>

#include <optional>

namespace quillon::platform::process {

// The running executable, from /proc/self/exe (argv[0] may name another program).
QString ownExecutablePath();

qint64 currentPid();

// Another process's executable, from /proc/<pid>/exe; none when it cannot be read.
std::optional<QString> executablePath(qint64 pid);

// The file names of the shared libraries mapped into another process ("libQt6Core.so.6"), from
// /proc/<pid>/maps; none when it cannot be read.
std::optional<QStringList> mappedLibraries(qint64 pid);

// When another process started, in seconds since 1970 (to the clock tick), from its
// /proc/<pid>/stat start time and the boot time; none when either cannot be read.
std::optional<double> startedAt(qint64 pid);

enum class Liveness { Alive, Gone };
// Signal 0: a process that exists but may not be signalled counts as alive.
Liveness probe(qint64 pid);

struct ChildResult
{
    bool started = false;
    bool timedOut = false;         // terminated at the limit
    std::optional<int> exitStatus; // present when it exited normally
    QString error;
};

struct ChildOptions
{
    double timeLimitSeconds = 60;
    bool discardOutput = true;    // standard output and error to the null device
    QStringList extraEnvironment; // "NAME=value" entries added to ours
};

// Runs program with args, waiting at most the time limit; a child still running then is
// terminated (and killed if it ignores that for 2 s). A program named without a folder is looked
// up on the PATH.
ChildResult runChild(const QString& program, const QStringList& args, const ChildOptions& options);

// Starts program with args and returns at once, without waiting for it to end; it is not our
// child (nothing is left to reap). True when it started; its output goes to the null device.
bool startDetached(const QString& program, const QStringList& args);

} // namespace quillon::platform::process
