#include "platform/linux/CrashSignalHandler.h"

#include <QFile>

#include <array>
#include <atomic>
#include <cstdint>
#include <cstring>

#include <execinfo.h>
#include <fcntl.h>
#include <signal.h>
#include <ucontext.h>
#include <unistd.h>

namespace quillon::platform {

namespace {

constexpr std::array kCrashSignals{SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT};
constexpr int kMostFrames = 64;
// Room for the handler on a stack of its own, so that a stack overflow still leaves a report.
constexpr std::size_t kAlternateStackBytes = 64 * 1024;
// A jump below this address went through a null pointer (a function pointer, or a virtual call on
// a null object): nothing is mapped there.
constexpr std::uintptr_t kNullPageEnd = 4096;

// Fixed at install and only read by the handler. A crash reads them while nothing writes them.
QByteArray g_reportPath;
QByteArray g_header;
std::array<struct sigaction, kCrashSignals.size()> g_previous{};
std::atomic<bool> g_handling{false};

void writeAll(int fd, const char* bytes, std::size_t size)
{
    while (size > 0) {
        const ssize_t written = ::write(fd, bytes, size);
        if (written <= 0)
            return;
        bytes += written;
        size -= std::size_t(written);
    }
}

void writeText(int fd, const char* text)
{
    writeAll(fd, text, std::strlen(text));
}

// The number in decimal, without the formatting functions a handler may not call.
void writeNumber(int fd, int number)
{
    char digits[16];
    int at = sizeof digits;
    unsigned value = number < 0 ? 0u : unsigned(number);
    do {
        digits[--at] = char('0' + value % 10);
        value /= 10;
    } while (value > 0 && at > 0);
    writeAll(fd, digits + at, sizeof digits - std::size_t(at));
}

void writeReport(int signalNumber)
{
    const int fd = ::open(g_reportPath.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC |
                                                        O_NOFOLLOW, 0600);
    if (fd < 0)
        return;
    writeText(fd, crash_report::kSignalLine);
    writeNumber(fd, signalNumber);
    writeText(fd, "\n");
    writeAll(fd, g_header.constData(), std::size_t(g_header.size()));
    writeText(fd, crash_report::kFramesLine);
    writeText(fd, "\n");
    void* frames[kMostFrames];
    const int count = ::backtrace(frames, kMostFrames);
    ::backtrace_symbols_fd(frames, count, fd);
    ::close(fd);
}

std::size_t indexOf(int signalNumber)
{
    for (std::size_t i = 0; i < kCrashSignals.size(); ++i) {
        if (kCrashSignals[i] == signalNumber)
            return i;
    }
    return 0;
}

// A call through a null pointer stops at an address with no unwinding information, where the
// unwinder gives up: the report would hold the handler's own frames alone. The call's return
// address is still on top of the stack, so the interrupted frame is made to be the caller's, as
// if the call had returned, and the stack is unwound from there.
void stepOutOfTheNullPage(void* context)
{
#if defined(__x86_64__)
    auto* registers = static_cast<ucontext_t*>(context)->uc_mcontext.gregs;
    if (std::uintptr_t(registers[REG_RIP]) >= kNullPageEnd)
        return;
    const auto* top = reinterpret_cast<const greg_t*>(registers[REG_RSP]);
    registers[REG_RIP] = *top;
    registers[REG_RSP] += greg_t(sizeof(greg_t));
#else
    (void)context;
#endif
}

void onCrash(int signalNumber, siginfo_t*, void* context)
{
    // One report: a second thread crashing meanwhile only ends the process.
    if (!g_handling.exchange(true)) {
        stepOutOfTheNullPage(context);
        writeReport(signalNumber);
    }
    ::sigaction(signalNumber, &g_previous[indexOf(signalNumber)], nullptr);
    ::raise(signalNumber);
}

bool installAlternateStack()
{
    static std::array<char, kAlternateStackBytes> stack;
    stack_t alternate{};
    alternate.ss_sp = stack.data();
    alternate.ss_size = stack.size();
    return ::sigaltstack(&alternate, nullptr) == 0;
}

} // namespace

bool installCrashSignalHandler(const QString& reportPath, const QByteArray& header)
{
    static bool installed = false;
    if (installed)
        return true;
    g_reportPath = QFile::encodeName(reportPath);
    g_header = header;
    // The first call loads the unwinder, which a handler could not do safely.
    void* warmUp[1];
    ::backtrace(warmUp, 1);
    const bool onItsOwnStack = installAlternateStack();
    struct sigaction action{};
    action.sa_sigaction = onCrash;
    action.sa_flags = SA_SIGINFO | SA_RESETHAND | (onItsOwnStack ? SA_ONSTACK : 0);
    sigemptyset(&action.sa_mask);
    for (std::size_t i = 0; i < kCrashSignals.size(); ++i) {
        if (::sigaction(kCrashSignals[i], &action, &g_previous[i]) != 0)
            return false;
    }
    installed = true;
    return true;
}

} // namespace quillon::platform
