#pragma once
// The menu of the microphone recordings use: the desktop's default input first, then every
// microphone connected now, and a chosen one that is not connected kept as "missing" so the
// choice stays visible. The choice is stored under `microphoneID` (none: the default input).

#include "input/MicDevices.h"
#include "ui/settings/SettingsControls.h"

#include <vector>

namespace quillon::ui {

class Prefs;

// The picker's choices for the devices listed now and the stored identifier (empty: none).
std::vector<Choice> microphoneChoices(const std::vector<input::MicDevices::Device>& devices,
                                      const QString& defaultName, const QString& stored);

// The devices the recording settings offer, in place: the application's (its services own them,
// built on first use) or a scoped list (ScopedBuiltOnUse<input::MicDevices>).
input::MicDevices& sharedMicDevices();

class MicrophonePicker : public QWidget
{
public:
    static constexpr int kMaximumWidth = 260;

    MicrophonePicker(Prefs& prefs, input::MicDevices& devices, QWidget* parent = nullptr);
    ~MicrophonePicker() override;
    MenuPicker* menu() const { return m_menu; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void listen();
    void rebuild();

    Prefs& m_prefs;
    input::MicDevices& m_devices;
    MenuPicker* m_menu = nullptr;
};

} // namespace quillon::ui
