#include "pill/PillView.h"

#include "pill/PillController.h"
#include "pill/PillDocking.h"

#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace quillon::pill {

namespace {

using Kind = PillPhase::Kind;

constexpr double kButton = 28;
constexpr double kTextPad = 30;
const QColor kCapsule = QColor::fromRgbF(0.08f, 0.08f, 0.09f, 0.92f);
const QColor kGreen = QColor(52, 199, 89);

QFont noticeFont()
{
    QFont font;
    font.setPixelSize(13);
    font.setWeight(QFont::Medium);
    return font;
}

QFont buttonFont()
{
    QFont font;
    font.setPixelSize(12);
    font.setWeight(QFont::DemiBold);
    return font;
}

bool bottomDock(const PillModel& model)
{
    return model.dock == PillDock::bottom;
}

// A capsule for the phases whose shape takes no clicks: sized to the text, placed like one.
QSizeF textCapsule(const PillModel& model)
{
    const double text = QFontMetricsF(noticeFont()).horizontalAdvance(model.phase.text);
    const double limit = bottomDock(model) ? kBottomPanelSize.width() : kSidePanelSize.width();
    return {std::min(text + 2 * kTextPad + 20, limit), 36};
}

QRectF placed(const PillModel& model, const QRectF& panel, QSizeF size)
{
    switch (model.dock) {
    case PillDock::bottom:
        return {panel.center().x() - size.width() / 2, panel.bottom() - size.height(), size.width(),
                size.height()};
    case PillDock::left:
        return {panel.left(), panel.center().y() - size.height() / 2, size.width(), size.height()};
    case PillDock::right:
        return {panel.right() - size.width(), panel.center().y() - size.height() / 2, size.width(),
                size.height()};
    }
    return {};
}

void drawCapsule(QPainter& painter, const QRectF& shape)
{
    const double radius = std::min(shape.width(), shape.height()) / 2;
    painter.setPen(QPen(QColor(255, 255, 255, 40), 1));
    painter.setBrush(kCapsule);
    painter.drawRoundedRect(shape, radius, radius);
}

void drawSpinner(QPainter& painter, const QPointF& centre, double spin)
{
    painter.setPen(QPen(QColor(255, 255, 255, 220), 2.2, Qt::SolidLine, Qt::RoundCap));
    painter.setBrush(Qt::NoBrush);
    const QRectF circle(centre.x() - 7, centre.y() - 7, 14, 14);
    painter.drawArc(circle, int(-spin * 360 * 16), 270 * 16);
}

void drawCheck(QPainter& painter, const QPointF& centre)
{
    painter.setPen(QPen(kGreen, 2.4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.drawPolyline(
        QPolygonF({centre + QPointF(-6, 0), centre + QPointF(-2, 4), centre + QPointF(6, -5)}));
}

void drawText(QPainter& painter, const QRectF& area, const QString& text, bool wrap)
{
    painter.setFont(noticeFont());
    painter.setPen(Qt::white);
    painter.drawText(area, Qt::AlignVCenter | Qt::AlignLeft | (wrap ? Qt::TextWordWrap : 0), text);
}

void drawWaveform(QPainter& painter, const QRectF& area, const std::vector<double>& levels,
                  bool vertical)
{
    const int count = int(levels.size());
    if (count == 0)
        return;
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(255, 255, 255, 220));
    const double step = (vertical ? area.height() : area.width()) / count;
    for (int i = 0; i < count; ++i) {
        const double level = std::clamp(levels[size_t(i)], 0.0, 1.0);
        const double extent = 3 + level * ((vertical ? area.width() : area.height()) - 3);
        const QRectF bar = vertical
                               ? QRectF(area.center().x() - extent / 2, area.top() + i * step + 1,
                                        extent, std::max(step - 2, 1.0))
                               : QRectF(area.left() + i * step + 1, area.center().y() - extent / 2,
                                        std::max(step - 2, 1.0), extent);
        painter.drawRoundedRect(bar, 1, 1);
    }
}

void drawRoundButton(QPainter& painter, const QRectF& button, const QColor& fill)
{
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawEllipse(button);
}

} // namespace

double measuredNoticeWidth(const PillModel& model)
{
    const double text = QFontMetricsF(noticeFont()).horizontalAdvance(model.phase.text);
    std::optional<double> action;
    if (!model.noticeAction.isEmpty())
        action = QFontMetricsF(noticeFont()).horizontalAdvance(model.noticeAction);
    return noticeWidth(text, action, model.noticeWrap);
}

PillLayout layoutPill(const PillModel& model, const QRectF& panel)
{
    PillLayout layout;
    ShapeState state;
    state.phase = model.phase.kind;
    state.hovering = model.hovering;
    state.captures = model.captures;
    state.noticeWidth = measuredNoticeWidth(model);
    state.noticeWrap = model.noticeWrap;
    state.dock = model.dock;
    layout.shape = hitRect(state, panel);
    if (layout.shape.isEmpty())
        layout.shape = placed(model, panel, textCapsule(model));
    const QRectF& shape = layout.shape;
    const bool bottom = bottomDock(model);
    auto button = [](QPointF centre) {
        return QRectF(centre.x() - kButton / 2, centre.y() - kButton / 2, kButton, kButton);
    };
    switch (model.phase.kind) {
    case Kind::idle:
        if (model.hovering)
            layout.start =
                button(bottom ? QPointF(shape.left() + 22, shape.center().y()) : shape.center());
        break;
    case Kind::recording:
        layout.cancel = button(bottom ? QPointF(shape.left() + 22, shape.center().y())
                                      : QPointF(shape.center().x(), shape.top() + 22));
        layout.stop = button(bottom ? QPointF(shape.right() - 22, shape.center().y())
                                    : QPointF(shape.center().x(), shape.bottom() - 22));
        break;
    case Kind::notice:
        if (!model.noticeAction.isEmpty()) {
            const double width =
                QFontMetricsF(buttonFont()).horizontalAdvance(model.noticeAction) + 20;
            layout.action = QRectF(shape.right() - 12 - width, shape.center().y() - 13, width, 26);
        }
        break;
    default:
        break;
    }
    return layout;
}

void paintPill(QPainter& painter, const PillModel& model, const QRectF& panel, double spin)
{
    painter.setRenderHint(QPainter::Antialiasing);
    const PillLayout layout = layoutPill(model, panel);
    const QRectF& shape = layout.shape;
    const bool bottom = bottomDock(model);
    drawCapsule(painter, shape);
    switch (model.phase.kind) {
    case Kind::idle:
        if (!model.hovering) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(QColor(255, 255, 255, 150));
            const QRectF grip =
                bottom ? QRectF(shape.center().x() - 14, shape.center().y() - 2, 28, 4)
                       : QRectF(shape.center().x() - 2, shape.center().y() - 14, 4, 28);
            painter.drawRoundedRect(grip, 2, 2);
            break;
        }
        drawRoundButton(painter, layout.start, kRecordingRed);
        if (bottom)
            drawText(painter, shape.adjusted(44, 0, -10, 0), model.hint, false);
        break;
    case Kind::starting:
    case Kind::processing:
        drawSpinner(painter, QPointF(shape.left() + 22, shape.center().y()), spin);
        drawText(painter, shape.adjusted(40, 0, -kTextPad / 2, 0), model.phase.text, false);
        break;
    case Kind::done:
        drawCheck(painter, QPointF(shape.left() + 22, shape.center().y()));
        drawText(painter, shape.adjusted(40, 0, -kTextPad / 2, 0), model.phase.text, false);
        break;
    case Kind::recording: {
        drawRoundButton(painter, layout.cancel, QColor(255, 255, 255, model.hovering ? 70 : 45));
        painter.setPen(QPen(Qt::white, 2, Qt::SolidLine, Qt::RoundCap));
        const QPointF c = layout.cancel.center();
        painter.drawLine(c + QPointF(-5, -5), c + QPointF(5, 5));
        painter.drawLine(c + QPointF(-5, 5), c + QPointF(5, -5));
        drawRoundButton(painter, layout.stop, kRecordingRed);
        painter.setBrush(Qt::white);
        painter.setPen(Qt::NoPen);
        painter.drawRoundedRect(QRectF(layout.stop.center() - QPointF(5, 5), QSizeF(10, 10)), 2, 2);
        QFont digits;
        digits.setPixelSize(12);
        digits.setStyleHint(QFont::Monospace);
        painter.setFont(digits);
        painter.setPen(Qt::white);
        if (bottom) {
            const double badge = model.captures > 0 ? 36 : 0;
            const QRectF wave(layout.cancel.right() + 10, shape.top() + 10,
                              shape.width() - 2 * kButton - 90 - badge, shape.height() - 20);
            drawWaveform(painter, wave, model.levels, false);
            painter.setPen(Qt::white);
            painter.drawText(QRectF(wave.right() + 6, shape.top(), 40, shape.height()),
                             Qt::AlignVCenter | Qt::AlignLeft, model.timeText());
            if (model.captures > 0) {
                const QRectF pill(layout.stop.left() - 40, shape.center().y() - 10, 32, 20);
                painter.setBrush(QColor(255, 255, 255, 50));
                painter.setPen(Qt::NoPen);
                painter.drawRoundedRect(pill, 10, 10);
                painter.setPen(Qt::white);
                painter.drawText(pill, Qt::AlignCenter, QString::number(model.captures));
            }
        } else {
            const QRectF wave(shape.left() + 10, layout.cancel.bottom() + 10, shape.width() - 20,
                              shape.height() - 2 * kButton - 70);
            drawWaveform(painter, wave, model.levels, true);
            painter.setPen(Qt::white);
            painter.drawText(QRectF(shape.left(), wave.bottom() + 4, shape.width(), 20),
                             Qt::AlignCenter, model.timeText());
        }
        break;
    }
    case Kind::notice: {
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(255, 255, 255, 40));
        const QRectF icon(shape.left() + 12, shape.center().y() - 10, 20, 20);
        painter.drawEllipse(icon);
        const double right =
            layout.action.isEmpty() ? shape.right() - 16 : layout.action.left() - 8;
        drawText(painter,
                 QRectF(icon.right() + 10, shape.top(), right - icon.right() - 10, shape.height()),
                 model.phase.text, model.noticeWrap);
        if (!layout.action.isEmpty()) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(model.noticeProminent ? QColor(255, 255, 255, 230)
                                                   : QColor(255, 255, 255, 45));
            painter.drawRoundedRect(layout.action, 13, 13);
            painter.setFont(buttonFont());
            painter.setPen(model.noticeProminent ? Qt::black : Qt::white);
            painter.drawText(layout.action, Qt::AlignCenter, model.noticeAction);
        }
        break;
    }
    }
}

PillView::PillView(PillModel& model, QWidget* parent)
    : QWidget(parent)
    , m_model(model)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setFocusPolicy(Qt::NoFocus);
}

void PillView::advanceSpinner()
{
    const Kind kind = m_model.phase.kind;
    if (kind != Kind::starting && kind != Kind::processing)
        return;
    m_spin = std::fmod(m_spin + 1.0 / 30, 1.0);
    update();
}

void PillView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    paintPill(painter, m_model, QRectF(rect()), m_spin);
}

void PillView::mousePressEvent(QMouseEvent* event)
{
    if (m_model.suppressTap)
        return;
    const PillLayout layout = currentLayout();
    const QPointF at = event->position();
    if (layout.start.contains(at))
        m_model.onRecord();
    else if (layout.stop.contains(at))
        m_model.onStop();
    else if (layout.cancel.contains(at))
        m_model.onCancel();
    else if (layout.action.contains(at))
        m_model.onNoticeAction();
}

} // namespace quillon::pill
