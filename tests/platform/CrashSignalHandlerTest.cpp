// The crash signal handler in a child program that meets each real fault: the report it leaves
// names the signal, carries the run's header and the stack of the code that faulted, and the
// child still ends as it would have without the handler.
#include "platform/linux/CrashSignalHandler.h"
#include "platform/linux/LeftCrashReports.h"

#include "core/Files.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <optional>
#include <string>
#include <vector>

#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace quillon;
using namespace quillon::platform;

namespace {

constexpr int kChildLimitMs = 30'000;

// The child's environment: the sanitizers of a sanitizer build leave the faults to the handler,
// as the shipped program meets them.
std::vector<std::string> childEnvironment()
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    const QString sanitizer = environment.value("ASAN_OPTIONS");
    environment.insert("ASAN_OPTIONS",
                       (sanitizer.isEmpty() ? QString() : sanitizer + ':') +
                           "handle_segv=0:handle_sigbus=0:handle_sigfpe=0:handle_sigill=0:"
                           "handle_abort=0:detect_leaks=0");
    std::vector<std::string> entries;
    for (const QString& entry : environment.toStringList())
        entries.push_back(entry.toStdString());
    return entries;
}

// How the child ended: the signal that ended it, or the status it exited with.
struct Ending
{
    std::optional<int> signal;
    std::optional<int> status;
};

std::optional<Ending> runChild(const QString& report, const char* mode)
{
    const std::string program = QUILLON_CRASH_SIGNAL_CHILD;
    const std::string path = QFile::encodeName(report).toStdString();
    std::vector<std::string> environment = childEnvironment();
    std::vector<char*> arguments{const_cast<char*>(program.c_str()),
                                 const_cast<char*>(path.c_str()), const_cast<char*>(mode), nullptr};
    std::vector<char*> variables;
    for (std::string& entry : environment)
        variables.push_back(entry.data());
    variables.push_back(nullptr);
    pid_t child = 0;
    if (::posix_spawn(&child, program.c_str(), nullptr, nullptr, arguments.data(),
                      variables.data()) != 0) {
        ADD_FAILURE() << "the child did not start";
        return std::nullopt;
    }
    QElapsedTimer waited;
    waited.start();
    int status = 0;
    while (::waitpid(child, &status, WNOHANG) == 0) {
        if (waited.elapsed() > kChildLimitMs) {
            ::kill(child, SIGKILL);
            ::waitpid(child, &status, 0);
            ADD_FAILURE() << "the child did not end";
            return std::nullopt;
        }
        ::usleep(10'000);
    }
    if (WIFSIGNALED(status))
        return Ending{WTERMSIG(status), std::nullopt};
    return Ending{std::nullopt, WEXITSTATUS(status)};
}

struct Fault
{
    const char* mode;
    int signal;
    // A function of the child's that the stack must pass through.
    const char* faulting;
    // What the stack must not hold.
    const char* elsewhere = nullptr;
};

const Fault kFaults[] = {
    {"bad-access", SIGSEGV, "quillon_fault_bad_access"},
    {"bus-error", SIGBUS, "quillon_fault_bus_error"},
    {"illegal-instruction", SIGILL, "quillon_fault_illegal_instruction"},
    {"division-by-zero", SIGFPE, "quillon_fault_division_by_zero"},
    {"abort", SIGABRT, "quillon_fault_abort"},
    // Past the null address, the frame that made the call.
    {"jump-to-null", SIGSEGV, "quillon_fault_jump_to_null"},
    // Only a handler on a stack of its own can run once the stack is used up.
    {"stack-overflow", SIGSEGV, "quillon_fault_stack_overflow"},
    // The stack is the crashing thread's, not the main thread's.
    {"bad-access-in-a-thread", SIGSEGV, "quillon_fault_thread_body", "(main+"},
};

QStringList stackOf(const QString& report)
{
    const std::optional<DiagnosticPayload> payload = payloadOfReport(report);
    if (!payload)
        return {};
    QStringList frames;
    const QJsonObject crash = QJsonDocument::fromJson(payload->jsonRepresentation)
                                  .object()
                                  .value("crashDiagnostics")
                                  .toArray()
                                  .at(0)
                                  .toObject();
    for (const QJsonValue frame : crash.value("callStack").toArray())
        frames << frame.toString();
    return frames;
}

TEST(CrashSignalHandler, EachFaultLeavesItsReportAndEndsTheProcessByItsSignal)
{
    QTemporaryDir dir;
    for (const Fault& fault : kFaults) {
        SCOPED_TRACE(fault.mode);
        const QString report = dir.filePath(QStringLiteral(".crash-report-") + fault.mode);
        const std::optional<Ending> ending = runChild(report, fault.mode);
        ASSERT_TRUE(ending);
        EXPECT_EQ(ending->signal, fault.signal) << "exit status " << ending->status.value_or(-1);

        const Result<QByteArray> bytes = readRegularFile(report, 1024 * 1024);
        ASSERT_TRUE(bytes) << "no report was left";
        const QList<QByteArray> lines = bytes->split('\n');
        EXPECT_EQ(lines.value(0), crash_report::kSignalLine + QByteArray::number(fault.signal));
        EXPECT_TRUE(lines.value(1).startsWith("pid ")) << bytes->toStdString();
        EXPECT_TRUE(lines.contains(crash_report::kFramesLine)) << bytes->toStdString();
        struct stat status
        {
        };
        ASSERT_EQ(::stat(QFile::encodeName(report).constData(), &status), 0);
        EXPECT_EQ(status.st_mode & 0777, 0600u) << "a report holds paths of the user's";

        const QStringList stack = stackOf(report);
        EXPECT_FALSE(stack.filter(QString::fromLatin1(fault.faulting)).isEmpty())
            << bytes->toStdString();
        if (fault.elsewhere) {
            EXPECT_TRUE(stack.filter(QString::fromLatin1(fault.elsewhere)).isEmpty())
                << bytes->toStdString();
        }
    }
}

// The handler hands the signal back to the action that was in place before it.
TEST(CrashSignalHandler, TheActionInPlaceBeforeStillEndsTheProcess)
{
    QTemporaryDir dir;
    const QString report = dir.filePath(".crash-report-own-action");
    const std::optional<Ending> ending = runChild(report, "abort-after-own-handler");
    ASSERT_TRUE(ending);
    EXPECT_FALSE(ending->signal);
    EXPECT_EQ(ending->status, 42);
    EXPECT_FALSE(stackOf(report).filter("quillon_fault_abort").isEmpty());
}

// A link put at the report's name is not followed: what it points to stays as it was.
TEST(CrashSignalHandler, ALinkAtTheReportsNameIsNotWrittenThrough)
{
    QTemporaryDir dir;
    const QString elsewhere = dir.filePath("elsewhere");
    ASSERT_TRUE(writeAtomically(elsewhere, "kept\n"));
    const QString report = dir.filePath(".crash-report-linked");
    ASSERT_TRUE(QFile::link(elsewhere, report));
    const std::optional<Ending> ending = runChild(report, "bad-access");
    ASSERT_TRUE(ending);
    EXPECT_EQ(ending->signal, SIGSEGV);
    EXPECT_EQ(readRegularFile(elsewhere, 1024).valueOr(QByteArray()), "kept\n");
    EXPECT_TRUE(QFileInfo(report).isSymLink());
}

} // namespace
