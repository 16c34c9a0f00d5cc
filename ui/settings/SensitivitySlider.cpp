/*
 * A QSlider that works in whole steps from 0 to 1000, standing for a sensitivity from 0 to 1, and
 * paints itself. Its own moves go through store() to the settings; a change reported by Prefs goes
 * through follow(), which moves the slider with m_following set so that store() stays quiet.
 */
#include "ui/settings/SensitivitySlider.h"

#include "platform/Defaults.h"
#include "pointing/PointingTracker.h"
#include "services/L.h"
#include "ui/looks/Palette.h"
#include "ui/settings/Prefs.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace quillon::ui {

namespace {

const QString kSensitivityKey = QStringLiteral("pointerSensitivity2");

int positionOf(double sensitivity)
{
    // Clamped first, so an out-of-range value ends at a limit: 0.25 gives 250, 1.7 gives 1000.
    return qRound(std::clamp(sensitivity, 0.0, 1.0) * SensitivitySlider::kSteps);
}

} // namespace

SensitivitySlider::SensitivitySlider(Prefs& prefs, QWidget* parent)
    : QSlider(Qt::Horizontal, parent)
{
    setRange(0, kSteps);
    setSingleStep(kKeyStep);
    setPageStep(kPageStep);
    // Done before valueChanged is connected, so that opening the slider stores nothing.
    setValue(positionOf(PointingTracker::savedSensitivity()));
    setAccessibleName(L(QStringLiteral("sensitivity.title")));
    setFocusPolicy(Qt::StrongFocus);
    connect(this, &QSlider::valueChanged, this, [this](int position) { store(position); });
    connect(&prefs, &Prefs::changed, this, [this] { follow(); });
}

double SensitivitySlider::sensitivity() const
{
    return double(value()) / kSteps;
}

QSize SensitivitySlider::sizeHint() const
{
    return {QSlider::sizeHint().width(), int(kKnobDiameter) + 2};
}

void SensitivitySlider::store(int position)
{
    if (m_following)
        return;
    platform::settings()->setDouble(kSensitivityKey,
                                    std::clamp(double(position) / kSteps, 0.0, 1.0));
}

void SensitivitySlider::follow()
{
    // A drag in progress keeps its own position; its next move stores it.
    if (isSliderDown())
        return;
    // Compared in steps: a stored 0.50004 is position 500, so a slider at 500 stays put and the
    // finer value is not overwritten.
    const int stored = positionOf(PointingTracker::savedSensitivity());
    if (stored == value())
        return;
    // setValue() emits valueChanged before it returns, so the flag need only cover this one call.
    m_following = true;
    setValue(stored);
    m_following = false;
}

void SensitivitySlider::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const double radius = kKnobDiameter / 2;
    const double left = radius;
    const double right = width() - radius;
    const double centreY = height() / 2.0;
    const double share = maximum() > minimum()
                             ? double(value() - minimum()) / double(maximum() - minimum())
                             : 0;
    const bool mirrored = layoutDirection() == Qt::RightToLeft;
    // The knob's centre keeps a radius from both ends. At width 218 it runs from 9 to 209, so
    // position 250 puts it at 59, or at 159 when mirrored.
    const double knobX = mirrored ? right - share * (right - left) : left + share * (right - left);
    const QRectF track(left, centreY - kTrackHeight / 2, right - left, kTrackHeight);
    QPainterPath whole;
    whole.addRoundedRect(track, kTrackHeight / 2, kTrackHeight / 2);
    painter.fillPath(whole, palette::kFill.in(*this));
    QRectF filled = track;
    if (mirrored)
        filled.setLeft(knobX);
    else
        filled.setRight(knobX);
    QPainterPath done;
    done.addRoundedRect(filled, kTrackHeight / 2, kTrackHeight / 2);
    painter.fillPath(done, palette::kInk.in(*this));
    // Half a pixel in on each side, so the one-pixel outline stays within the knob's diameter of
    // 18.
    const QRectF knob(knobX - radius + 0.5, centreY - radius + 0.5, kKnobDiameter - 1,
                      kKnobDiameter - 1);
    painter.setPen(QPen(palette::kLine.in(*this), 1));
    painter.setBrush(palette::kCard.in(*this));
    painter.drawEllipse(knob);
    if (hasFocus()) {
        painter.setPen(QPen(palette::kInkTertiary.in(*this), 1.5));
        painter.setBrush(Qt::NoBrush);
        painter.drawEllipse(knob.adjusted(-2, -2, 2, 2));
    }
}

} // namespace quillon::ui
