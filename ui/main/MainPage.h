#pragma once
// The pages of the main window and its navigation state. A page is named by its raw value; the
// settings tabs are a list worked out afresh at every use, since the account tab comes and goes
// with the account feature. Setting the page is the one way to navigate: every assignment also
// remembers the settings tab shown last, which the sidebar's settings button returns to.

#include "ui/looks/Icons.h"

#include <QObject>
#include <QString>

#include <array>
#include <optional>
#include <vector>

namespace quillon::ui {

enum class MainPage {
    home,
    insights,
    style,
    dictionary,
    account,
    general,
    recording,
    transcription,
    pointer,
    permissions,
    privacy,
    about,
};

inline constexpr int kMainPageCount = 12;
const std::array<MainPage, kMainPageCount>& allMainPages();
QString rawValue(MainPage page);
// Exact and case-sensitive: "Home" is no page.
std::optional<MainPage> mainPageFromRawValue(const QString& raw);
Icon icon(MainPage page);
// The page's title, looked up now.
QString title(MainPage page);
// The settings tabs in the order of the settings column; account first only while the account
// feature is on.
std::vector<MainPage> settingsTabs();
bool isSettingsTab(MainPage page);

class MainNav : public QObject
{
    Q_OBJECT

public:
    explicit MainNav(QObject* parent = nullptr);

    MainPage page() const { return m_page; }
    MainPage lastSettings() const { return m_lastSettings; }
    void setPage(MainPage page);

signals:
    void pageChanged(MainPage page);

private:
    MainPage m_page = MainPage::home;
    MainPage m_lastSettings = MainPage::general;
};

} // namespace quillon::ui
