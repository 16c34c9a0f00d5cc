#pragma once
// The recording settings tab: the talk key (and whether it is on), the hands-free toggle, the
// mouse talk button and the paste-last key, each with the warnings that keep it from working;
// then the microphone and other audio while recording; then pasting, the attached video and the
// finish sound. It is drawn again whenever the settings, the shortcut capture or the health
// report change.

#include "ui/settings/RecordingNotices.h"
#include "ui/settings/SettingsPage.h"

#include "services/Notifications.h"

#include <functional>
#include <vector>

class QAbstractButton;
class QVBoxLayout;

namespace quillon::input {
class HealthMonitor;
class MicDevices;
class ShortcutCapture;
} // namespace quillon::input

namespace quillon::platform {
class Workspace;
}

namespace quillon::ui {

class InkToggle;
class MenuPicker;
class MicrophonePicker;
class SettingNotice;
class ShortcutField;

class RecordingPage : public SettingsPage
{
public:
    struct Sources
    {
        input::ShortcutCapture& capture;
        input::HealthMonitor& health;
        input::MicDevices& microphones;
        platform::Workspace& workspace;
        // Asks the desktop for accessibility access; the missing-access notices' button.
        std::function<void()> askForAccessibility = {};
    };

    RecordingPage(Prefs& prefs, Sources sources, QWidget* parent = nullptr);

    ShortcutField* field(input::ShortcutKind kind) const;
    InkToggle* talkKeyToggle() const { return m_talkToggle; }
    MenuPicker* mousePicker() const { return m_mouse; }
    MenuPicker* duckPicker() const { return m_duck; }
    MicrophonePicker* microphonePicker() const { return m_microphone; }
    InkToggle* toggle(const QString& key) const;
    // The notices shown now, in page order.
    std::vector<SettingNotice*> notices() const;

protected:
    void build(QVBoxLayout& content) override;

private:
    // A key that needs the desktop's accessibility was just turned on: asked for where it is off;
    // the setting holds whatever the answer.
    void askForAccessibilityIfMissing();
    RecordingNoticeInputs noticeInputs() const;
    // The notices alone, without touching the fields (a capture may be running in one).
    void refreshNotices();

    Sources m_sources;
    NotificationObservation m_captureChanges;
    NotificationObservation m_reportChanges;
    NotificationObservation m_shortcutChanges;
    std::vector<ShortcutField*> m_fields;
    std::vector<std::pair<QString, InkToggle*>> m_toggles;
    InkToggle* m_talkToggle = nullptr;
    MenuPicker* m_mouse = nullptr;
    MenuPicker* m_duck = nullptr;
    MicrophonePicker* m_microphone = nullptr;
    QVBoxLayout* m_talkNotices = nullptr;
    QVBoxLayout* m_toggleNotices = nullptr;
    QVBoxLayout* m_mouseNotices = nullptr;
    QVBoxLayout* m_pasteLastNotices = nullptr;
};

} // namespace quillon::ui
