#pragma once
// The local key events of the program's Qt windows: an event filter on the application, put in
// place only while a monitor is installed, that takes each key event where it reaches a window
// (before the window hands it on to its focused widget) and translates its native key code, an
// XKB code on both X11 and Wayland, to the canonical one. Flags are those of the modifier keys
// pressed since the filter went in, plus the modifiers the window reports for a key held before.

#include "platform/LocalKeyEvents.h"

#include <QMetaObject>

#include <map>
#include <memory>
#include <optional>
#include <set>

class QEvent;
class QKeyEvent;
class QObject;
class QWindow;

namespace quillon::platform {

class QtLocalKeyEvents : public LocalKeyEvents
{
public:
    QtLocalKeyEvents();
    ~QtLocalKeyEvents() override;

    int addMonitor(Monitor monitor) override;
    int addResignObserver(ResignObserver observer) override;
    void remove(int token) override;

private:
    class Filter;

    bool filter(QObject* receiver, QEvent* event);
    std::optional<KeyEvent> translate(const QKeyEvent& key);
    std::uint64_t heldFlags() const;
    void focusChanged(QWindow* focus);
    void updateFilter();
    void updateFocusWatch();

    std::map<int, Monitor> m_monitors;
    std::map<int, ResignObserver> m_observers;
    int m_nextToken = 1;
    std::unique_ptr<Filter> m_filter;
    bool m_filtering = false;
    // The modifier keys seen down since the filter went in.
    std::set<std::uint16_t> m_heldModifiers;
    QMetaObject::Connection m_focusWatch;
    bool m_hadFocus = false;
};

} // namespace quillon::platform
