/*
 * Paints the updater's phase as a banner and mirrors it in the check button. Both views hold the
 * updater by reference, so it has to outlive them, and both run follow on each change signal to
 * refresh their state. The banner's lines feed its size, its accessible name and its painting,
 * which keeps the three in step. Clicks go back to the updater, whose next change brings the views
 * up to date.
 */
#include "ui/updates/UpdateViews.h"

#include "services/L.h"
#include "ui/components/Spinner.h"
#include "ui/looks/FittedFont.h"
#include "ui/looks/Fonts.h"
#include "ui/looks/Mirroring.h"
#include "ui/looks/Palette.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

namespace quillon::ui {

using support::UpdatePhase;

namespace {

constexpr double kFirstLineSize = 13;
constexpr double kSecondLineSize = 12;
constexpr int kLineGap = 2;
constexpr double kProgressScale = 0.8;
// A line too long for the banner shrinks to this share of its size before it is cut.
constexpr double kLineShrink = 0.8;
// Scaled by kProgressScale, the spinner is painted 12.8 wide: 16 * 0.8.
constexpr double kProgressSide = 16;

} // namespace

UpdateBanner::UpdateBanner(support::Updater& updater, QWidget* parent)
    : PaintedButton(parent)
    , m_updater(updater)
    , m_turn(new Turn(*this, spinner::kRound))
{
    connect(&m_updater, &support::Updater::changed, this, [this] { follow(); });
    connect(this, &QAbstractButton::clicked, this, [this] { m_updater.installWhenIdle(); });
    // The signal tells only of later changes, so the present phase is taken over here.
    follow();
}

void UpdateBanner::follow()
{
    const UpdatePhase phase = m_updater.phase();
    setVisible(phase != UpdatePhase::none);
    // A disabled button emits no click, so an install can be asked for only in the ready phase,
    // not again once queued or installing.
    setEnabled(phase == UpdatePhase::ready);
    // The text is painted by hand, so assistive tools get it from here.
    setAccessibleName(lines().join(QLatin1Char(' ')));
    // The number of lines may have changed, and with it the height that sizeHint gives.
    updateGeometry();
    update();
}

QStringList UpdateBanner::lines() const
{
    switch (m_updater.phase()) {
    case UpdatePhase::none:
        return {};
    case UpdatePhase::preparing:
        return {L(QStringLiteral("update.preparing"))};
    case UpdatePhase::ready:
    case UpdatePhase::queued:
    case UpdatePhase::installing:
        break;
    }
    const UpdatePhase phase = m_updater.phase();
    return {L(QStringLiteral("update.available"), {m_updater.version()}),
            L(phase == UpdatePhase::installing ? QStringLiteral("update.installing")
              : phase == UpdatePhase::queued   ? QStringLiteral("update.queued")
                                               : QStringLiteral("update.restart"))};
}

// An empty result makes paintEvent draw the spinner instead.
std::optional<QColor> UpdateBanner::dotColour() const
{
    switch (m_updater.phase()) {
    case UpdatePhase::ready:
        return palette::brand();
    case UpdatePhase::queued:
        return palette::kInkTertiary.in(*this);
    default:
        return std::nullopt;
    }
}

QSize UpdateBanner::sizeHint() const
{
    const int lineCount = int(lines().size());
    const int text =
        lineCount == 0
            ? 0
            : QFontMetrics(systemFont(kFirstLineSize)).height() +
                  (lineCount > 1 ? kLineGap + QFontMetrics(systemFont(kSecondLineSize)).height()
                                 : 0);
    // The width covers just the icon and the side paddings, 20 + 2 * 12 = 44. The text is left
    // out, so a long translation cannot widen the sidebar; painting shrinks or cuts it to the
    // width given.
    return {kIconWidth + 2 * kSidePadding, text + 2 * kVerticalPadding + kBelow};
}

void UpdateBanner::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    applyPressScale(painter);
    const UpdatePhase phase = m_updater.phase();
    // The half-pixel inset puts the one-pixel border on whole pixels. The strip of kBelow under
    // the box stays unpainted and serves as the gap to what follows.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5 - kBelow);
    const bool lit = phase == UpdatePhase::ready && hovered();
    painter.setPen(QPen(palette::kLine.in(*this), 1));
    painter.setBrush((lit ? palette::kHover : palette::kCard).in(*this));
    painter.drawRoundedRect(box, kRadius, kRadius);

