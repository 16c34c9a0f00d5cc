#pragma once
// The controller's keys: the talk key, the toggle and paste-last hot keys and the mouse talk key
// of the input subsystem, made and started at launch and kept for the life of the program.

#include "app/ControllerPorts.h"
#include "input/FnKey.h"
#include "input/HotKey.h"
#include "input/MouseTalkKey.h"
#include "input/Shortcuts.h"

#include <memory>

namespace quillon::app {

class InputKeys : public KeysPort
{
public:
    // `onReturnPressed` hears every Return and keypad Enter the talk-key tap sees; the keys are
    // those of `shortcuts` and listen on its desktop's input events.
    explicit InputKeys(std::function<void()> onReturnPressed = {},
                       input::Shortcuts& shortcuts = input::shortcuts())
        : m_onReturnPressed(std::move(onReturnPressed))
        , m_shortcuts(shortcuts)
    {
    }
    ~InputKeys() override;
    void start(TalkKeyCallbacks callbacks) override;
    bool fnHotkeyEnabled() const override;
    QString talkShortcutText() const override;
    QString toggleShortcutText() const override;
    QString pasteLastShortcutText() const override;
    bool pasteLastRegistered() const override;
    std::optional<QString> fnTakerName() const override;
    std::optional<QString> globalKeysNotice() const override;
    bool talkKeyHeld() const override;

private:
    std::function<void()> m_onReturnPressed;
    input::Shortcuts& m_shortcuts;
    std::unique_ptr<input::FnKey> m_fnKey;
    std::unique_ptr<input::HotKey> m_toggleKey;
    std::unique_ptr<input::HotKey> m_pasteLastKey;
    std::unique_ptr<input::MouseTalkKey> m_mouseKey;
};

} // namespace quillon::app
