#pragma once
// The pill drawn with QPainter from its model: the handle, the start button, the recording bar
// with its buttons, waveform, time and capture count, a spinner with the processing text, a check
// with the result text, and notices with their icon, text and action button; horizontal when
// docked at the bottom, narrow and upright at a side. Always in the dark scheme. Nothing moves
// except the spinner, so reduced motion needs no other treatment.

#include "pill/PillModel.h"

#include <QColor>
#include <QRectF>
#include <QWidget>

namespace quillon::pill {

// The recording red.
inline const QColor kRecordingRed = QColor::fromRgbF(1.0f, 0.27f, 0.3f);

// Where the drawn parts of the pill lie inside a panel-sized rectangle.
struct PillLayout
{
    QRectF shape;  // the capsule
    QRectF start;  // idle and hovered
    QRectF cancel; // recording
    QRectF stop;   // recording
    QRectF action; // a notice's button
};

// The notice's shape width for its text and action in the pill's fonts.
double measuredNoticeWidth(const PillModel& model);
PillLayout layoutPill(const PillModel& model, const QRectF& panel);
// Draws the pill for the model into the panel-sized rectangle; `spin` turns the spinner (0..1).
void paintPill(QPainter& painter, const PillModel& model, const QRectF& panel, double spin = 0);

class PillView : public QWidget
{
public:
    explicit PillView(PillModel& model, QWidget* parent = nullptr);
    void advanceSpinner();
    PillLayout currentLayout() const { return layoutPill(m_model, QRectF(rect())); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    PillModel& m_model;
    double m_spin = 0;
};

} // namespace quillon::pill
