#include "platform/Process.h"

#include "core/SharedResult.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <time.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace quillon::platform::process {

QString ownExecutablePath()
{
    return QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget();
}

qint64 currentPid()
{
    return ::getpid();
}

std::optional<QString> executablePath(qint64 pid)
{
    if (pid < 1)
        return std::nullopt;
    const QString target = QFileInfo(QStringLiteral("/proc/%1/exe").arg(pid)).symLinkTarget();
    if (target.isEmpty())
        return std::nullopt;
    return target;
}

std::optional<QStringList> mappedLibraries(qint64 pid)
{
    if (pid < 1)
        return std::nullopt;
    QFile maps(QStringLiteral("/proc/%1/maps").arg(pid));
    if (!maps.open(QIODevice::ReadOnly))
        return std::nullopt;
    QStringList names;
    for (const QByteArray& line : maps.readAll().split('\n')) {
        const qsizetype slash = line.lastIndexOf('/');
        if (slash < 0 || !line.contains(".so"))
            continue;
        const QString name = QString::fromUtf8(line.mid(slash + 1));
        if (!names.contains(name))
            names << name;
    }
    return names;
}

namespace {

// The wall-clock moment of boot, taken once so that one process's start reads the same each time.
// Not /proc/stat's "btime": it is cut to whole seconds and can move by one between reads.
double bootTime()
{
    static const double moment = [] {
        timespec wall{};
        timespec sinceBoot{};
        ::clock_gettime(CLOCK_REALTIME, &wall);
        ::clock_gettime(CLOCK_BOOTTIME, &sinceBoot);
        return double(wall.tv_sec - sinceBoot.tv_sec) +
               double(wall.tv_nsec - sinceBoot.tv_nsec) / 1e9;
    }();
    return moment;
}

// The start time field of /proc/<pid>/stat, in clock ticks since boot. The command name in
// parentheses may hold spaces and parentheses of its own, so fields count from the last ')'.
std::optional<qulonglong> startTicks(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray line = stat.readAll();
    const qsizetype close = line.lastIndexOf(')');
    if (close < 0)
        return std::nullopt;
    // After the name: state is field 3, start time field 22.
    const QList<QByteArray> fields = line.mid(close + 1).simplified().split(' ');
    constexpr qsizetype kStartTimeAfterName = 22 - 3;
    if (fields.size() <= kStartTimeAfterName)
        return std::nullopt;
    bool ok = false;
    const qulonglong ticks = fields.at(kStartTimeAfterName).toULongLong(&ok);
    return ok ? std::optional(ticks) : std::nullopt;
}

} // namespace

std::optional<double> startedAt(qint64 pid)
{
    if (pid < 1)
        return std::nullopt;
    const std::optional<qulonglong> ticks = startTicks(pid);
    const long perSecond = ::sysconf(_SC_CLK_TCK);
    if (!ticks || perSecond <= 0)
        return std::nullopt;
    return bootTime() + double(*ticks) / double(perSecond);
}

Liveness probe(qint64 pid)
{
    if (pid <= 0)
        return Liveness::Gone; // 0 and negatives address process groups, never one owner
    if (::kill(static_cast<pid_t>(pid), 0) == 0)
        return Liveness::Alive;
    return errno == ESRCH ? Liveness::Gone : Liveness::Alive;
}

namespace {

// How long a child asked to end (SIGTERM) has before it is killed.
constexpr Seconds kEndGrace{2.0};

// A child's end, heard by a thread of its own that waits for it, so its parent waits with a
// deadline instead of looking again and again.
class ChildEnd
{
public:
    explicit ChildEnd(pid_t pid)
        : m_waiter([this, pid] {
            int status = 0;
            pid_t done = 0;
            do
                done = ::waitpid(pid, &status, 0);
            while (done < 0 && errno == EINTR);
            m_status.succeed(status);
        })
    {
    }
    ~ChildEnd() { m_waiter.join(); }
    ChildEnd(const ChildEnd&) = delete;
    ChildEnd& operator=(const ChildEnd&) = delete;

    // The child's wait status, once it ended within the limit.
    std::optional<int> within(Seconds limit) const { return m_status.waitFor(limit); }

private:
    SharedResult<int> m_status;
    std::thread m_waiter; // last: starts once the result it settles exists
};

} // namespace

ChildResult runChild(const QString& program, const QStringList& args, const ChildOptions& options)
{
    ChildResult result;
    std::vector<QByteArray> storage;
    storage.push_back(QFile::encodeName(program));
    for (const QString& arg : args)
        storage.push_back(arg.toLocal8Bit());
    std::vector<char*> argv;
    for (auto& item : storage)
        argv.push_back(item.data());
    argv.push_back(nullptr);

    std::vector<QByteArray> environmentStorage;
    for (char** entry = environ; *entry; ++entry)
        environmentStorage.emplace_back(*entry);
    for (const QString& extra : options.extraEnvironment)
        environmentStorage.push_back(extra.toLocal8Bit());
    std::vector<char*> envp;
    for (auto& item : environmentStorage)
        envp.push_back(item.data());
    envp.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (options.discardOutput) {
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    }
    // The program ignores SIGPIPE for its own sockets; the child starts with it at its default,
    // as from a shell: a writer whose reader goes (`yes | head`) ends quietly instead of failing.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
    pid_t pid = 0;
    // A program named without a folder is looked up on the PATH, as a shell would.
    const int spawned =
        ::posix_spawnp(&pid, argv[0], &actions, &attributes, argv.data(), envp.data());
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        result.error = QString::fromLocal8Bit(std::strerror(spawned));
        return result;
    }
    result.started = true;

    const ChildEnd end(pid);
    const std::optional<int> status = end.within(Seconds(std::max(0.0, options.timeLimitSeconds)));
    if (!status) {
        result.timedOut = true;
        ::kill(pid, SIGTERM);
        if (!end.within(kEndGrace))
            ::kill(pid, SIGKILL);
        return result; // the waiter hears the end as `end` goes
    }
    if (WIFEXITED(*status))
        result.exitStatus = WEXITSTATUS(*status);
    return result;
}

bool startDetached(const QString& program, const QStringList& args)
{
    QProcess process;
    process.setProgram(program);
    process.setArguments(args);
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    return process.startDetached();
}

} // namespace quillon::platform::process
