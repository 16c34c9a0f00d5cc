#pragma once
// Session events on demand: tests and diagnostics announce an unlock, a wake or an active
// session, and observers hear of it on the main executor, as on the desktop.

#include "platform/SessionEvents.h"

#include <mutex>
#include <vector>

namespace quillon::platform::sim {

class SimSessionEvents : public SessionEvents
{
public:
    void announce(Event event);
    std::size_t observerCount() const;
    void setScreenLocked(bool locked);

    int addObserver(Observer observer) override;
    void removeObserver(int token) override;
    void readScreenLocked(LockAnswer done) override;

private:
    mutable std::mutex m_lock; // guards the members below
    bool m_screenLocked = false;
    std::vector<std::pair<int, Observer>> m_observers;
    int m_nextToken = 1;
};

} // namespace quillon::platform::sim
