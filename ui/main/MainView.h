#pragma once
// The root of the main window: the sidebar and, beside it, the rounded card with the page. A
// settings tab shows the settings container: the column of tabs and the selected tab's page. The
// card's content is made anew at every change of page (per-page state starts fresh); moving
// between settings tabs keeps the container and replaces only the page in it.

#include "ui/components/Buttons.h"
#include "ui/looks/CardShape.h"
#include "ui/looks/Reveal.h"
#include "ui/main/MainPage.h"

#include <QPointer>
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
    // The width of a tab that shows its icon alone.
    static constexpr int kCompactWidth = 40;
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
    static constexpr int kCompactColumnWidth = 52;
    static constexpr int kColumnInset = 12;
    static constexpr int kColumnTop = 52;
    static constexpr int kTabSpacing = 2;

    SettingsContainer(MainNav& nav, NavWidth width, QWidget* parent = nullptr);
    // The tabs' column at its full width, or at the width of the tabs' icons.
    void setNavWidth(NavWidth width);
    // The page of the tab shown now.
    QWidget* page() const { return m_page; }
    // How the page of the last change of tab comes in; none for the first one.
    Reveal* pageReveal() const { return m_pageReveal; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void showPage();

    MainNav& m_nav;
    NavWidth m_navWidth;
    QWidget* m_column;
    QVBoxLayout* m_tabs;
    QHBoxLayout* m_row;
    QWidget* m_page = nullptr;
    QPointer<Reveal> m_pageReveal; // owned by the page
};

class MainView : public QWidget
{
public:
    static constexpr int kCardInset = 10;
    static constexpr double kCardRadius = 14;
    static constexpr Shadow kCardShadow{.opacity = 0.05, .radius = 10, .drop = 2};

    MainView(MainNav& nav, Prefs& prefs, QWidget* parent = nullptr);
    // The sidebar and the settings tabs narrow to their icons below the window's designed
    // minimum width.
    NavWidth navWidth() const { return m_navWidth; }
    Sidebar* sidebar() const { return m_sidebar; }
    // What the card shows now: the settings container or a page.
    QWidget* content() const { return m_content; }
    // How the content of the last change of page comes in; none for the first one.
    Reveal* contentReveal() const { return m_contentReveal; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void showContent();
    // A change of a watched setting: the interface language rebuilds everything.
    void rebuild();

    MainNav& m_nav;
    QHBoxLayout* m_row = nullptr;
    Sidebar* m_sidebar = nullptr;
    QWidget* m_card = nullptr;
    QWidget* m_content = nullptr;
    QPointer<Reveal> m_contentReveal; // owned by the content
    std::optional<QString> m_contentIdentity;
    QString m_language;
    NavWidth m_navWidth = NavWidth::full;
};

// The page a settings tab shows; the tabs not built yet show their title alone.
QWidget* makeSettingsPage(MainPage page, MainNav& nav, QWidget* parent);

} // namespace quillon::ui
