#pragma once
// Cooperative cancellation: whoever holds a copy can ask; the work checks when it can stop, or
// subscribes to be told at once (a sleeping timer, a waiting group).
//
// Threading: every member may be called from any thread. Callbacks run on the thread that calls
// cancel(), after the token is marked cancelled and outside any lock, so a callback may cancel
// other tokens or drop its own subscription; keep them short and hand real work to an executor.

#include <atomic>
#include <cstdint>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <utility>

namespace quillon {

// Thrown by work that gives up because it was cancelled, so that its awaiter can tell a stop
// from a failure.
struct Cancelled : std::exception
{
    const char* what() const noexcept override { return "cancelled"; }
};

class CancelToken
{
    struct State;

public:
    // Keeps one callback registered; dropping it unregisters the callback.
    class Subscription
    {
    public:
        Subscription() = default;
        Subscription(Subscription&& other) noexcept
            : m_state(std::move(other.m_state))
            , m_id(std::exchange(other.m_id, 0))
        {
        }
        Subscription& operator=(Subscription&& other) noexcept
        {
            if (this != &other) {
                reset();
                m_state = std::move(other.m_state);
                m_id = std::exchange(other.m_id, 0);
            }
            return *this;
        }
        Subscription(const Subscription&) = delete;
        Subscription& operator=(const Subscription&) = delete;
        ~Subscription() { reset(); }

        void reset();

    private:
        friend class CancelToken;
        Subscription(std::weak_ptr<State> state, std::uint64_t id)
            : m_state(std::move(state))
            , m_id(id)
        {
        }
        std::weak_ptr<State> m_state;
        std::uint64_t m_id = 0;
    };

    CancelToken()
        : m_state(std::make_shared<State>())
    {
    }

    void cancel() const;
    bool isCancelled() const { return m_state->cancelled.load(); }
    void throwIfCancelled() const
    {
        if (isCancelled())
            throw Cancelled();
    }

    // Runs `callback` once when the token is cancelled, or at once (on this thread) when it
    // already is. The callback stays registered while the subscription lives.
    [[nodiscard]] Subscription onCancel(std::function<void()> callback) const;

    // A token cancelled with this one that can also be cancelled on its own, for work that the
    // holder may stop without stopping the rest.
    CancelToken child() const;

private:
    explicit CancelToken(std::shared_ptr<State> state)
        : m_state(std::move(state))
    {
    }

    struct State
    {
        std::atomic<bool> cancelled{false};
        std::mutex lock;
        // Guarded by `lock`.
        std::map<std::uint64_t, std::function<void()>> callbacks;
        std::uint64_t nextId = 1;
        // Keeps a child registered with its parent for as long as the child lives.
        Subscription parentLink;
    };

    std::shared_ptr<State> m_state;
};

inline void CancelToken::Subscription::reset()
{
    if (auto state = m_state.lock()) {
        std::lock_guard guard(state->lock);
        state->callbacks.erase(m_id);
    }
    m_state.reset();
    m_id = 0;
}

inline void CancelToken::cancel() const
{
    std::map<std::uint64_t, std::function<void()>> callbacks;
    {
        std::lock_guard guard(m_state->lock);
        if (m_state->cancelled.exchange(true))
            return;
        callbacks.swap(m_state->callbacks);
    }
    for (auto& [id, callback] : callbacks)
        callback();
}

inline CancelToken::Subscription CancelToken::onCancel(std::function<void()> callback) const
{
    {
        std::lock_guard guard(m_state->lock);
        if (!m_state->cancelled.load()) {
            const std::uint64_t id = m_state->nextId++;
            m_state->callbacks.emplace(id, std::move(callback));
            return Subscription(m_state, id);
        }
    }
    callback();
    return {};
}

inline CancelToken CancelToken::child() const
{
    CancelToken token;
    std::weak_ptr<State> childState = token.m_state;
    token.m_state->parentLink = onCancel([childState] {
        if (auto state = childState.lock())
            CancelToken(std::move(state)).cancel();
    });
    return token;
}

} // namespace quillon
