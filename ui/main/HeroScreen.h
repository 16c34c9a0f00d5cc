#pragma once
// The still picture of the point-while-you-talk card: a dark translucent window with its dots,
// sidebar and text lines; a light button circled by a hand-drawn loop that ends in the brand
// pointer dot and a mouse arrow; a speech bubble with a sample sentence; and the recording pill
// with its sound bars. Fixed colours, no state, no input; always laid out left to right.

#include <QColor>
#include <QPainterPath>
#include <QPointF>
#include <QWidget>

#include <vector>

namespace quillon::ui {

class HeroScreen : public QWidget
{
public:
    static constexpr QSize kSize{262, 150};
    // The window reaches below the frame; the card cuts it off.
    static constexpr double kWindowHeight = 172;
    static constexpr double kBubbleMaxWidth = 108;
    static constexpr double kSampleSize = 11;
    static constexpr double kSampleSmallestScale = 0.7;

    struct Loop
    {
        QPointF center;
        double rx = 0;
        double ry = 0;
        static constexpr int kSegments = 3;
        static constexpr int kLastPoint = 180;
        // Its 181 points, from the top over the right side, the bottom and the left side, back
        // past the start.
        std::vector<QPointF> points() const;
    };
    static constexpr Loop kLoop{{186, 92}, 56, 28};

    // The arrow in a rectangle, in units of a 11-wide frame; and the bubble with its tail.
    static QPainterPath arrow(const QRectF& rect);
    static QPainterPath bubble(const QRectF& rect);

    explicit HeroScreen(QColor ivory, QWidget* parent = nullptr);
    QSize sizeHint() const override { return kSize; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void paintWindow(QPainter& painter) const;
    void paintLoop(QPainter& painter) const;
    void paintBubble(QPainter& painter) const;
    void paintPill(QPainter& painter) const;

    QColor m_ivory;
};

} // namespace quillon::ui
