#pragma once
// The root of the main window: the sidebar and, beside it, the rounded card with the page. A
// settings tab shows the settings container: the column of tabs and the selected tab's page. The
// card's content is made anew at every change of page (per-page state starts fresh); moving
// between settings tabs keeps the container and replaces only the page in it.

#include "ui/components/Buttons.h"
#include "ui/looks/CardShape.h"
#include "ui/main/MainPage.h"

#include <QWidget>

class QHBoxLayout;
class QVBoxLayout;

namespace quillon::ui {

class Prefs;
class Sidebar;

// A settings tab of the container's column.
class SettingsTab : public PaintedButton
{
public:
    static constexpr int kHeight = 32;
    static constexpr int kPadding = 10;
    static constexpr int kSpacing = 9;
    static constexpr double kIconSize = 16;
    static constexpr double kIconWeight = 1.5;
    static constexpr double kTitleSize = 13.5;
    static constexpr double kRadius = 8;
    static constexpr double kTitleShrink = 0.8;

    SettingsTab(Icon icon, const QString& title, bool selected, QWidget* parent = nullptr);
    bool selected() const { return m_selected; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Icon m_icon;
    bool m_selected;
};

class SettingsContainer : public QWidget
{
public:
    static constexpr int kColumnWidth = 216;
    static constexpr int kColumnInset = 12;
    static constexpr int kColumnTop = 52;
    static constexpr int kTabSpacing = 2;

    explicit SettingsContainer(MainNav& nav, QWidget* parent = nullptr);
    // The page of the tab shown now.
    QWidget* page() const { return m_page; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void showPage();

    MainNav& m_nav;
    QVBoxLayout* m_tabs;
    QHBoxLayout* m_row;
    QWidget* m_page = nullptr;
};

class MainView : public QWidget
{
public:
    static constexpr int kCardInset = 10;
    static constexpr double kCardRadius = 14;
    static constexpr Shadow kCardShadow{.opacity = 0.05, .radius = 10, .drop = 2};

    MainView(MainNav& nav, Prefs& prefs, QWidget* parent = nullptr);
    Sidebar* sidebar() const { return m_sidebar; }
    // What the card shows now: the settings container or a page.
    QWidget* content() const { return m_content; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void showContent();
    // A change of a watched setting: the interface language rebuilds everything.
    void rebuild();

    MainNav& m_nav;
    QHBoxLayout* m_row = nullptr;
    Sidebar* m_sidebar = nullptr;
    QWidget* m_card = nullptr;
    QWidget* m_content = nullptr;
    std::optional<QString> m_contentIdentity;
    QString m_language;
};

// The page a settings tab shows; the tabs not built yet show their title alone.
QWidget* makeSettingsPage(MainPage page, MainNav& nav, QWidget* parent);

} // namespace quillon::ui