    // The indicator and then the lines, from the leading edge.
    const QRectF whole(rect());
    const QRectF icon = visualRect(
        *this, whole, QRectF(box.left() + kSidePadding, box.top(), kIconWidth, box.height()));
    if (const std::optional<QColor> dot = dotColour()) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(*dot);
        painter.drawEllipse(QRectF(icon.center().x() - kDotSide / 2,
                                   icon.center().y() - kDotSide / 2, kDotSide, kDotSide));
    } else {
        const double side = kProgressSide * kProgressScale;
        paintSpinner(painter,
                     QRectF(icon.center().x() - side / 2, icon.center().y() - side / 2, side, side),
                     palette::kInkSecondary.in(*this), m_turn->value());
    }

    const QStringList shown = lines();
    // Positions are worked out from left to right and mirrored by visualRect when drawn. In a
    // banner 208 wide the box runs from 0.5 to 207.5, so the text starts at 0.5 + 12 + 20 + 10 =
    // 42.5 and has 207.5 - 12 - 42.5 = 153 to fill.
    const double x = box.left() + kSidePadding + kIconWidth + kSpacing;
    const double width = box.right() - kSidePadding - x;
    paintInDirectionOf(painter, *this);
    double y = box.top() + kVerticalPadding;
    for (qsizetype i = 0; i < shown.size(); ++i) {
        const bool first = i == 0;
        const bool preparing = phase == UpdatePhase::preparing;
        QFont font = systemFont(first ? kFirstLineSize : kSecondLineSize,
                                first && !preparing                     ? QFont::DemiBold
                                : !first && phase == UpdatePhase::ready ? QFont::Medium
                                                                        : QFont::Normal);
        // The single line of the preparing phase is a quiet status, so it goes without the bold
        // weight and strong ink of a first line.
        QColor colour = (first && !preparing ? palette::kInk : palette::kInkSecondary).in(*this);
        if (!first && phase == UpdatePhase::ready)
            colour = palette::brand();
        // Each line keeps its place: a shrunk one is drawn on the same baseline.
        const QFontMetrics metrics(font);
        const QFont fitted = fittedFont(font, shown[i], width, kLineShrink);
        painter.setFont(fitted);
        painter.setPen(colour);
        // With an ascent of 12 at full size and 10 once shrunk, the text starts 2 lower and so
        // meets the same baseline.
        const double top = y + metrics.ascent() - QFontMetricsF(fitted).ascent();
        painter.drawText(visualRect(*this, whole, QRectF(x, top, width, metrics.height())),
                         visualAlignment(*this, Qt::AlignLeading | Qt::AlignTop) |
                             Qt::TextSingleLine,
                         fittedText(fitted, shown[i], width));
        // The step uses the unshrunk height, as sizeHint does, so shrinking a line never moves the
        // next one.
        y += metrics.height() + kLineGap;
    }
}

UpdateCheckButton::UpdateCheckButton(support::Updater& updater, QWidget* parent)
    : SoftButton(QString(), Role::normal, parent)
    , m_updater(updater)
{
    setDisabledOpacity(kDisabledOpacity);
    connect(&m_updater, &support::Updater::changed, this, [this] { follow(); });
    connect(this, &QAbstractButton::clicked, this, [this] { m_updater.primaryAction(); });
    follow();
}

void UpdateCheckButton::follow()
{
    setText(L(m_updater.phase() == UpdatePhase::ready ? QStringLiteral("update.restart")
                                                      : QStringLiteral("main.about.check")));
    // The updater decides when a check or restart may be asked for; the button keeps no rule of
    // its own.
    setEnabled(m_updater.menuState().enabled);
    updateGeometry();
}

} // namespace quillon::ui
