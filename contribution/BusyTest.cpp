/*
 * Keeps one replaceable test function and answers the busy question by running it on the main
 * executor under a deadline, then returning to the executor the caller was on.
 */
#include "contribution/BusyTest.h"

#include "contribution/ContributeEnvironment.h"
#include "core/Deadline.h"

#include <mutex>

namespace quillon::Contribute {

namespace {

struct Installed
{
    // Guards test.
    std::mutex lock;
    std::function<bool()> test;
};

Installed& installed()
{
    static Installed shared;
    return shared;
}

Task<bool> askOnMain()
{
    co_await on(mainExecutor());
    std::function<bool()> test;
    {
        std::lock_guard guard(installed().lock);
        // Copied out so that the mutex is free while the test runs; a test that calls
        // installBusyTest would otherwise lock it twice.
        test = installed().test;
    }
    co_return test ? test() : false;
}

} // namespace

void installBusyTest(std::function<bool()> isBusy)
{
    std::lock_guard guard(installed().lock);
    installed().test = std::move(isBusy);
}

Task<bool> dictationBusy()
{
    if (const ContributeEnvironment* environment = ContributeEnvironment::installed();
        environment && environment->busy)
        co_return environment->busy();
    Executor& caller = Executor::current();
    const std::optional<bool> answer = co_await withDeadline(kBusyAnswerSeconds, askOnMain());
    co_await on(caller);
    co_return answer.value_or(true);
}

} // namespace quillon::Contribute
