#pragma once
// The fixed column at the leading side of the main window: the logo, one button per main page, a
// gap, the test build's keys tag and the update banner, the settings button (back to the
// settings tab seen last) and the small links and the feedback button at the bottom. It
// navigates by setting the window's page. In a window cut narrower than its designed minimum it
// narrows to a column of icons (NavWidth::compact): the titles show as tool tips, the logo as its
// mark, the links one above the other, and the keys tag and the update banner stay out. In a
// window cut shorter than the column, the bottom part stays whole at the window's bottom: the
// room around the logo gives way first, then the logo and the page buttons scroll.

#include "ui/components/Buttons.h"
#include "ui/looks/CardShape.h"
#include "ui/main/MainPage.h"

#include <QWidget>

class QBoxLayout;
class QScrollArea;

namespace quillon::ui {

class PaletteText;
class TestBuildKeysTag;

// A page button: icon and title on a rounded fill while selected or hovered.
class SideButton : public PaintedButton
{
public:
    static constexpr int kHeight = 44;
    static constexpr int kPadding = 14;
    static constexpr int kSpacing = 13;
    static constexpr double kIconSize = 21;
    static constexpr double kIconFrame = 24;
    static constexpr double kTitleShrink = 0.75;
    static constexpr double kIconWeight = 1.65;
    static constexpr double kTitleSize = 15.5;
    static constexpr double kRadius = 11;

    SideButton(Icon icon, const QString& title, QWidget* parent = nullptr);
    void setSelected(bool selected);
    bool selected() const { return m_selected; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Icon m_icon;
    bool m_selected = false;
};

// An icon of the bottom row: the glyph alone, on a faint rounded fill while hovered.
class SideIcon : public PaintedButton
{
public:
    static constexpr int kWidth = 38;
    static constexpr int kHeight = 34;
    static constexpr double kIconSize = 19;
    static constexpr double kIconWeight = 1.55;
    static constexpr double kRadius = 9;
    static constexpr double kHoverFill = 0.7;

    SideIcon(Icon icon, const QString& help, QWidget* parent = nullptr);
    Icon shownIcon() const { return m_icon; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Icon m_icon;
};

class Sidebar : public QWidget
{
public:
    static constexpr int kWidth = 232;
    static constexpr int kCompactWidth = 64;
    static constexpr int kSpacing = 6;
    static constexpr int kInset = 12;
    static constexpr int kBottom = 14;
    static constexpr int kLogoTop = 48;
    static constexpr int kLogoBelow = 28;
    // What is left of the room above and below the logo in a window too short for all of it.
    static constexpr int kLogoTopLeast = 16;
    static constexpr int kLogoBelowLeast = 12;
    static constexpr double kLogoHeight = 26;
    static constexpr double kLogoSize = 21;

    explicit Sidebar(MainNav& nav, QWidget* parent = nullptr);
    void setNavWidth(NavWidth width);
    NavWidth navWidth() const { return m_navWidth; }
    SideButton* buttonFor(MainPage page) const;
    SideButton* settingsButton() const { return m_settings; }
    SideIcon* feedbackButton() const { return m_feedback; }
    TestBuildKeysTag* keysTag() const { return m_keysTag; }

private:
    void showSelection();

    MainNav& m_nav;
    NavWidth m_navWidth = NavWidth::full;
    std::vector<std::pair<MainPage, SideButton*>> m_pages;
    SideButton* m_settings;
    SideIcon* m_feedback;
    TestBuildKeysTag* m_keysTag;
    QScrollArea* m_pagesScroll;
    QWidget* m_logo;
    PaletteText* m_name; // the product's name beside the logo's mark
    QWidget* m_notes;    // the keys tag and the update banner
    QBoxLayout* m_links;
};

} // namespace quillon::ui
