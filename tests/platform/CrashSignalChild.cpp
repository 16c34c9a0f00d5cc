// A program that installs the crash signal handler as the application does and then meets a real
// fault, for the test that reads the report it leaves:
//   crash-signal-child REPORT MODE
// MODE: bad-access, bus-error, illegal-instruction, division-by-zero, abort, jump-to-null,
// stack-overflow, bad-access-in-a-thread, abort-after-own-handler (the program's own SIGABRT
// action, installed first, ends it with status 42).
// The faulting functions are exported under plain names (the program links with its symbols
// exported), so a report's stack names them.
#include "platform/linux/CrashSignalHandler.h"
#include "platform/linux/LeftCrashReports.h"

#include <QCoreApplication>
#include <QFile>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <thread>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <unistd.h>

using namespace quillon;

namespace {
QByteArray g_busFile;
// Never set: it only tells the compiler that the recursion could end.
volatile bool g_deepEnough = false;
} // namespace

extern "C" {

// A page that may not be touched, rather than a null pointer, so that the undefined-behaviour
// sanitizer does not end the program first.
__attribute__((noinline)) void quillon_fault_bad_access()
{
    void* page = ::mmap(nullptr, 4096, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    *static_cast<volatile int*>(page) = 1;
}

// A mapping of an empty file: its first page lies past the file's end.
__attribute__((noinline)) void quillon_fault_bus_error()
{
    const int fd = ::open(g_busFile.constData(), O_RDWR | O_CREAT | O_TRUNC, 0600);
    void* page = ::mmap(nullptr, 4096, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    *static_cast<volatile int*>(page) = 1;
}

// The instructions themselves, so that no sanitizer sees them coming.
__attribute__((noinline)) void quillon_fault_illegal_instruction()
{
#if defined(__x86_64__)
    asm volatile("ud2");
#else
    ::raise(SIGILL);
#endif
}

__attribute__((noinline)) void quillon_fault_division_by_zero()
{
#if defined(__x86_64__)
    asm volatile("mov $1, %%eax\n\txor %%edx, %%edx\n\txor %%ecx, %%ecx\n\tidiv %%ecx"
                 :
                 :
                 : "eax", "ecx", "edx");
#else
    ::raise(SIGFPE);
#endif
}

// Through a pointer, so that the call is not the function's last instruction: the return
// address stays inside it.
__attribute__((noinline)) void quillon_fault_abort()
{
    void (*volatile end)() = std::abort;
    end();
}

__attribute__((noinline)) void quillon_fault_jump_to_null()
{
    void (*volatile nowhere)() = nullptr;
    nowhere();
}

__attribute__((noinline)) int quillon_fault_stack_overflow(int depth)
{
    volatile char room[1024];
    room[0] = char(depth);
    if (g_deepEnough)
        return 0;
    return quillon_fault_stack_overflow(depth + 1) + room[0];
}

__attribute__((noinline)) void quillon_fault_thread_body()
{
    quillon_fault_bad_access();
}

__attribute__((noinline)) void quillon_fault_in_a_thread()
{
    std::thread(quillon_fault_thread_body).join();
}

} // extern "C"

namespace {

void endAsTheProgramWould(int)
{
    ::_exit(42);
}

void installOwnAbortAction()
{
    struct sigaction action
    {
    };
    action.sa_handler = endAsTheProgramWould;
    sigemptyset(&action.sa_mask);
    ::sigaction(SIGABRT, &action, nullptr);
}

} // namespace

int main(int argc, char* argv[])
{
    // The faults are meant: no core file is left behind.
    const rlimit noCore{0, 0};
    ::setrlimit(RLIMIT_CORE, &noCore);
    QCoreApplication application(argc, argv);
    if (argc != 3)
        return 2;
    const QString report = QString::fromLocal8Bit(argv[1]);
    const QByteArray mode = argv[2];
    g_busFile = QFile::encodeName(report) + ".mapped";
    if (mode == "abort-after-own-handler")
        installOwnAbortAction();
    if (!platform::installCrashSignalHandler(report, platform::reportHeader()))
        return 3;

    if (mode == "bad-access")
        quillon_fault_bad_access();
    else if (mode == "bus-error")
        quillon_fault_bus_error();
    else if (mode == "illegal-instruction")
        quillon_fault_illegal_instruction();
    else if (mode == "division-by-zero")
        quillon_fault_division_by_zero();
    else if (mode == "abort" || mode == "abort-after-own-handler")
        quillon_fault_abort();
    else if (mode == "jump-to-null")
        quillon_fault_jump_to_null();
    else if (mode == "stack-overflow")
        return quillon_fault_stack_overflow(0);
    else if (mode == "bad-access-in-a-thread")
        quillon_fault_in_a_thread();
    else
        return 2;
    return 0;
}
