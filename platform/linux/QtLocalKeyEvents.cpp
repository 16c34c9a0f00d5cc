#include "platform/linux/QtLocalKeyEvents.h"

#include "core/Clock.h"
#include "platform/linux/X11KeyCodes.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QWindow>

namespace quillon::platform {

namespace {

// XF86XK_Fn, the evdev key KEY_FN in the keysym range of evdev keys (XF86keysym.h defines it
// only behind a macro of its own).
constexpr quint32 kFnKeySymbol = 0x10081000 + 0x1D0;

std::optional<std::uint16_t> canonicalKey(const QKeyEvent& key)
{
    // The Fn key has no fixed position: keyboards that send it at all send it under its symbol.
    if (key.nativeVirtualKey() == kFnKeySymbol)
        return keycode::kFunction;
    return x11::canonicalKeyCode(key.nativeScanCode());
}

std::uint64_t flagsOf(Qt::KeyboardModifiers modifiers)
{
    std::uint64_t flags = 0;
    if (modifiers & Qt::ShiftModifier)
        flags |= modifier::kShift;
    if (modifiers & Qt::ControlModifier)
        flags |= modifier::kControl;
    if (modifiers & Qt::AltModifier)
        flags |= modifier::kOption;
    if (modifiers & Qt::MetaModifier)
        flags |= modifier::kCommand;
    return flags;
}

} // namespace

class QtLocalKeyEvents::Filter : public QObject
{
public:
    explicit Filter(QtLocalKeyEvents& owner)
        : m_owner(owner)
    {
    }
    bool eventFilter(QObject* receiver, QEvent* event) override
    {
        return m_owner.filter(receiver, event);
    }

private:
    QtLocalKeyEvents& m_owner;
};

QtLocalKeyEvents::QtLocalKeyEvents()
    : m_filter(std::make_unique<Filter>(*this))
{
}

QtLocalKeyEvents::~QtLocalKeyEvents()
{
    m_monitors.clear();
    m_observers.clear();
    updateFilter();
    updateFocusWatch();
}

int QtLocalKeyEvents::addMonitor(Monitor monitor)
{
    const int token = m_nextToken++;
    m_monitors.emplace(token, std::move(monitor));
    updateFilter();
    return token;
}

int QtLocalKeyEvents::addResignObserver(ResignObserver observer)
{
    const int token = m_nextToken++;
    m_observers.emplace(token, std::move(observer));
    updateFocusWatch();
    return token;
}

void QtLocalKeyEvents::remove(int token)
{
    m_monitors.erase(token);
    m_observers.erase(token);
    updateFilter();
    updateFocusWatch();
}

void QtLocalKeyEvents::updateFilter()
{
    QCoreApplication* application = QCoreApplication::instance();
    const bool wanted = !m_monitors.empty() && application;
    if (wanted == m_filtering)
        return;
    m_filtering = wanted;
    if (wanted) {
        m_heldModifiers.clear();
        application->installEventFilter(m_filter.get());
    } else if (application) {
        application->removeEventFilter(m_filter.get());
    }
}

void QtLocalKeyEvents::updateFocusWatch()
{
    auto* application = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    const bool wanted = !m_observers.empty() && application;
    if (wanted == bool(m_focusWatch))
        return;
    if (!wanted) {
        QObject::disconnect(m_focusWatch);
        m_focusWatch = {};
        return;
    }
    m_hadFocus = QGuiApplication::focusWindow() != nullptr;
    m_focusWatch =
        QObject::connect(application, &QGuiApplication::focusWindowChanged, m_filter.get(),
                         [this](QWindow* focus) { focusChanged(focus); });
}

void QtLocalKeyEvents::focusChanged(QWindow* focus)
{
    const bool resigned = m_hadFocus;
    m_hadFocus = focus != nullptr;
    if (!resigned)
        return;
    // A copy: an observer may remove itself while it is told.
    const auto observers = m_observers;
    for (const auto& [token, observer] : observers) {
        if (m_observers.contains(token))
            observer();
    }
}

std::uint64_t QtLocalKeyEvents::heldFlags() const
{
    std::uint64_t flags = 0;
    for (const std::uint16_t key : m_heldModifiers)
        flags |= x11::modifierBits(key);
    return flags;
}

std::optional<KeyEvent> QtLocalKeyEvents::translate(const QKeyEvent& key)
{
    const std::optional<std::uint16_t> code = canonicalKey(key);
    if (!code)
        return std::nullopt;
    const bool press = key.type() == QEvent::KeyPress;
    KeyEvent event{.keyCode = *code, .time = currentClock().hostTime()};
    if (x11::isModifierKey(*code)) {
        if (press)
            m_heldModifiers.insert(*code);
        else
            m_heldModifiers.erase(*code);
        event.type = KeyEvent::Type::flagsChanged;
        event.flags = heldFlags();
        return event;
    }
    event.type = press ? KeyEvent::Type::keyDown : KeyEvent::Type::keyUp;
    event.isRepeat = key.isAutoRepeat();
    // A modifier pressed before the filter went in is known only from the window's report.
    event.flags = heldFlags() | flagsOf(key.modifiers());
    return event;
}

bool QtLocalKeyEvents::filter(QObject* receiver, QEvent* event)
{
    // A window hands its key events on to its focused widget: each is taken once, at the window.
    if (!receiver->isWindowType())
        return false;
    switch (event->type()) {
    case QEvent::ShortcutOverride:
        // Accepted, the window's shortcuts leave the key alone and it arrives as a key press.
        event->accept();
        return true;
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
        break;
    default:
        return false;
    }
    const std::optional<KeyEvent> translated = translate(*static_cast<QKeyEvent*>(event));
    if (!translated)
        return false;
    // A copy: a monitor may remove itself, or another, while it handles the event.
    const auto monitors = m_monitors;
    for (const auto& [token, monitor] : monitors) {
        if (m_monitors.contains(token) && monitor(*translated))
            return true;
    }
    return false;
}

} // namespace quillon::platform
