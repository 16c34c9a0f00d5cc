#pragma once
// The privacy and storage tab: where the recordings are and how much room they take, how long
// recordings and their videos stay and how large the data folder may grow, how results point
// at the agent guide, deleting all history or the usage statistics, contributing recordings and
// deleting those contributed, sharing usage data, and the privacy policy.

#include "ui/settings/SettingsPage.h"

#include <memory>
#include <optional>
#include <vector>

class QAbstractButton;

namespace quillon::ui {

class ContributeSettingRow;
class InkToggle;
class MenuPicker;
class PaletteText;

// The day choices: the offered ones and the current value, once each, ascending.
std::vector<qint64> dayChoiceValues(const std::vector<qint64>& offered, qint64 current);
// A stored number of days as a whole number; one that is not finite reads as the default.
qint64 wholeDays(double days, qint64 fallback);

class PrivacyPage : public SettingsPage
{
public:
    static constexpr int kPickerWidth = 110;
    static constexpr int kGuidePickerWidth = 150;

    explicit PrivacyPage(Prefs& prefs, QWidget* parent = nullptr);
    ~PrivacyPage() override;

    MenuPicker* keepVideoPicker() const { return m_keepVideo; }
    MenuPicker* keepPicker() const { return m_keep; }
    MenuPicker* sizePicker() const { return m_size; }
    MenuPicker* guidePicker() const { return m_guide; }
    QAbstractButton* deleteAllButton() const { return m_deleteAll; }
    QAbstractButton* resetStatsButton() const { return m_resetStats; }
    // The contribution rows, none while the contribution feature is off.
    ContributeSettingRow* contributeRow() const { return m_contribute; }
    QAbstractButton* deleteSharedButton() const { return m_deleteShared; }
    QAbstractButton* policyLink() const { return m_policy; }
    InkToggle* usageToggle() const { return m_usage; }
    PaletteText* usedText() const { return m_used; }
    // Deletes every listed recording, as the confirmation's button does.
    void deleteAll();
    // Ask before deleting; the tests answer in their place.
    std::function<bool(int count)> confirmDeleteAll;
    std::function<bool()> confirmResetStats;
    std::function<bool(bool contributing)> confirmDeleteShared;

protected:
    void build(QVBoxLayout& content) override;
    void showEvent(QShowEvent* event) override;

private:
    void measure();
    void showUsed();
    void addPrivacyGroup(QVBoxLayout& content);
    bool confirmed(const QString& title, const std::optional<QString>& body,
                   const QString& destructive);

    MenuPicker* m_keepVideo = nullptr;
    MenuPicker* m_keep = nullptr;
    MenuPicker* m_size = nullptr;
    MenuPicker* m_guide = nullptr;
    QAbstractButton* m_deleteAll = nullptr;
    QAbstractButton* m_resetStats = nullptr;
    ContributeSettingRow* m_contribute = nullptr;
    QAbstractButton* m_deleteShared = nullptr;
    QAbstractButton* m_policy = nullptr;
    InkToggle* m_usage = nullptr;
    PaletteText* m_used = nullptr;
    std::optional<qint64> m_bytes;
    std::optional<std::size_t> m_measuredFor;
    int m_historyObserver = 0;
    bool m_measuring = false;
    // The measurement's answer reaches the page only while it lives.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace quillon::ui
