/*
 * Paints the onboarding pictures with QPainter from shapes, text and palette colours. The moving
 * ones read frameSeconds() in their paint event and pass that time to the pure functions in the
 * illustration namespace, so a frame depends on the time and not on the frame before it.
 * SwitchVisual and SuccessVisual instead hold one animated value, started from showEvent, and
 * paint what it has reached. Pieces are painted back to front, so moving a call changes what
 * covers what.
 */
#include "onboarding/StepIllustrations.h"

#include "onboarding/OnboardingPalette.h"
#include "platform/Appearance.h"
#include "services/L.h"
#include "ui/looks/FittedFont.h"
#include "ui/looks/Fonts.h"
#include "ui/looks/Mirroring.h"
#include "ui/looks/Palette.h"
#include "ui/looks/Symbols.h"

#include <QEasingCurve>
#include <QPainter>
#include <QVariantAnimation>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace quillon::onboarding {

namespace illustration {

// Two sines of different pace make the sideways sweep wander instead of swinging evenly. The point
// stays within 36 of the origin across (26 + 10) and within 9 up or down.
QPointF laserAt(double seconds, QPointF origin)
{
    return {origin.x() + 26 * std::sin(7.3 * seconds) + 10 * std::sin(13 * seconds),
            origin.y() + 9 * std::cos(9.1 * seconds)};
}

// A rectified sine adds up to 12 to a floor of 3, weighted by an envelope that is 0.5 at the ends
// and 1 in the middle. So bar 5 peaks at 0.8 * (3 + 12) = 12, bars 0 and 10 at 0.8 * (3 + 6) =
// 7.2. The phase shift of 0.8 * i makes the wave travel. The 10 in the envelope is the last index
// and must change together with kMiniPillBars.
double miniPillBar(int i, double seconds)
{
    constexpr double pi = std::numbers::pi;
    return 0.8 * (3 + 12 * std::abs(std::sin(0.8 * i + 5 * seconds)) *
                          (0.5 + 0.5 * std::sin(pi * i / 10)));
}

// Spreads n points over an ellipse and turns them by 0.35 radians a second, a full round in about
// 18 seconds. n must not be 0. With n = 8 at 0 seconds, i = 2 is a quarter turn, (0, 92): straight
// below the centre, as y grows downwards, so the round runs clockwise.
QPointF greetingOffset(int i, int n, double seconds)
{
    const double angle = 2 * std::numbers::pi * i / n + 0.35 * seconds;
    return {112 * std::cos(angle), 92 * std::sin(angle)};
}

const QStringList& greetings()
{
    static const QStringList kGreetings = {
        QStringLiteral("Hello"), QStringLiteral("你好"),    QStringLiteral("こんにちは"),
        QStringLiteral("Hola"),  QStringLiteral("Bonjour"), QStringLiteral("안녕하세요"),
        QStringLiteral("Hallo"), QStringLiteral("Olá")};
    return kGreetings;
}

} // namespace illustration

