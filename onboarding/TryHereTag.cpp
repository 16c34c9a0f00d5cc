/*
 * Paints a small capsule with a pointing hand and a text, and keeps it at the top edge of another
 * widget. layOver makes the tag a sibling of that picture and watches the picture's events;
 * eventFilter then follows its moves, resizes, shows and changes of parent, with place() working
 * out the position. The tag goes when the picture is destroyed.
 */
#include "onboarding/TryHereTag.h"

#include "onboarding/OnboardingPalette.h"
#include "services/L.h"
#include "ui/looks/Fonts.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace quillon::onboarding {

namespace {

// The accent as the colour of the tag's text and hand: on the light paper the accent itself is
// too faint for text of this size (3.2:1), so it takes a deeper shade there.
constexpr ui::DynamicColor kAccentInk{0xB0281D, 0xFF5449};

// Shared by sizeHint and paintEvent, so the text is drawn in the font it was measured in.
QFont tagFont()
{
    return ui::systemFont(TryHereTag::kTextSize, QFont::DemiBold);
}

// A hand pointing down: the palm, the finger below it, in `rect`.
void drawPointingHand(QPainter& painter, const QRectF& rect, const QColor& colour)
{
    const double w = rect.width();
    const double h = rect.height();
    QPainterPath hand;
    hand.addRoundedRect(QRectF(rect.left() + 0.1 * w, rect.top(), 0.8 * w, 0.55 * h), 0.2 * w,
                        0.2 * w);
    hand.addRoundedRect(QRectF(rect.left() + 0.36 * w, rect.top() + 0.35 * h, 0.28 * w, 0.65 * h),
                        0.14 * w, 0.14 * w);
    painter.fillPath(hand.simplified(), colour);
}

} // namespace

TryHereTag::TryHereTag(QWidget* parent)
    : QWidget(parent)
    , m_text(L(QStringLiteral("onb.tryHere")))
{
    setObjectName(QStringLiteral("onb.tryHere"));
    setAccessibleName(m_text);
    // sizeHint measures m_text, which the initialiser list has already set. The size is fixed from
    // here on.
    setFixedSize(sizeHint());
    // The picture stays reachable beneath it.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

QSize TryHereTag::sizeHint() const
{
    const double width = 2 * kInset + kGlyphSize + kSpacing +
                         QFontMetricsF(tagFont()).horizontalAdvance(m_text);
    return {int(std::ceil(width)), kHeight};
}

QColor TryHereTag::inkColour() const
{
    return kAccentInk.in(*this);
}

void TryHereTag::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect());
    const double radius = box.height() / 2;
    const QColor ink = inkColour();
    const QColor accent = palette::kAccent.in(*this);
    QPainterPath capsule;
    capsule.addRoundedRect(box, radius, radius);
    // The tint is translucent, so the paper goes beneath it; without it the picture under the tag
    // would show through.
    painter.fillPath(capsule, palette::kPaper.in(*this));
    QColor tint = accent;
    tint.setAlphaF(float(kTint));
    painter.fillPath(capsule, tint);
    QColor border = accent;
    border.setAlphaF(float(kBorder));
    painter.setPen(QPen(border, 1));
    painter.drawRoundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), radius - 0.5, radius - 0.5);

    const bool rightToLeft = layoutDirection() == Qt::RightToLeft;
    const double glyphX = rightToLeft ? box.right() - kInset - kGlyphSize : box.left() + kInset;
    drawPointingHand(painter, QRectF(glyphX, (box.height() - kGlyphSize) / 2, kGlyphSize, kGlyphSize),
                     ink);
    painter.setFont(tagFont());
    painter.setPen(ink);
    const QRectF text = rightToLeft
                            ? QRectF(box.left() + kInset, 0, glyphX - kSpacing - kInset, kHeight)
                            : QRectF(glyphX + kGlyphSize + kSpacing, 0,
                                     box.right() - kInset - glyphX - kGlyphSize - kSpacing, kHeight);
    // AlignLeading without AlignAbsolute follows the layout direction, so the text starts next to
    // the hand on either side.
    painter.drawText(text, Qt::AlignVCenter | Qt::AlignLeading | Qt::TextDontClip, m_text);
}

// The picture should have a parent, or the tag would become a window of its own. setParent hides a
// widget, hence the show() here, after place() so that the tag does not first appear elsewhere.
void TryHereTag::layOver(QWidget& picture)
{
    m_picture = &picture;
    setParent(picture.parentWidget());
    picture.installEventFilter(this);
    connect(&picture, &QObject::destroyed, this, [this] {
        // place() returns early on a null picture, so nothing reaches for the destroyed one.
        m_picture = nullptr;
        deleteLater();
    });
    place();
    show();
    raise();
}

bool TryHereTag::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_picture &&
        (event->type() == QEvent::Move || event->type() == QEvent::Resize ||
         event->type() == QEvent::Show || event->type() == QEvent::ParentChange)) {
        // Compared first because setParent hides the tag and is needed just when the picture has
        // moved to another parent.
        if (m_picture->parentWidget() != parentWidget())
            setParent(m_picture->parentWidget());
        place();
        setVisible(m_picture->isVisible());
        raise();
    }
    // The event is not consumed, so the picture still handles it.
    return QWidget::eventFilter(watched, event);
}

void TryHereTag::place()
{
    if (!m_picture)
        return;
    const QRect picture = m_picture->geometry();
    // The picture's geometry is in its parent's coordinates, which are the tag's too as they are
    // siblings. A picture at x 20 and 300 wide puts a tag 100 wide at 20 + 200 / 2 = 120.
    move(picture.x() + (picture.width() - width()) / 2, picture.y() - kAboveEdge);
}

} // namespace quillon::onboarding
