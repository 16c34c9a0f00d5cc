/*
 * Keeps key monitors and resign observers in two maps and calls them in ascending token order,
 * which is the order they were added.
 */
#include "platform/sim/SimLocalKeyEvents.h"

namespace quillon::platform::sim {

bool SimLocalKeyEvents::post(const KeyEvent& event)
{
    // A copy: a monitor may remove itself, or another, while it handles the event.
    const auto monitors = m_monitors;
    for (const auto& [token, monitor] : monitors) {
        // A monitor removed earlier in this pass is skipped; one added during it waits for the
        // next event.
        if (m_monitors.contains(token) && monitor(event))
            return true;
    }
    return false;
}

void SimLocalKeyEvents::resignKeyWindow()
{
    const auto observers = m_observers;
    for (const auto& [token, observer] : observers) {
        if (m_observers.contains(token))
            observer();
    }
}

int SimLocalKeyEvents::addMonitor(Monitor monitor)
{
    const int token = m_nextToken++;
    m_monitors.emplace(token, std::move(monitor));
    return token;
}

int SimLocalKeyEvents::addResignObserver(ResignObserver observer)
{
    const int token = m_nextToken++;
    m_observers.emplace(token, std::move(observer));
    return token;
}

void SimLocalKeyEvents::remove(int token)
{
    // Both maps draw their tokens from one counter, so a token matches an entry in at most one of
    // them.
    m_monitors.erase(token);
    m_observers.erase(token);
}

} // namespace quillon::platform::sim
