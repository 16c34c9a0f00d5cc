#include "pill/SnapOverlay.h"

#include "core/Clock.h"
#include "pill/PillTransitions.h"
#include "pill/PillWindow.h"
#include "services/L.h"
#include "ui/looks/PaintedShape.h"

#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>

#include <cmath>

namespace quillon::pill {

namespace {

constexpr double kTargetLength = 120;
constexpr double kTargetThickness = 34;
constexpr double kTargetInset = 6;
constexpr double kLabelAboveBottomTarget = 22;
constexpr double kLabelInsideSideTarget = 70;
constexpr double kLeftLabelX = 110;
constexpr double kBorderWidth = 1.5;
constexpr double kHighlightFill = 0.35;
constexpr double kPlainFill = 0.12;
constexpr double kSolidBorder = 0.9;
constexpr double kDashedBorder = 0.5;
constexpr double kFrameInterval = 1.0 / 60;

QFont labelFont()
{
    QFont font;
    font.setPixelSize(12);
    font.setWeight(QFont::Medium);
    return font;
}

// A target `highlighted` of the way from its plain style (0) to its highlighted one (1): the fill
// between the two, the dashed border fading out as the solid one fades in.
void drawTarget(QPainter& painter, const QRectF& target, double highlighted)
{
    painter.save();
    const double radius = std::min(target.width(), target.height()) / 2 - kBorderWidth / 2;
    const QRectF inside =
        target.adjusted(kBorderWidth / 2, kBorderWidth / 2, -kBorderWidth / 2, -kBorderWidth / 2);
    painter.setPen(Qt::NoPen);
    painter.setBrush(
        QColor::fromRgbF(0, 0, 0, float(kPlainFill + (kHighlightFill - kPlainFill) * highlighted)));
    painter.drawRoundedRect(inside, radius, radius);
    painter.setBrush(Qt::NoBrush);
    if (highlighted > 0) {
        painter.setPen(
            QPen(QColor::fromRgbF(1, 1, 1, float(kSolidBorder * highlighted)), kBorderWidth));
        painter.drawRoundedRect(inside, radius, radius);
    }
    if (highlighted < 1) {
        QPen dashed(QColor::fromRgbF(1, 1, 1, float(kDashedBorder * (1 - highlighted))),
                    kBorderWidth);
        // Dashes of 5 points with gaps of 4, in units of the line width.
        dashed.setDashPattern({5 / kBorderWidth, 4 / kBorderWidth});
        dashed.setDashOffset(0);
        painter.setPen(dashed);
        painter.drawRoundedRect(inside, radius, radius);
    }
    painter.restore();
}

QPointF labelCentre(const QSizeF& area, PillDock highlight)
{
    const double w = area.width();
    const double h = area.height();
    switch (highlight) {
    case PillDock::left:
        return {kLeftLabelX, h / 2};
    case PillDock::right:
        return {w - kTargetInset - kTargetThickness - kLabelInsideSideTarget, h / 2};
    case PillDock::bottom:
        break;
    }
    return {w / 2, h - kTargetInset - kTargetThickness - kLabelAboveBottomTarget};
}

// The part of `area` (a screen's area in points, as Qt rounds it from the screen's pixels) whose
// pixels surely lie on the screen. Qt rounds a window's position and its size to pixels apart, so
// a window as large as the area can come out a pixel larger than the screen (1366 pixels at a
// scale of 1.5 are 911 points, made 1367 pixels): the length is cut until the window's last
// pixel is one the area has whichever pixels its points were rounded from.
QRect withinScreenPixels(const QRect& area)
{
    const QScreen* screen = QGuiApplication::screenAt(area.center());
    if (!screen)
        return area;
    const double scale = screen->devicePixelRatio();
    // At a whole scale the points divide the pixels of the screens there are exactly.
    if (scale == std::round(scale))
        return area;
    const auto fitted = [scale](int start, int length) {
        const int surelyEnds =
            int(std::ceil((start - 0.5) * scale)) + int(std::ceil((length - 0.5) * scale));
        const int firstPixel = qRound(start * scale);
        while (length > 0 && firstPixel + qRound(length * scale) > surelyEnds)
            --length;
        return length;
    };
    const QPoint origin = screen->geometry().topLeft();
    return {area.topLeft(), QSize(fitted(area.x() - origin.x(), area.width()),
                                  fitted(area.y() - origin.y(), area.height()))};
}

} // namespace

const QRectF& SnapLayout::target(PillDock dock) const
{
    switch (dock) {
    case PillDock::left:
        return left;
    case PillDock::right:
        return right;
    case PillDock::bottom:
        break;
    }
    return bottom;
}

double snapChangeProgress(double age)
{
    return Animation::easeOut(kSnapHighlightSeconds).progress(age);
}

SnapLayout layoutSnap(const QSizeF& area, PillDock highlight, std::optional<SnapChange> change)
{
    const double w = area.width();
    const double h = area.height();
    auto centred = [](QPointF centre, double width, double height) {
        return QRectF(centre.x() - width / 2, centre.y() - height / 2, width, height);
    };
    SnapLayout layout;
    layout.bottom =
        centred({w / 2, h - kTargetInset - kTargetThickness / 2}, kTargetLength, kTargetThickness);
    layout.left =
        centred({kTargetInset + kTargetThickness / 2, h / 2}, kTargetThickness, kTargetLength);
    layout.right =
        centred({w - kTargetInset - kTargetThickness / 2, h / 2}, kTargetThickness, kTargetLength);
    layout.labelCentre = labelCentre(area, highlight);
    if (change) {
        const QPointF from = labelCentre(area, change->from);
        layout.labelCentre = from + (layout.labelCentre - from) * change->progress;
    }
    return layout;
}

void paintSnap(QPainter& painter, const QSizeF& area, PillDock highlight,
               std::optional<SnapChange> change)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const SnapLayout layout = layoutSnap(area, highlight, change);
    const double progress = change ? change->progress : 1;
    for (PillDock dock : {PillDock::bottom, PillDock::left, PillDock::right}) {
        double highlighted = dock == highlight ? progress : 0;
        if (change && dock == change->from)
            highlighted += 1 - progress;
        drawTarget(painter, layout.target(dock), highlighted);
    }
    const QString label = L(QStringLiteral("pill.dropHere"));
    const QFontMetricsF metrics(labelFont());
    const QSizeF size(metrics.horizontalAdvance(label) + 20, metrics.height() + 10);
    const QRectF capsule(layout.labelCentre.x() - size.width() / 2,
                         layout.labelCentre.y() - size.height() / 2, size.width(), size.height());
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor::fromRgbF(0, 0, 0, 0.8f));
    painter.drawRoundedRect(capsule, size.height() / 2, size.height() / 2);
    painter.setFont(labelFont());
    painter.setPen(Qt::white);
    painter.drawText(capsule, Qt::AlignCenter, label);
    painter.restore();
}

