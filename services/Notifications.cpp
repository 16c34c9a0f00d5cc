/*
 * Keeps observers by name under rising tokens and calls those of a posted name one after another,
 * in the order they were added. Observers run on copies with the lock released, so they may
 * observe, remove or post themselves. A NotificationObservation ties one token to its own lifetime
 * and holds a plain pointer, so the centre must outlive it.
 */
#include "services/Notifications.h"

#include <utility>
#include <vector>

namespace quillon {

int NotificationCenter::observe(const QString& name, Observer observer)
{
    std::lock_guard guard(m_lock);
    // Tokens start at 1, which leaves 0 for an observation that holds nothing.
    const int token = m_nextToken++;
    m_entries.emplace(token, Entry{name, std::move(observer)});
    return token;
}

void NotificationCenter::remove(int token)
{
    std::lock_guard guard(m_lock);
    m_entries.erase(token);
}

void NotificationCenter::post(const QString& name)
{
    // An observer added while this post runs is not in the copy and first hears the next one.
    std::vector<std::pair<int, Observer>> observers;
    {
        std::lock_guard guard(m_lock);
        for (const auto& [token, entry] : m_entries) {
            if (entry.name == name)
                observers.emplace_back(token, entry.observer);
        }
    }
    for (const auto& [token, observer] : observers) {
        bool stillObserving = false;
        {
            std::lock_guard guard(m_lock);
            stillObserving = m_entries.contains(token);
        }
        // An earlier observer may have removed a later one.
        if (stillObserving)
            observer();
    }
}

NotificationCenter& notifications()
{
    static NotificationCenter center;
    return center;
}

NotificationObservation::NotificationObservation(NotificationCenter& center, const QString& name,
                                                 NotificationCenter::Observer observer)
    : m_center(&center)
    , m_token(center.observe(name, std::move(observer)))
{
}

// The source is left without a centre, so its destructor removes nothing.
NotificationObservation::NotificationObservation(NotificationObservation&& other) noexcept
    : m_center(std::exchange(other.m_center, nullptr))
    , m_token(std::exchange(other.m_token, 0))
{
}

NotificationObservation&
NotificationObservation::operator=(NotificationObservation&& other) noexcept
{
    if (this != &other) {
        // Without this the observer held so far would stay registered with no owner to remove it.
        reset();
        m_center = std::exchange(other.m_center, nullptr);
        m_token = std::exchange(other.m_token, 0);
    }
    return *this;
}

void NotificationObservation::reset()
{
    if (m_center)
        m_center->remove(m_token);
    m_center = nullptr;
    m_token = 0;
}

} // namespace quillon
