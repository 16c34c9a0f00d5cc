#include "app/InputKeys.h"

#include "input/HealthMonitor.h"
#include "input/ShortcutTakers.h"
#include "input/Shortcuts.h"
#include "ui/main/MainWindow.h"

namespace quillon::app {

InputKeys::~InputKeys()
{
    if (m_fnKey)
        input::healthMonitor().sources.fnTaker = [] { return std::optional<QString>(); };
}

void InputKeys::start(TalkKeyCallbacks callbacks)
{
    input::Shortcuts& shortcuts = m_shortcuts;
    m_fnKey = std::make_unique<input::FnKey>(shortcuts);
    m_fnKey->onStart = callbacks.onStart;
    m_fnKey->onStop = callbacks.onStop;
    m_fnKey->onDiscard = callbacks.onDiscard;
    m_fnKey->isRecording = callbacks.isRecording;
    m_fnKey->onReturnPressed = m_onReturnPressed;
    if (callbacks.onTalkKeyReleased)
        m_fnKey->onPress = [released = callbacks.onTalkKeyReleased](bool down, double held) {
            if (!down)
                released(held);
        };
    if (callbacks.practiceOnly)
        m_fnKey->practiceOnly = callbacks.practiceOnly;
    // The health report names the application that keeps taking fn, and stops naming it.
    input::FnKey* fnKey = m_fnKey.get();
    m_fnKey->onTakerChanged = [] { input::healthMonitor().refresh(false); };
    input::healthMonitor().sources.fnTaker = [fnKey]() -> std::optional<QString> {
        const auto& taker = fnKey->fnTaker();
        if (!taker || taker->localizedName.isEmpty())
            return std::nullopt;
        return taker->localizedName;
    };
    m_fnKey->start();
    // The report is checked again every few seconds while the main window shows it.
    input::healthMonitor().sources.mainWindowOnScreen = [] {
        const QWidget* main = ui::MainWindow::shared().window();
        return main && main->isVisible() && !main->isMinimized();
    };

    m_toggleKey = std::make_unique<input::HotKey>(
        input::HotKey::Id::toggle, [&shortcuts] { return shortcuts.toggle(); }, callbacks.toggle,
        shortcuts);
    m_pasteLastKey = std::make_unique<input::HotKey>(
        input::HotKey::Id::pasteLast, [&shortcuts] { return shortcuts.pasteLast(); },
        callbacks.pasteLast, shortcuts);

    m_mouseKey = std::make_unique<input::MouseTalkKey>(shortcuts.events(), shortcuts.center());
    m_mouseKey->onStart = callbacks.onStart;
    m_mouseKey->onStop = callbacks.onStop;
    m_mouseKey->isRecording = callbacks.isRecording;
    m_mouseKey->start();
}

bool InputKeys::fnHotkeyEnabled() const
{
    return input::FnKey::hotkeyEnabled();
}

QString InputKeys::talkShortcutText() const
{
    return m_shortcuts.talk().displayText();
}

QString InputKeys::toggleShortcutText() const
{
    return m_shortcuts.toggle().displayText();
}

QString InputKeys::pasteLastShortcutText() const
{
    return m_shortcuts.pasteLast().displayText();
}

bool InputKeys::pasteLastRegistered() const
{
    return m_pasteLastKey && m_pasteLastKey->isRegistered();
}

std::optional<QString> InputKeys::fnTakerName() const
{
    if (!m_shortcuts.talk().usesFunction())
        return std::nullopt;
    return input::runningFnTaker();
}

std::optional<QString> InputKeys::globalKeysNotice() const
{
    return input::globalKeysNotice(platform::inputEvents());
}

bool InputKeys::talkKeyHeld() const
{
    return m_fnKey && m_fnKey->held();
}

} // namespace quillon::app
