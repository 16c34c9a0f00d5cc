/*
 * Paints the practice chat's avatar and send button as plain shapes, with nothing cached between
 * paints. The avatar's initial is fixed at construction, while its disc and dot are worked out
 * from the current layout direction on each call, so a switch to right-to-left needs only a
 * repaint. The dot is placed from the disc, and painting takes both from the same two methods.
 * Palette colours are likewise looked up while painting.
 */
#include "onboarding/ChatPieces.h"

#include "core/Text.h"

#include "onboarding/OnboardingPalette.h"
#include "services/L.h"
#include "ui/looks/Fonts.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace quillon::onboarding {

ChatAvatar::ChatAvatar(const QString& name, QWidget* parent)
    : QWidget(parent)
{
    // Taking a grapheme and not a QChar keeps a surrogate pair or a letter with combining marks
    // whole. An empty name leaves the initial empty, and the disc is drawn without a letter.
    const std::vector<QStringView> characters = text::graphemes(name);
    if (!characters.empty())
        m_initial = characters.front().toString();
    // One pixel more than the disc each way, 26 + 1 = 27, is the room for the dot's overhang,
    // which the widget's edge would otherwise clip.
    setFixedSize(kSide + kDotOffset, kSide + kDotOffset);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

QRectF ChatAvatar::disc() const
{
    const bool mirrored = layoutDirection() == Qt::RightToLeft;
    // Mirrored, the disc starts at x = 1, which moves the spare pixel to the left, under the dot.
    return {mirrored ? double(kDotOffset) : 0.0, 0, kSide, kSide};
}

QRectF ChatAvatar::dot() const
{
    const QRectF avatar = disc();
    const bool mirrored = layoutDirection() == Qt::RightToLeft;
    // Left to right this gives 26 - 8 + 1 = 19, so the dot ends at 27, the widget's edge; mirrored
    // it gives 1 - 1 = 0.
    const double x = mirrored ? avatar.left() - kDotOffset : avatar.right() - kDot + kDotOffset;
    return {x, avatar.bottom() - kDot + kDotOffset, kDot, kDot};
}

void ChatAvatar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF avatar = disc();
    QLinearGradient fill(avatar.topLeft(), avatar.bottomLeft());
    fill.setColorAt(0, QColor::fromRgbF(0.42f, 0.62f, 0.98f));
    fill.setColorAt(1, QColor::fromRgbF(0.32f, 0.47f, 0.9f));
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawEllipse(avatar);
    painter.setFont(ui::systemFont(kInitialSize, QFont::DemiBold));
    painter.setPen(Qt::white);
    painter.drawText(avatar, Qt::AlignCenter, m_initial);
    // The online dot, ringed in the card's colour inside its edge.
    const QRectF online = dot();
    painter.setPen(Qt::NoPen);
    painter.setBrush(palette::kCard.in(*this));
    painter.drawEllipse(online);
    painter.setBrush(palette::kGranted.in(*this));
    // The inset of 1.5 on each side leaves a disc 5 wide inside the 8 wide ring.
    painter.drawEllipse(online.adjusted(kDotBorder, kDotBorder, -kDotBorder, -kDotBorder));
}

SendButton::SendButton(QWidget* parent)
    : QAbstractButton(parent)
{
    setFixedSize(kSide, kSide);
    // A click must not take the keyboard focus away from the text being written.
    setFocusPolicy(Qt::NoFocus);
    setAccessibleName(L("onb.dict.send"));
    setCursor(Qt::ArrowCursor);
}

void SendButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(isEnabled() ? palette::kInk.in(*this) : palette::kLine.in(*this));
    painter.drawEllipse(QRectF(rect()));
    // The up arrow: a shaft and its head, in the page's paper colour.
    const QPointF centre = QRectF(rect()).center();
    const double half = kArrowHeight / 2;
    QPainterPath arrow(centre + QPointF(0, half));
    arrow.lineTo(centre - QPointF(0, half));
    // With half = 5, the head's arms end 4 to either side of the shaft and 1 above the centre.
    arrow.moveTo(centre + QPointF(-half * 0.8, -half * 0.2));
    arrow.lineTo(centre - QPointF(0, half));
    arrow.lineTo(centre + QPointF(half * 0.8, -half * 0.2));
    painter.setPen(QPen(palette::kPaper.in(*this), kArrowWeight, Qt::SolidLine, Qt::RoundCap,
                        Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(arrow);
}

} // namespace quillon::onboarding