class SnapOverlay::View : public QWidget
{
public:
    explicit View(const SnapOverlay& overlay)
        : QWidget(nullptr, kPillWindowFlags | Qt::WindowTransparentForInput)
        , m_overlay(overlay)
    {
        setWindowTitle(QStringLiteral("Quillon snap"));
        setAttribute(Qt::WA_TranslucentBackground);
        setAttribute(Qt::WA_ShowWithoutActivating);
        setAttribute(Qt::WA_X11DoNotAcceptFocus);
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFocusPolicy(Qt::NoFocus);
        // Qt keeps it out of the clicks altogether.
        new ui::PaintedShape(*this, ui::PaintedShape::Clicks::setByOwner);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        paintSnap(painter, QSizeF(size()), m_overlay.highlight(), m_overlay.change());
    }

private:
    const SnapOverlay& m_overlay;
};

SnapOverlay::SnapOverlay() = default;
SnapOverlay::~SnapOverlay() = default;

void SnapOverlay::show(const QRectF& visibleFrame, PillDock highlight)
{
    if (!m_window)
        m_window = std::make_unique<View>(*this);
    const QRect frame = withinScreenPixels(visibleFrame.toRect());
    if (m_window->geometry() != frame)
        m_window->setGeometry(frame);
    if (m_highlight != highlight) {
        // A drag's first highlight shows at once; later ones move.
        m_from = m_window->isVisible() ? m_highlight : highlight;
        m_highlight = highlight;
        m_changedAt = currentClock().uptime();
        m_window->update();
        m_animation = Timer::repeating(mainExecutor(), Seconds(kFrameInterval), [this] {
            if (!change())
                m_animation.cancel();
            m_window->update();
        });
    }
    if (!m_window->isVisible())
        m_window->show();
}

void SnapOverlay::hide()
{
    if (m_window)
        m_window->hide();
}

std::optional<SnapChange> SnapOverlay::change() const
{
    const double age = currentClock().uptime() - m_changedAt;
    if (m_from == m_highlight || age >= kSnapHighlightSeconds)
        return std::nullopt;
    return SnapChange{m_from, snapChangeProgress(age)};
}

bool SnapOverlay::isVisible() const
{
    return m_window && m_window->isVisible();
}

} // namespace quillon::pill
