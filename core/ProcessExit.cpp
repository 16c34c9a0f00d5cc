#include "core/ProcessExit.h"

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <mutex>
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

} // namespace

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
