#include "core/ProcessExit.h"

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <mutex>
#include <utility>
#include <vector>

#include <unistd.h>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace quillon {

namespace {

std::mutex g_exitLock;
// Guarded by g_exitLock; emptied as it runs, so each piece runs once. Never destroyed: it is
// read from an exit handler.
auto* g_exitWork = new std::vector<std::function<void()>>;

void runExitWork()
{
    while (true) {
        std::function<void()> work;
        {
            std::lock_guard guard(g_exitLock);
            if (g_exitWork->empty())
                return;
            work = std::move(g_exitWork->back());
            g_exitWork->pop_back();
        }
        work();
    }
}

// The rescues in place, oldest first; guarded by g_exitLock. Never destroyed: an exit handler
// reads it.
auto* g_rescues = new std::vector<std::pair<const UnplannedExitRescue*, std::function<void()>>>;

// An unplanned end says so with status 1, as the toolkit's and Xlib's ends do.
constexpr int kUnplannedExitStatus = 1;

void rescueThenExit()
{
    std::vector<std::function<void()>> rescues;
    {
        std::lock_guard guard(g_exitLock);
        for (auto& [owner, rescue] : *g_rescues)
            rescues.push_back(std::exchange(rescue, nullptr));
        g_rescues->clear();
    }
    if (rescues.empty())
        return; // a planned end: the usual teardown
    for (auto rescue = rescues.rbegin(); rescue != rescues.rend(); ++rescue)
        if (*rescue)
            (*rescue)();
    exitWithoutStaticTeardown(kUnplannedExitStatus);
}

// std::exit destroys the exiting thread's thread-local objects before it runs any exit handler
// or destroys any static object (those made late, a facility first used during the recording,
// go first and would race the threads still running): this one's end is the rescue's moment.
// The program's own end (_exit, after its orderly teardown) never destroys it.
struct ExitTripwire
{
    ~ExitTripwire() { rescueThenExit(); }
};

} // namespace

UnplannedExitRescue::UnplannedExitRescue(std::function<void()> rescue)
{
    static thread_local ExitTripwire tripwire;
    (void)tripwire;
    std::lock_guard guard(g_exitLock);
    g_rescues->emplace_back(this, std::move(rescue));
}

UnplannedExitRescue::~UnplannedExitRescue()
{
    std::lock_guard guard(g_exitLock);
    std::erase_if(*g_rescues, [this](const auto& entry) { return entry.first == this; });
}

void atProcessExit(std::function<void()> work)
{
    static const bool registered = std::atexit(runExitWork) == 0;
    (void)registered;
    std::lock_guard guard(g_exitLock);
    g_exitWork->push_back(std::move(work));
}

void keepToProcessEnd(std::shared_ptr<void> owned)
{
    static std::mutex lock;
    static auto* kept = new std::vector<std::shared_ptr<void>>; // never released
    std::lock_guard guard(lock);
    kept->push_back(std::move(owned));
}

void exitWithoutStaticTeardown(int status)
{
    runExitWork();
    std::cout.flush();
    std::cerr.flush();
    std::fflush(nullptr);
#if defined(__SANITIZE_ADDRESS__)
    __lsan_do_leak_check();
#endif
    _exit(status);
}

} // namespace quillon
