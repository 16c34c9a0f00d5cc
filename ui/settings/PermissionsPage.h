#pragma once
// The permissions tab: whether the microphone, the screen and the desktop's accessibility are
// available to dictation, as the health monitor last reported, each with a button that asks for
// it while it is missing; and the way back to the first-run guide. The rows follow every report.

#include "services/Notifications.h"
#include "ui/main/HealthIssues.h"
#include "ui/settings/SettingsPage.h"

class QAbstractButton;

namespace quillon::input {
class HealthMonitor;
}

namespace quillon::ui {

class PermissionsPage : public SettingsPage
{
public:
    enum class Permission { microphone, screen, accessibility };

    PermissionsPage(Prefs& prefs, input::HealthMonitor& monitor, PermissionHooks hooks,
                    QWidget* parent = nullptr);

    // The row's allow button, none while the permission is granted.
    QAbstractButton* allowButton(Permission permission) const;
    // Whether the row shows the granted label.
    bool shownGranted(Permission permission) const;
    QAbstractButton* guideButton() const { return m_guide; }

protected:
    void build(QVBoxLayout& content) override;
    // A permission granted meanwhile in the desktop's settings shows without waiting.
    void showEvent(QShowEvent* event) override;

private:
    input::HealthMonitor& m_monitor;
    PermissionHooks m_hooks;
    std::array<QAbstractButton*, 3> m_allow{};
    std::array<QWidget*, 3> m_granted{};
    QAbstractButton* m_guide = nullptr;
    NotificationObservation m_reportChanges;
};

} // namespace quillon::ui
