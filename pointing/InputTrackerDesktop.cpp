// The tracker's view of the real desktop: the monitors over the desktop's pointer and key
// events (with the click count the desktop does not give), the pointer and the button state,
// windows, accessibility and the pointer settings.

#include "pointing/InputTracker.h"

#include "accessibility/AX.h"
#include "accessibility/ElementFacts.h"
#include "accessibility/WebAXSession.h"
#include "core/Clock.h"
#include "input/MouseTalkKey.h"
#include "platform/Displays.h"
#include "platform/InputEvents.h"
#include "platform/Workspace.h"
#include "pointing/PointerColor.h"
#include "pointing/PointerHoldKey.h"

#include <QGuiApplication>
#include <QWindow>

#include <cmath>

namespace quillon {

namespace {

// Presses of one button in quick succession at about one place count up, as the desktop's own
// double and triple clicks do.
class ClickCounter
{
public:
    static constexpr double kInterval = 0.5;
    static constexpr double kSlop = 4;

    int press(int button, QPointF p, double time)
    {
        const bool continues = m_count > 0 && button == m_button && time - m_time <= kInterval &&
                               std::hypot(p.x() - m_point.x(), p.y() - m_point.y()) <= kSlop;
        m_count = continues ? m_count + 1 : 1;
        m_button = button;
        m_point = p;
        m_time = time;
        return m_count;
    }

private:
    int m_count = 0;
    int m_button = -1;
    QPointF m_point;
    double m_time = 0;
};

enum class OwnWindow { none, normal, panel };

// Whether the toolkit window of this program under the point is a normal one (settings, main
// window) rather than the pill, a panel or a menu; the click-through overlays are looked through.
bool normalWindowAt(QPointF p)
{
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return false;
    for (QWindow* window : QGuiApplication::topLevelWindows()) {
        if (!window->isVisible() || !window->geometry().contains(p.toPoint()))
            continue;
        const Qt::WindowFlags flags = window->flags();
        if (flags.testFlag(Qt::WindowTransparentForInput))
            continue;
        const Qt::WindowType type = window->type();
        return (type == Qt::Window || type == Qt::Dialog) &&
               !flags.testFlag(Qt::WindowStaysOnTopHint);
    }
    return false;
}

// Which of this program's windows takes the event, as the desktop tells: a normal window counts
// like any application's; the pill, panels, menus and the tray icon (which the toolkit places in
// the tray, not on the screen) are not recorded.
OwnWindow ownWindowOf(const platform::PointerEvent& event)
{
    if (event.over != platform::PointerEvent::Over::thisProcess)
        return OwnWindow::none;
    return normalWindowAt(event.position) ? OwnWindow::normal : OwnWindow::panel;
}

struct MonitorState
{
    ClickCounter clicks;
    bool leftDown = false;
};

std::shared_ptr<MonitorState> monitorState()
{
    static const auto state = std::make_shared<MonitorState>();
    return state;
}

std::optional<MonitoredEvent> translate(const platform::PointerEvent& event, MonitorState& state)
{
    using PointerType = platform::PointerEvent::Type;
    MonitoredEvent out;
    out.location = event.position;
    out.modifierFlags = event.flags;
    out.button = event.button;
    switch (event.type) {
    case PointerType::buttonDown:
        out.clickCount = state.clicks.press(event.button, event.position, event.time);
        if (event.button == mousebutton::kLeft) {
            state.leftDown = true;
            out.type = MonitoredEvent::Type::leftMouseDown;
        } else if (event.button == mousebutton::kRight) {
            out.type = MonitoredEvent::Type::rightMouseDown;
        } else {
            out.type = MonitoredEvent::Type::otherMouseDown;
        }
        return out;
    case PointerType::buttonUp:
        if (event.button != mousebutton::kLeft)
            return std::nullopt;
        state.leftDown = false;
        out.type = MonitoredEvent::Type::leftMouseUp;
        return out;
    case PointerType::dragged:
        if (event.button != mousebutton::kLeft)
            return std::nullopt;
        out.type = MonitoredEvent::Type::leftMouseDragged;
        return out;
    case PointerType::scrolled:
        out.type = MonitoredEvent::Type::scrollWheel;
        return out;
    case PointerType::moved:
        return std::nullopt;
    }
    return std::nullopt;
}

std::vector<int> installDesktopMonitors(PointerMode mode,
                                        std::function<void(const MonitoredEvent&)> handler)
{
    platform::InputEvents& events = platform::inputEvents();
    std::vector<int> tokens;
    // A new recording counts its clicks afresh.
    const std::shared_ptr<MonitorState> state = monitorState();
    *state = MonitorState{};
    tokens.push_back(events.addPointerMonitor([state, handler](const platform::PointerEvent& e) {
        std::optional<MonitoredEvent> event = translate(e, *state);
        if (!event)
            return;
        const OwnWindow own = ownWindowOf(e);
        if (own == OwnWindow::panel)
            return;
        event->inOwnWindow =
            own == OwnWindow::normal && event->type == MonitoredEvent::Type::leftMouseDown;
        handler(*event);
    }));
    if (mode == PointerMode::hold) {
        tokens.push_back(events.addKeyMonitor([handler](const platform::KeyEvent& e) {
            // The program's own paste and Delete keystrokes neither start nor spoil the user's
            // hold of the pointer key.
            if (e.origin == platform::KeyEvent::Origin::thisProcess)
                return;
            MonitoredEvent event;
            if (e.type == platform::KeyEvent::Type::keyDown)
                event.type = MonitoredEvent::Type::keyDown;
            else if (e.type == platform::KeyEvent::Type::flagsChanged)
                event.type = MonitoredEvent::Type::flagsChanged;
            else
                return;
            event.keyCode = e.keyCode;
            event.modifierFlags = e.flags;
            handler(event);
        }));
    }
    return tokens;
}

} // namespace

InputTracker::InputTracker(Desktop desktop)
    : m_desktop(std::move(desktop))
{
}

InputTracker::Desktop InputTracker::Desktop::real()
{
    Desktop d;
    d.now = [] { return currentClock().hostTime(); };
    d.pointer = [] { return platform::displays().pointerLocation(); };
    d.leftButtonDown = [] { return monitorState()->leftDown; };
    d.trusted = [] { return AX::isProcessTrusted(); };
    d.windows = [] { return Windows::list(); };
    d.bundleOf = [](qint64 pid) -> std::optional<QString> {
        for (const platform::RunningApplication& app :
             platform::workspace().runningApplications()) {
            if (app.pid == pid && !app.bundleId.isEmpty())
                return app.bundleId;
        }
        return std::nullopt;
    };
    d.prepareWebAccess = [](qint64 pid) { WebAXSession::shared().prepare(pid, false); };
    d.isSettling = [](qint64 pid) { return WebAXSession::shared().isSettling(pid); };
    d.selectedText = [](QPointF p) { return AX::selectedText(p); };
    d.elementLabel = [](QPointF p, double radius) { return AX::elementLabel(p, radius); };
    d.isMouseTalkButton = [](int button) { return input::MouseTalkKey::isTalkButton(button); };
    d.talkKeyBit = []() -> std::uint64_t {
        const TalkShortcut talk = TalkShortcut::current();
        if (talk.keyCode || !talk.side)
            return 0;
        const auto side = TalkShortcut::sideKey(*talk.side);
        return side ? side->bit : 0;
    };
    d.pointerMode = [] { return PointerMode::current(); };
    d.makeHoldDetector = [] {
        const TalkShortcut talk = TalkShortcut::current();
        return std::make_unique<HoldKeyDetector>(PointerHoldKey::current(talk), talk, [] {
            return platform::inputEvents().physicalModifierFlags();
        });
    };
    d.pointerEffect = [] { return pointerEffectEnabled(); };
    d.sensitivity = [] { return PointingTracker::savedSensitivity(); };
    d.installMonitors = installDesktopMonitors;
    d.removeMonitors = [](const std::vector<int>& tokens) {
        for (const int token : tokens)
            platform::inputEvents().removeMonitor(token);
    };
    return d;
}

} // namespace quillon
