#pragma once
// The fixed column at the leading side of the main window: the logo, one button per main page, a
// gap, the test build's keys tag and the update banner, the settings button (back to the
// settings tab seen last) and the small links and the feedback button at the bottom. It
// navigates by setting the window's page.

#include "ui/components/Buttons.h"
#include "ui/main/MainPage.h"

#include <QWidget>

namespace quillon::ui {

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

class Sidebar : public QWidget
{
public:
    static constexpr int kWidth = 232;
    static constexpr int kSpacing = 6;
    static constexpr int kInset = 12;
    static constexpr int kBottom = 14;
    static constexpr int kLogoTop = 48;
    static constexpr int kLogoBelow = 28;
    static constexpr double kLogoHeight = 26;
    static constexpr double kLogoSize = 21;

    explicit Sidebar(MainNav& nav, QWidget* parent = nullptr);
    SideButton* buttonFor(MainPage page) const;
    SideButton* settingsButton() const { return m_settings; }
    IconButton* feedbackButton() const { return m_feedback; }
    TestBuildKeysTag* keysTag() const { return m_keysTag; }

private:
    void showSelection();

    MainNav& m_nav;
    std::vector<std::pair<MainPage, SideButton*>> m_pages;
    SideButton* m_settings;
    IconButton* m_feedback;
    TestBuildKeysTag* m_keysTag;
};

} // namespace quillon::ui
