#pragma once
// The controller's keys: the talk key, the toggle and paste-last hot keys and the mouse talk key
// of the input subsystem, made and started at launch and kept for the life of the program.

#include "app/ControllerPorts.h"
#include "input/FnKey.h"
#include "input/HotKey.h"
#include "input/MouseTalkKey.h"

#include <memory>

namespace quillon::app {

class InputKeys : public KeysPort
{
public:
    // `onReturnPressed` hears every Return and keypad Enter the talk-key tap sees.
    explicit InputKeys(std::function<void()> onReturnPressed = {})
        : m_onReturnPressed(std::move(onReturnPressed))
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

private:
    std::function<void()> m_onReturnPressed;
    std::unique_ptr<input::FnKey> m_fnKey;
    std::unique_ptr<input::HotKey> m_toggleKey;
    std::unique_ptr<input::HotKey> m_pasteLastKey;
    std::unique_ptr<input::MouseTalkKey> m_mouseKey;
};

} // namespace quillon::app