namespace {

// The illustrations fill the stage inside its inset.
constexpr QSize kArea{306, 276};
// The box the laser's centre is given in: the stage's size.
constexpr QSizeF kLaserBox{330, 300};
// This lies 30 left of and 5 above the middle of kLaserBox. drawLaserTrail keeps that offset from
// the widget's own middle, which in 306 by 276 gives (123, 133).
constexpr QPointF kLaserCentre{135, 145};
constexpr int kTrailSegments = 24;
constexpr double kTrailSpan = 0.35;
constexpr int kMiniPillBars = 11;

QColor withAlpha(QColor colour, double alpha)
{
    colour.setAlphaF(alpha);
    return colour;
}

// The half-point inset keeps the 1-point stroke wholly inside rect. Pen and brush stay set on the
// painter, so callers choose their own before drawing on.
void strokedCard(QPainter& painter, const QWidget& on, const QRectF& rect, double radius)
{
    painter.setPen(QPen(palette::kLine.in(on), 1));
    painter.setBrush(palette::kCard.in(on));
    painter.drawRoundedRect(rect.adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
}

// Stores no past points: the trail is laserAt evaluated again over the last 0.35 seconds. Segment
// 0 begins at t - 0.35 and segment 23 ends at t, where the dot sits. One segment's end is the next
// one's start, so the line has no gaps.
void drawLaserTrail(QPainter& painter, const QWidget& on, double t)
{
    const QPointF origin(on.width() / 2.0 - kLaserBox.width() / 2 + kLaserCentre.x(),
                         on.height() / 2.0 - kLaserBox.height() / 2 + kLaserCentre.y());
    const QColor accent = palette::kAccent.in(on);
    for (int k = 0; k < kTrailSegments; ++k) {
        const double s0 = t - (kTrailSegments - k) * kTrailSpan / kTrailSegments;
        const double s1 = t - (kTrailSegments - 1 - k) * kTrailSpan / kTrailSegments;
        // From tail to head the opacity climbs from 0.25 to about 0.97 and the width from 0.6 to
        // about 3.7, which is why the segments are separate lines with round caps covering the
        // joints.
        QPen pen(withAlpha(accent, 0.25 + k * 0.75 / kTrailSegments),
                 0.6 + k * 3.2 / kTrailSegments, Qt::SolidLine, Qt::RoundCap, Qt::MiterJoin);
        pen.setMiterLimit(10);
        painter.setPen(pen);
        painter.drawLine(illustration::laserAt(s0, origin), illustration::laserAt(s1, origin));
    }
    painter.setPen(Qt::NoPen);
    painter.setBrush(accent);
    painter.drawEllipse(illustration::laserAt(t, origin), 3, 3);
}

void drawMiniPill(QPainter& painter, const QWidget& on, QPointF centre, double t)
{
    constexpr double kDot = 6;
    constexpr double kBar = 2;
    constexpr double kBarSpacing = 2;
    constexpr double kHeight = 24;
    const double bars = kMiniPillBars * kBar + (kMiniPillBars - 1) * kBarSpacing;
    // Margin, dot, gap, bars, margin: 10 + 6 + 6 + 42 + 10 = 74, the 42 being 11 bars and 10 gaps
    // of 2. The x positions below repeat the 10 and the 6 and must change with them.
    const double width = 10 + kDot + 6 + bars + 10;
    const QRectF pill(centre.x() - width / 2, centre.y() - kHeight / 2, width, kHeight);
    painter.setPen(QPen(palette::kLine.in(on), 1.2));
    painter.setBrush(palette::kCard.in(on));
    painter.drawRoundedRect(pill.adjusted(0.6, 0.6, -0.6, -0.6), kHeight / 2, kHeight / 2);
    painter.setPen(Qt::NoPen);
    // The dot leads, the bars follow it.
    const auto placed = [&](const QRectF& logical) { return ui::visualRect(on, pill, logical); };
    painter.setBrush(withAlpha(palette::kAccent.in(on), 0.6 + 0.4 * std::sin(4 * t)));
    painter.drawEllipse(placed(QRectF(pill.left() + 10, centre.y() - kDot / 2, kDot, kDot)));
    painter.setBrush(palette::kInkMuted.in(on));
    double x = pill.left() + 10 + kDot + 6;
    for (int i = 0; i < kMiniPillBars; ++i) {
        const double tall = illustration::miniPillBar(i, t);
        painter.drawRoundedRect(placed(QRectF(x, centre.y() - tall / 2, kBar, tall)), 1, 1);
        x += kBar + kBarSpacing;
    }
}

void drawText(QPainter& painter, const QRectF& rect, const QString& text, const QFont& font,
              QColor colour, Qt::Alignment alignment = Qt::AlignCenter)
{
    painter.setPen(colour);
    painter.setFont(font);
    painter.drawText(rect, int(alignment), text);
}

} // namespace

WelcomeVisual::WelcomeVisual(QWidget* parent)
    : LivePicture(parent)
{
    setFixedSize(kArea);
}

void WelcomeVisual::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    ui::paintInDirectionOf(painter, *this);
    const double t = frameSeconds();
    const QPointF centre(width() / 2.0, height() / 2.0);
    // The text block stands at the leading edge of its 210 points.
    const auto placed = [&](const QRectF& logical) {
        return ui::visualRect(*this, QRectF(rect()), logical);
    };
    strokedCard(painter, *this, QRectF(centre.x() - 125, centre.y() - 22 - 85, 250, 170), 12);
    // The text block: three lines and the sample button, 210 wide, raised by 28.
    const QFont buttonFont = ui::systemFont(10, QFont::Medium);
    const QString sample = L("onb.learn.sampleButton");
    const double buttonHeight = QFontMetricsF(buttonFont).height() + 8;
    // Three bars, a gap of 8 after each, 6 more and the button. The loop's three steps of 16 and
    // the 6 after it reach the same 54 before the button; if the two disagree, the block is no
    // longer centred on its height.
    const double blockHeight = 3 * 8 + 3 * 8 + 6 + buttonHeight;
    double y = centre.y() - 28 - blockHeight / 2;
    const double left = centre.x() - 105;
    painter.setPen(Qt::NoPen);
    painter.setBrush(palette::kLine.in(*this));
    for (const double length : {150.0, 190.0, 120.0}) {
        painter.drawRoundedRect(placed(QRectF(left, y, length, 8)), 3, 3);
        y += 16;
    }
    y += 6;
    const QRectF button = placed(
        QRectF(left, y, QFontMetricsF(buttonFont).horizontalAdvance(sample) + 22, buttonHeight));
    painter.setPen(QPen(palette::kLine.in(*this), 1.2));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(button.adjusted(0.6, 0.6, -0.6, -0.6), buttonHeight / 2,
                            buttonHeight / 2);
    drawText(painter, button, sample, buttonFont, palette::kInkMuted.in(*this));
    drawLaserTrail(painter, *this, t);
    drawMiniPill(painter, *this, centre + QPointF(0, 112), t);
}

