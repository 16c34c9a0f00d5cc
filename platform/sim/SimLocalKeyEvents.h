#pragma once
// The program's own windows as a test scripts them: it posts key events into the focused window
// and makes that window lose the focus.

#include "platform/LocalKeyEvents.h"

#include <map>

namespace quillon::platform::sim {

class SimLocalKeyEvents : public LocalKeyEvents
{
public:
    // Hands the event to the monitors in the order they were added, until one swallows it;
    // gives whether one did.
    bool post(const KeyEvent& event);
    void resignKeyWindow();
    std::size_t monitorCount() const { return m_monitors.size(); }

    int addMonitor(Monitor monitor) override;
    int addResignObserver(ResignObserver observer) override;
    void remove(int token) override;

private:
    std::map<int, Monitor> m_monitors;
    std::map<int, ResignObserver> m_observers;
    int m_nextToken = 1;
};

} // namespace quillon::platform::sim
