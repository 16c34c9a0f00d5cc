// The hedged direct polish: the first model alone for a moment, then the fallback model beside
// it; the first result wins and the call fails only after three outcomes without one.

#include "services/L.h"
#include "text/DirectPolish.h"
#include "text/PolishFailure.h"

#include <deque>
#include <mutex>
#include <vector>

// Tasks are made into named variables before they are awaited: g++ 12 destroys the temporaries
// of a co_await expression twice.

namespace quillon::TranscriptPolisher {

namespace {

// What one child of the group gave: a result, a failure, or nothing (the timer).
struct Outcome
{
    std::optional<Result> result;
    std::exception_ptr error;
};

// Children that run at once and report their outcomes in the order they finish. The owner takes
// the outcomes one at a time, so its own bookkeeping needs no lock.
class HedgeGroup : public std::enable_shared_from_this<HedgeGroup>
{
public:
    explicit HedgeGroup(CancelToken caller)
        : m_caller(std::move(caller))
    {
    }

    void addRequest(Task<Result> request)
    {
        const CancelToken token = m_caller.child();
        {
            std::lock_guard guard(m_lock);
            ++m_running;
            m_tokens.push_back(token);
        }
        spawn(pool(), runChild(shared_from_this(), std::move(request)), token);
    }

    void addTimer(double seconds)
    {
        auto timer = std::make_shared<PendingTimer>();
        {
            std::lock_guard guard(m_lock);
            ++m_running;
            m_timers.push_back(timer);
        }
        const TimerHandle handle = pool().postAfter(
            Seconds(seconds), [self = shared_from_this(), timer] { self->timerFired(timer); });
        std::lock_guard guard(m_lock);
        timer->handle = handle;
    }

    // Stops every child still running; a cancelled timer ends at once.
    void cancelAll()
    {
        std::unique_lock guard(m_lock);
        for (const CancelToken& token : m_tokens)
            token.cancel();
        for (const auto& timer : m_timers) {
            if (timer->done)
                continue;
            timer->handle.cancel();
            timer->done = true;
            --m_running;
        }
        wakeIfEnded(guard);
    }

    struct Waiter
    {
        std::coroutine_handle<> handle;
        Executor* executor = nullptr;
        explicit operator bool() const { return bool(handle); }
        void resume() const
        {
            auto resumed = handle;
            executor->post([resumed] { resumed.resume(); });
        }
    };

    // The next outcome; nothing when no child is left to give one.
    struct NextAwaiter
    {
        HedgeGroup& group;
        bool await_ready() const noexcept { return false; }
        bool await_suspend(std::coroutine_handle<> handle)
        {
            std::lock_guard guard(group.m_lock);
            if (!group.m_ready.empty() || group.m_running == 0)
                return false;
            group.m_nextWaiter = {handle, &Executor::current()};
            return true;
        }
        Outcome await_resume()
        {
            std::lock_guard guard(group.m_lock);
            if (group.m_ready.empty())
                return {};
            Outcome outcome = std::move(group.m_ready.front());
            group.m_ready.pop_front();
            return outcome;
        }
    };
    NextAwaiter next() { return NextAwaiter{*this}; }

    // Resumes once every child has ended.
    struct EndedAwaiter
    {
        HedgeGroup& group;
        bool await_ready() const noexcept { return false; }
        bool await_suspend(std::coroutine_handle<> handle)
        {
            std::lock_guard guard(group.m_lock);
            if (group.m_running == 0)
                return false;
            group.m_endWaiter = {handle, &Executor::current()};
            return true;
        }
        void await_resume() const noexcept {}
    };
    EndedAwaiter ended() { return EndedAwaiter{*this}; }

private:
    struct PendingTimer
    {
        TimerHandle handle;
        bool done = false;
    };

    static Task<void> runChild(std::shared_ptr<HedgeGroup> group, Task<Result> request)
    {
        Outcome outcome;
        try {
            outcome.result.emplace(co_await request);
        } catch (...) {
            outcome.error = std::current_exception();
        }
        group->childEnded(std::move(outcome));
    }

    void timerFired(const std::shared_ptr<PendingTimer>& timer)
    {
        std::unique_lock guard(m_lock);
        if (timer->done)
            return;
        timer->done = true;
        --m_running;
        deliver(Outcome{}, guard);
    }

    void childEnded(Outcome outcome)
    {
        std::unique_lock guard(m_lock);
        --m_running;
        deliver(std::move(outcome), guard);
    }

    void deliver(Outcome outcome, std::unique_lock<std::mutex>& guard)
    {
        m_ready.push_back(std::move(outcome));
        const Waiter waiter = std::exchange(m_nextWaiter, {});
        const Waiter endWaiter = m_running == 0 ? std::exchange(m_endWaiter, {}) : Waiter{};
        guard.unlock();
        if (waiter)
            waiter.resume();
        if (endWaiter)
            endWaiter.resume();
    }

    void wakeIfEnded(std::unique_lock<std::mutex>& guard)
    {
        const Waiter endWaiter = m_running == 0 ? std::exchange(m_endWaiter, {}) : Waiter{};
        guard.unlock();
        if (endWaiter)
            endWaiter.resume();
    }

    const CancelToken m_caller;
    std::mutex m_lock;
    int m_running = 0;
    std::deque<Outcome> m_ready;
    std::vector<CancelToken> m_tokens;
    std::vector<std::shared_ptr<PendingTimer>> m_timers;
    Waiter m_nextWaiter;
    Waiter m_endWaiter;
};

} // namespace

Task<Result> hedgedPolish(QString model, ModelRequest request)
{
    if (model == QLatin1String(kFallbackModel)) {
        Task<Result> alone = request(model);
        co_return co_await alone;
    }

    const CancelToken caller = co_await currentCancelToken();
    auto group = std::make_shared<HedgeGroup>(caller);
    group->addRequest(request(model));
    group->addTimer(kFallbackDelay);
    std::exception_ptr remembered;
    bool fallbackStarted = false;
    bool secondMiss = false;
    while (true) {
        Outcome outcome = co_await group->next();
        if (outcome.result) {
            group->cancelAll();
            co_await group->ended();
            co_return std::move(*outcome.result);
        }
        if (outcome.error)
            remembered = outcome.error;
        if (!fallbackStarted) {
            group->addRequest(request(QString::fromLatin1(kFallbackModel)));
            fallbackStarted = true;
        } else if (!secondMiss) {
            secondMiss = true;
        } else {
            group->cancelAll();
            co_await group->ended();
            if (remembered)
                std::rethrow_exception(remembered);
            throw Failure::badOutput(L(QStringLiteral("polish.noResult")));
        }
    }
}

} // namespace quillon::TranscriptPolisher