// The fade starts at the earlier state and showEvent sends it to m_on. Starting it at m_on would
// leave nothing to slide.
SwitchVisual::SwitchVisual(bool on, bool wasOn, QWidget* parent)
    : QWidget(parent)
    , m_on(on)
    // A brisk ease-out: a spring damped this much overshoots by about 1 %, which no eye sees.
    , m_knob(new ui::Fade(*this, kSlide, wasOn, QEasingCurve(QEasingCurve::OutCubic)))
{
    setFixedSize(kArea);
}

double SwitchVisual::knob() const
{
    return m_knob->value();
}

void SwitchVisual::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    m_knob->set(m_on);
}

namespace {

constexpr double kLeastNameScale = 0.75;

} // namespace

void SwitchVisual::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    ui::paintInDirectionOf(painter, *this);
    constexpr double kWidth = 250;
    constexpr double kRow = 46;
    constexpr double kHeading = 24;
    const QRectF area((width() - kWidth) / 2, (height() - kHeading - kRow) / 2, kWidth,
                      kHeading + kRow);
    // Each piece is placed from the leading edge, where the direction shows it.
    const auto placed = [&](const QRectF& logical) { return ui::visualRect(*this, area, logical); };
    const QFont headingFont = ui::systemFont(12, QFont::DemiBold);
    drawText(painter, placed(QRectF(area.left() + 4, area.top(), kWidth - 4, kHeading - 6)),
             L("onb.ax.title"), headingFont, palette::kInkMuted.in(*this),
             ui::visualAlignment(*this, Qt::AlignVCenter | Qt::AlignLeading));
    const QRectF card(area.left(), area.top() + kHeading, kWidth, kRow);
    strokedCard(painter, *this, card, 12);
    const QColor accent = palette::kAccent.in(*this);
    // The tint depends on the target state and not on the slide, so a picture made for on has none
    // even while the knob still travels.
    if (!m_on) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(withAlpha(accent, 0.08));
        painter.drawRoundedRect(card.adjusted(1, 1, -1, -1), 11, 11);
    }
    const QRectF tile(card.left() + 14, card.center().y() - 12, 24, 24);
    painter.setPen(Qt::NoPen);
    painter.setBrush(accent);
    painter.drawRoundedRect(placed(tile), 6, 6);
    ui::drawSymbol(painter, ui::Symbol::sliders, placed(tile.adjusted(6, 6, -6, -6)),
                   QColor(Qt::white));
    const QRectF track(card.right() - 14 - 34, card.center().y() - 10, 34, 20);
    const QString title = L("onb.visual.axSwitch");
    const QRectF name(tile.right() + 10, card.top(), track.left() - 8 - tile.right() - 10, kRow);
    // A long name takes a second line, and only then shrinks a little.
    QFont font = ui::systemFont(13, QFont::DemiBold);
    const double fullSize = font.pointSizeF();
    // Measures with the font as it is at each call, since the lambda holds it by reference. The
    // width test catches a single word too long to wrap.
    const auto fits = [&] {
        const QRectF needed = QFontMetricsF(font).boundingRect(name, Qt::TextWordWrap, title);
        return needed.width() <= name.width() && needed.height() <= name.height() - 6;
    };
    // Shrinks in steps of 5 % of the full size until the title fits or about 75 % is reached. At
    // that smallest size the name is drawn even if it still does not fit.
    for (double scale = 1; !fits() && scale > kLeastNameScale; scale -= 0.05)
        font.setPointSizeF(fullSize * (scale - 0.05));
    painter.setPen(palette::kInk.in(*this));
    painter.setFont(font);
    painter.drawText(placed(name),
                     int(ui::visualAlignment(*this, Qt::AlignVCenter | Qt::AlignLeading)) |
                         Qt::TextWordWrap,
                     title);
    painter.setPen(Qt::NoPen);
    // The track's colour and the knob's place follow the slide.
    const double slid = m_knob->value();
    painter.setBrush(ui::blend(palette::kLine.in(*this), QColor(0x0A, 0x84, 0xFF),
                               std::clamp(slid, 0.0, 1.0)));
    const QRectF shownTrack = placed(track);
    painter.drawRoundedRect(shownTrack, 10, 10);
    painter.setBrush(Qt::white);
    // On is towards the trailing end.
    const double knob = layoutDirection() == Qt::RightToLeft ? -7 : 7;
    painter.drawEllipse(QPointF(shownTrack.center().x() + knob * (2 * slid - 1),
                                shownTrack.center().y()),
                        8, 8);
}

