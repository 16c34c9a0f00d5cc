// A program that uses the Linux crash and hang reports as the application does, for the test
// that crashes and hangs it for real:
//   crash          subscribes, then makes a bad memory access
//   jump-to-null   subscribes, then calls a function at address 0
//   hang SECONDS   subscribes, then blocks its main thread that long inside its event loop
//   deliver        subscribes and prints each delivered report as the event the crash reporter
//                  makes of it: the type, a tab and the payload, one line each
#include "platform/linux/LinuxCrashReports.h"
#include "services/CrashReporter.h"

#include <QCoreApplication>
#include <QTimer>

#include <chrono>
#include <cstdio>
#include <mutex>
#include <thread>

#include <sys/mman.h>

using namespace quillon;

namespace {

// A page that may not be touched, rather than a null pointer, so that the undefined-behaviour
// sanitizer does not end the program first and the crash handler meets a real SIGSEGV.
void crash()
{
    void* page = mmap(nullptr, 4096, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    volatile int* forbidden = static_cast<volatile int*>(page);
    *forbidden = 1;
}

// A call through a null function pointer: the crash is at address 0, where no unwinding
// information is.
void jumpToNull()
{
    void (*volatile nowhere)() = nullptr;
    nowhere();
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication application(argc, argv);
    const QStringList arguments = application.arguments();
    const QString mode = arguments.value(1);
    platform::LinuxCrashReports reports;
    std::mutex printing;
    reports.subscribe([&printing](const std::vector<platform::DiagnosticPayload>& payloads) {
        for (const platform::DiagnosticPayload& payload : payloads) {
            if (const std::optional<CrashReporter::Event> event = CrashReporter::eventFor(payload)) {
                std::lock_guard guard(printing);
                std::printf("%s\t%s\n", qPrintable(event->type), event->payload.toUtf8().constData());
                std::fflush(stdout);
            }
        }
    });
    if (mode == u"crash") {
        crash();
        return 0;
    }
    if (mode == u"jump-to-null") {
        jumpToNull();
        return 0;
    }
    if (mode == u"hang") {
        const auto seconds = std::chrono::seconds(arguments.value(2).toInt());
        QTimer::singleShot(0, &application, [&application, seconds] {
            std::this_thread::sleep_for(seconds);
            application.quit();
        });
        return application.exec();
    }
    // "deliver": the reports are delivered before the source is destroyed.
    return mode == u"deliver" ? 0 : 2;
}
