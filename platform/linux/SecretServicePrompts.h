#pragma once
// The Secret Service's prompts (an unlock, a confirmation), waited for without an event loop on
// the waiting thread: a prompt's Completed signal is heard on a thread of its own, and the caller
// blocks on the answer with a time limit. The caller is never the main thread of the
// application (keychain calls that may prompt run on queues of their own), so a prompt that the
// user leaves open holds up nothing else; none of the caller's other work runs meanwhile.
//
// Threading: any thread. The listening thread is started at the first prompt and ends with the
// last holder of the object. m_lock guards m_listener, m_waits and m_ended.

#include "core/Executor.h"

#include <QString>

#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace quillon {
class EventLoopQueue;
}

namespace quillon::platform {

class SecretServicePrompts
{
public:
    enum class Answer {
        completed,
        dismissed,  // by the user
        notStarted, // `show` failed
        givenUp,    // no answer within the limit, or the prompts ended
    };

    SecretServicePrompts();
    ~SecretServicePrompts();
    SecretServicePrompts(const SecretServicePrompts&) = delete;
    SecretServicePrompts& operator=(const SecretServicePrompts&) = delete;

    // Listens for the prompt at `path`, then calls `show` (which asks the service to show it;
    // false when that failed) and waits at most `limit` for the answer.
    Answer await(const QString& path, const std::function<bool()>& show, Seconds limit);

    // From now on no prompt is waited for: the waits under way end at once, and later ones
    // before they start, with givenUp (the caller then dismisses its prompt).
    void end();

    struct Wait;

private:
    EventLoopQueue& listener();

    std::mutex m_lock;
    std::unique_ptr<EventLoopQueue> m_listener;
    std::vector<std::shared_ptr<Wait>> m_waits;
    bool m_ended = false;
};

} // namespace quillon::platform