DialogVisual::DialogVisual(bool granted, QWidget* parent)
    : LivePicture(parent)
    , m_granted(granted)
{
    setFixedSize(kArea);
}

void DialogVisual::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    ui::paintInDirectionOf(painter, *this);
    const double pulse = 0.5 + 0.5 * std::sin(3 * frameSeconds());
    constexpr double kInset = 18;
    constexpr double kButton = 200;
    // The pieces and gaps below add up to 194. The steps of y must match: they put the allow
    // button at 132 and the next one at 168, which with its 26 ends at 194.
    const double contentHeight = 40 + 10 + 9 + 10 + 9 + 10 + 4 + 7 + 10 + 7 + 10 + 6 + 26 + 10 + 26;
    const QRectF dialog((width() - kButton - 2 * kInset) / 2,
                        (height() - contentHeight - 2 * kInset) / 2, kButton + 2 * kInset,
                        contentHeight + 2 * kInset);
    strokedCard(painter, *this, dialog, 16);
    // The dialog's pieces stand at its leading edge, its hint at the trailing corner.
    const auto placed = [&](const QRectF& logical) {
        return ui::visualRect(*this, QRectF(rect()), logical);
    };
    const QColor blue(0x0A, 0x84, 0xFF);
    double x = dialog.left() + kInset;
    double y = dialog.top() + kInset;
    painter.setPen(Qt::NoPen);
    painter.setBrush(withAlpha(blue, 0.85));
    const QRectF tile = placed(QRectF(x, y, 40, 40));
    painter.drawRoundedRect(tile, 9, 9);
    ui::drawSymbol(painter, ui::Symbol::raisedHandFilled, tile.adjusted(10, 10, -10, -10),
                   Qt::white);
    y += 40 + 10;
    painter.setBrush(withAlpha(palette::kInk.in(*this), 0.75));
    painter.drawRoundedRect(placed(QRectF(x, y, 190, 9)), 3, 3);
    y += 9 + 10;
    painter.drawRoundedRect(placed(QRectF(x, y, 150, 9)), 3, 3);
    y += 9 + 10 + 4;
    painter.setBrush(palette::kLine.in(*this));
    painter.drawRoundedRect(placed(QRectF(x, y, 180, 7)), 3, 3);
    y += 7 + 10;
    painter.drawRoundedRect(placed(QRectF(x, y, 160, 7)), 3, 3);
    y += 7 + 10 + 6;
    // Not passed through placed: the button fills the dialog's centred content width, so it stands
    // at the same place in both directions.
    const QRectF allow(x, y, kButton, 26);
    if (!m_granted) {
        painter.setPen(QPen(withAlpha(palette::kAccent.in(*this), pulse), 3));
        painter.setBrush(Qt::NoBrush);
        // The 3-wide pen is centred on its path, so a path 3.5 outside the button covers 2 to 5
        // outside it and leaves a gap of 2.
        const QRectF ring = allow.adjusted(-5 + 1.5, -5 + 1.5, 5 - 1.5, 5 - 1.5);
        painter.drawRoundedRect(ring, ring.height() / 2, ring.height() / 2);
        painter.setPen(Qt::NoPen);
    }
    painter.setBrush(m_granted ? palette::kGranted.in(*this) : blue);
    painter.drawRoundedRect(allow, 13, 13);
    drawText(painter, allow, m_granted ? QStringLiteral("✓") : L("onb.visual.allow"),
             ui::systemFont(12, QFont::DemiBold), Qt::white);
    y += 26 + 10;
    // drawText left a white pen behind, which would outline the next button.
    painter.setPen(Qt::NoPen);
    painter.setBrush(palette::kLine.in(*this));
    painter.drawRoundedRect(QRectF(x, y, kButton, 26), 13, 13);
    if (!m_granted) {
        const QFont font = ui::systemFont(11, QFont::DemiBold);
        const QString hint = L("onb.screen.dialogHint");
        const QSizeF size(QFontMetricsF(font).horizontalAdvance(hint) + 18,
                          QFontMetricsF(font).height() + 10);
        // The badge's trailing edge is fixed, 24 past the dialog's, so a longer hint grows towards
        // the leading side. It is painted last because it overlaps the dialog's outline.
        const QRectF badge = placed(QRectF(
            QPointF(dialog.right() - size.width() + 24, dialog.bottom() - size.height() - 42),
            size));
        painter.setBrush(palette::kAccent.in(*this));
        painter.drawRoundedRect(badge, size.height() / 2, size.height() / 2);
        drawText(painter, badge, hint, font, Qt::white);
    }
}

