#pragma once
// The pointer tab: how pointing is recognised while talking (from the motion, while a hold key
// is down, or not at all), the hold key with its conflict and accessibility notices, how
// sensitive the motion recognition is, and the laser trail with its colour. The page only reads
// and writes settings, and follows the stored mode and the health report.

#include "pointing/PointerColor.h"
#include "services/Notifications.h"
#include "ui/main/HealthIssues.h"
#include "ui/settings/SettingsPage.h"

#include <vector>

#include <QVariantList>

class QAbstractButton;

namespace quillon::input {
class HealthMonitor;
class Shortcuts;
} // namespace quillon::input

namespace quillon::ui {

class InkToggle;
class MenuPicker;
class PaletteText;
class PointerTryArea;
class SensitivitySlider;
class SettingNotice;

class PointerPage : public SettingsPage
{
public:
    static constexpr int kModePickerWidth = 170;
    static constexpr int kKeyPickerWidth = 110;

    PointerPage(Prefs& prefs, input::HealthMonitor& monitor, input::Shortcuts& shortcuts,
                PermissionHooks hooks, QWidget* parent = nullptr);

    MenuPicker* modePicker() const { return m_mode; }
    // The hold key's picker, none unless the mode is hold.
    MenuPicker* keyPicker() const { return m_key; }
    // The notices shown now, in order.
    const std::vector<SettingNotice*>& notices() const { return m_notices; }
    // The sensitivity slider and its hint, none unless the mode is auto.
    SensitivitySlider* sensitivitySlider() const { return m_slider; }
    PaletteText* sensitivityHint() const { return m_hint; }
    // The laser switch and the colour swatches, none when the mode is off.
    InkToggle* laserToggle() const { return m_laser; }
    // The practice area of the mode: under the sensitivity (automatic) or the hold key's own.
    PointerTryArea* tryArea() const { return m_tryArea; }
    QAbstractButton* swatch(PointerColor color) const;

protected:
    void build(QVBoxLayout& content) override;
    bool rebuildsOnChange() override;

private:
    void buildModeGroup(QVBoxLayout& content);
    void buildPointingGroup(QVBoxLayout& content);
    // What the page was built from: the settings it shows, but the sensitivity.
    QVariantList shownSettings();

    input::HealthMonitor& m_monitor;
    input::Shortcuts& m_shortcuts;
    PermissionHooks m_hooks;
    NotificationObservation m_reportChanges;
    MenuPicker* m_mode = nullptr;
    MenuPicker* m_key = nullptr;
    std::vector<SettingNotice*> m_notices;
    SensitivitySlider* m_slider = nullptr;
    QVariantList m_builtWith;
    PaletteText* m_hint = nullptr;
    InkToggle* m_laser = nullptr;
    PointerTryArea* m_tryArea = nullptr;
    std::vector<QAbstractButton*> m_swatches;
};

} // namespace quillon::ui
