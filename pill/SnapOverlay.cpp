#include "pill/SnapOverlay.h"

#include "pill/PillWindow.h"
#include "services/L.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

namespace quillon::pill {

namespace {

constexpr double kTargetLength = 120;
constexpr double kTargetThickness = 34;
constexpr double kTargetInset = 6;
constexpr double kLabelAboveBottomTarget = 22;
constexpr double kLabelInsideSideTarget = 70;
constexpr double kLeftLabelX = 110;
constexpr double kBorderWidth = 1.5;

QFont labelFont()
{
    QFont font;
    font.setPixelSize(12);
    font.setWeight(QFont::Medium);
    return font;
}

void drawTarget(QPainter& painter, const QRectF& target, bool highlighted)
{
    painter.save();
    const double radius = std::min(target.width(), target.height()) / 2;
    const QRectF inside =
        target.adjusted(kBorderWidth / 2, kBorderWidth / 2, -kBorderWidth / 2, -kBorderWidth / 2);
    painter.setBrush(QColor::fromRgbF(0, 0, 0, highlighted ? 0.35f : 0.12f));
    QPen border(QColor::fromRgbF(1, 1, 1, highlighted ? 0.9f : 0.5f), kBorderWidth);
    if (!highlighted) {
        // Dashes of 5 points with gaps of 4, in units of the line width.
        border.setDashPattern({5 / kBorderWidth, 4 / kBorderWidth});
        border.setDashOffset(0);
    }
    painter.setPen(border);
    painter.drawRoundedRect(inside, radius - kBorderWidth / 2, radius - kBorderWidth / 2);
    painter.restore();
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

SnapLayout layoutSnap(const QSizeF& area, PillDock highlight)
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
    switch (highlight) {
    case PillDock::bottom:
        layout.labelCentre = {w / 2, h - kTargetInset - kTargetThickness - kLabelAboveBottomTarget};
        break;
    case PillDock::left:
        layout.labelCentre = {kLeftLabelX, h / 2};
        break;
    case PillDock::right:
        layout.labelCentre = {w - kTargetInset - kTargetThickness - kLabelInsideSideTarget, h / 2};
        break;
    }
    return layout;
}

void paintSnap(QPainter& painter, const QSizeF& area, PillDock highlight)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const SnapLayout layout = layoutSnap(area, highlight);
    for (PillDock dock : {PillDock::bottom, PillDock::left, PillDock::right})
        drawTarget(painter, layout.target(dock), dock == highlight);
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
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        paintSnap(painter, QSizeF(size()), m_overlay.highlight());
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
    if (QRectF(m_window->geometry()) != visibleFrame)
        m_window->setGeometry(visibleFrame.toRect());
    if (m_highlight != highlight) {
        m_highlight = highlight;
        m_window->update();
    }
    if (!m_window->isVisible())
        m_window->show();
}

void SnapOverlay::hide()
{
    if (m_window)
        m_window->hide();
}

bool SnapOverlay::isVisible() const
{
    return m_window && m_window->isVisible();
}

} // namespace quillon::pill