GlobeVisual::GlobeVisual(QWidget* parent)
    : LivePicture(parent)
{
    setFixedSize(kArea);
}

void GlobeVisual::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPointF centre(width() / 2.0, height() / 2.0);
    // The globe: a circle with its meridian and parallels, in light strokes.
    const QColor muted = palette::kInkMuted.in(*this);
    painter.setPen(QPen(muted, 1.5));
    painter.setBrush(Qt::NoBrush);
    constexpr double kRadius = 30;
    painter.drawEllipse(centre, kRadius, kRadius);
    painter.drawEllipse(centre, kRadius * 0.45, kRadius);
    painter.drawLine(centre - QPointF(kRadius, 0), centre + QPointF(kRadius, 0));
    painter.drawLine(centre - QPointF(0, kRadius), centre + QPointF(0, kRadius));
    const double t = frameSeconds();
    const QStringList& words = illustration::greetings();
    const QFont font = ui::systemFont(13, QFont::Medium);
    const QFontMetricsF metrics(font);
    // The list's own length sets the spacing, so an added word needs no other change here. Chip
    // centres reach 112 to the side, which leaves 41 to the edge of a widget 306 wide: a chip
    // wider than 82 would be cut there.
    for (int i = 0; i < words.size(); ++i) {
        const QPointF at = centre + illustration::greetingOffset(i, int(words.size()), t);
        const QSizeF size(metrics.horizontalAdvance(words[i]) + 16, metrics.height() + 8);
        const QRectF chip(at - QPointF(size.width() / 2, size.height() / 2), size);
        strokedCard(painter, *this, chip, size.height() / 2);
        drawText(painter, chip, words[i], font, palette::kInk.in(*this));
    }
}

SuccessVisual::SuccessVisual(QWidget* parent)
    : QWidget(parent)
    , m_springIn(new QVariantAnimation(this))
{
    setFixedSize(kArea);
    constexpr int kSpringMs = 450;
    m_springIn->setDuration(kSpringMs);
    m_springIn->setStartValue(0.0);
    m_springIn->setEndValue(1.0);
    // OutBack runs past the end value by about a tenth before settling, so m_shown briefly exceeds
    // 1 and the mark swells to about 1.05 of its size.
    m_springIn->setEasingCurve(QEasingCurve::OutBack);
    connect(m_springIn, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        m_shown = value.toDouble();
        update();
    });
}

// Once the mark has begun to appear, m_shown is no longer 0, so hiding and showing the same widget
// does not replay the animation.
void SuccessVisual::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Springs in once, each time it is made; shown at once where the desktop asks for less motion.
    if (m_springIn->state() != QAbstractAnimation::Stopped || m_shown != 0)
        return;
    if (platform::appearance().reduceMotion()) {
        m_shown = 1;
        update();
        return;
    }
    m_springIn->start();
}

void SuccessVisual::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    constexpr double kMark = 86;
    const double scale = 0.5 + 0.5 * m_shown;
    // Clamped because of the overshoot, which is meant for the scale alone: an opacity has to stay
    // within 0 to 1.
    painter.setOpacity(std::clamp(m_shown, 0.0, 1.0));
    // Moving the origin to the middle first makes the mark grow from its centre; scaling first
    // would shrink the offset too.
    painter.translate(width() / 2.0, height() / 2.0);
    painter.scale(scale, scale);
    painter.setPen(Qt::NoPen);
    painter.setBrush(palette::kGranted.in(*this));
    painter.drawEllipse(QPointF(0, 0), kMark / 2, kMark / 2);
    QPen check(Qt::white, 8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    painter.setPen(check);
    painter.drawPolyline(QPolygonF({QPointF(-18, 1), QPointF(-5, 14), QPointF(19, -12)}));
}

} // namespace quillon::onboarding
