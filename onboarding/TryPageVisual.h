#pragma once
// The try step's target: a drawing of a small pricing page in a browser window, the address bar
// showing "/pricing", a title and three plan cards, the middle one marked popular. Nothing on it
// works: the user points at it and talks about it while dictating, and may select the plan names
// and descriptions. A left press inside the page shows the badge that the button need not be
// held, until 3.5 s after the release; an application event filter sees the presses, so only
// this program's own events reach it.

#include "onboarding/PagePress.h"
#include "ui/looks/CardShape.h"
#include "ui/looks/Reveal.h"

#include <QWidget>

namespace quillon::onboarding {

class TryPageVisual : public QWidget
{
public:
    explicit TryPageVisual(QWidget* parent = nullptr);
    ~TryPageVisual() override;

    const PagePress& press() const { return m_press; }
    // The badge: its plate and, around it, the room its shadow takes.
    QWidget* badge() const { return m_badge; }
    static constexpr ui::Shadow kBadgeShadow{.opacity = 0.15, .radius = 6, .drop = 2};
    static int badgeShadowRoom() { return ui::shadowReach(kBadgeShadow); }
    // How the badge comes and goes.
    ui::Reveal* badgeReveal() const { return m_badgeReveal; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QWidget* buildBrowserBar();
    QWidget* buildBody();
    QWidget* buildBadge();
    void placeBadge();

    PagePress m_press;
    QWidget* m_badge;
    ui::Reveal* m_badgeReveal = nullptr; // owned by the badge
    bool m_watching = false;
};

} // namespace quillon::onboarding
