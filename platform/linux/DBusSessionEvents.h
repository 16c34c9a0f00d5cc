#pragma once
// Session events on Linux, from D-Bus: the screen saver going active or inactive (unlock), logind's
// PrepareForSleep(false) (wake) and our logind session becoming active again. Connected on the
// first observer, on the main thread. The screen counts as locked while logind's LockedHint of
// our session or a screen saver's GetActive says so.

#include "platform/SessionEvents.h"

#include <memory>
#include <mutex>
#include <vector>

namespace quillon::platform {

class DBusSessionReceiver;

class DBusSessionEvents : public SessionEvents
{
public:
    DBusSessionEvents();
    ~DBusSessionEvents() override;

    int addObserver(Observer observer) override;
    void removeObserver(int token) override;
    void readScreenLocked(LockAnswer done) override;

private:
    friend class DBusSessionReceiver;
    void announce(Event event);

    std::mutex m_lock;
    std::vector<std::pair<int, Observer>> m_observers;
    int m_nextToken = 1;
    std::unique_ptr<DBusSessionReceiver> m_receiver;
};

} // namespace quillon::platform
