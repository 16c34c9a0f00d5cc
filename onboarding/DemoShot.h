#pragma once
// The small picture that stands for a screenshot in the pointing page's demo, since the sample
// has no real screenshot: a dotted grid with a laser scribble for pointing, a button with a
// click ring for a click, lines of text with a selection (and a ring for a multi-click) for a
// selection. The rings take the user's pointer colour at every drawing.

#include "onboarding/OnboardingModel.h"

#include <QWidget>

namespace quillon::onboarding {

class DemoShot : public QWidget
{
public:
    DemoShot(LearnSeen kind, QSize size, QWidget* parent = nullptr);
    const LearnSeen& kind() const { return m_kind; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void drawPoint(QPainter& painter) const;
    void drawClick(QPainter& painter) const;
    void drawSelection(QPainter& painter) const;

    LearnSeen m_kind;
};

} // namespace quillon::onboarding
