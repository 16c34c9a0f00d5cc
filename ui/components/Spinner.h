#pragma once
// The small indeterminate progress indicator: a three-quarter ring that turns once a second while
// work is under way, and stands still where the desktop asks for reduced motion.

#include "ui/looks/Palette.h"

#include <QWidget>

#include <chrono>

class QPainter;

namespace quillon::ui {

class Turn;

namespace spinner {
inline constexpr std::chrono::milliseconds kRound{1000};
inline constexpr double kLineWidth = 1.6;
} // namespace spinner

// Draws the ring inside `box`, `turn` of the way round (0 to 1).
void paintSpinner(QPainter& painter, const QRectF& box, const QColor& colour, double turn);

class Spinner : public QWidget
{
public:
    explicit Spinner(double side, DynamicColor colour, QWidget* parent = nullptr);
    // How far round the ring is drawn now.
    double turn() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    DynamicColor m_colour;
    Turn* m_turn;
};

} // namespace quillon::ui
