/*
 * Keeps a locked-screen flag and a list of observers under one mutex, and hands both events and
 * lock answers to the main executor instead of calling back directly.
 */
#include "platform/sim/SimSessionEvents.h"

#include "core/Executor.h"

namespace quillon::platform::sim {

void SimSessionEvents::announce(Event event)
{
    // Observers are copied out so that the lock is free while posting; one removed after this copy
    // still hears the event.
    std::vector<Observer> observers;
    {
        std::lock_guard lock(m_lock);
        for (const auto& entry : m_observers)
            observers.push_back(entry.second);
    }
    for (auto& observer : observers)
        mainExecutor().post([observer, event] { observer(event); });
}

void SimSessionEvents::setScreenLocked(bool locked)
{
    std::lock_guard lock(m_lock);
    m_screenLocked = locked;
}

void SimSessionEvents::readScreenLocked(LockAnswer done)
{
    std::lock_guard lock(m_lock);
    // The flag is captured now, so a later setScreenLocked doesn't change this answer.
    mainExecutor().post([done = std::move(done), locked = m_screenLocked] { done(locked); });
}

std::size_t SimSessionEvents::observerCount() const
{
    std::lock_guard lock(m_lock);
    return m_observers.size();
}

int SimSessionEvents::addObserver(Observer observer)
{
    std::lock_guard lock(m_lock);
    const int token = m_nextToken++;
    m_observers.emplace_back(token, std::move(observer));
    return token;
}

void SimSessionEvents::removeObserver(int token)
{
    std::lock_guard lock(m_lock);
    std::erase_if(m_observers, [token](const auto& entry) { return entry.first == token; });
}

} // namespace quillon::platform::sim
