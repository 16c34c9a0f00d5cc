/*
 * Draws the sign-in capsules and places the pair in a row or a column. In ProviderButton one
 * capsule path serves painting, clicks and hover, so all three agree on the button's edge; pointer
 * events set the hover state, a Fade turns it into a tint strength, and painting reads that.
 * SignInButtons has no layout object: its height for a width and its resize handler share one
 * width test, and they must agree or the lower button would be cut off.
 */
#include "ui/settings/SignInButtons.h"

#include "platform/Paths.h"
#include "services/L.h"
#include "ui/looks/FittedFont.h"
#include "ui/looks/Fonts.h"
#include "ui/looks/Mirroring.h"
#include "ui/looks/Palette.h"

#include <QEnterEvent>
#include <QImageReader>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QStyle>

#include <algorithm>
#include <optional>

namespace quillon::ui {

namespace {

// These buttons keep their own look, whatever the program's palette.
constexpr DynamicColor kFill{0xFFFFFF, 0x131314};
constexpr DynamicColor kOutline{0x747775, 0x8E918F};
constexpr DynamicColor kInk{0x1F1F1F, 0xE3E3E3};
constexpr int kInset = 12;
constexpr int kContentSpacing = 10;

// The Google mark, from the bundle's "google-g" image; decoded once, drawn at three times the
// icon frame so it stays sharp on a high-density screen. A failed load is kept too: the frame
// then stays empty, keeping its room.
constexpr int kMarkResolution = 3;

const std::optional<QImage>& googleMark()
{
    static const std::optional<QImage> mark = []() -> std::optional<QImage> {
        const QString base = platform::paths::resources() + QStringLiteral("/images/google-g");
        // The first file that decodes wins, so the PNG is read only when the SVG gives no image.
        // Either is scaled to 18 * 3 = 54 pixels a side.
        for (const QString& extension : {QStringLiteral(".svg"), QStringLiteral(".png")}) {
            QImageReader reader(base + extension);
            const int side = int(ProviderButton::kIconFrame) * kMarkResolution;
            reader.setScaledSize(QSize(side, side));
            if (const QImage image = reader.read(); !image.isNull())
                return image;
        }
        return std::nullopt;
    }();
    return mark;
}

void drawMark(QPainter& painter, ProviderButton::Mark mark, const QRectF& frame, const QColor& ink)
{
    if (mark == ProviderButton::Mark::google) {
        if (const std::optional<QImage>& image = googleMark()) {
            const QSizeF fitted = QSizeF(image->size()).scaled(frame.size(), Qt::KeepAspectRatio);
            painter.save();
            painter.setRenderHint(QPainter::SmoothPixmapTransform);
            painter.drawImage(
                QRectF(frame.center() - QPointF(fitted.width(), fitted.height()) / 2, fitted),
                *image);
            painter.restore();
        }
        // Returning here even without an image keeps the envelope from standing in for a mark that
        // failed to load.
        return;
    }
    // An envelope: the letter's outline and its flap.
    const QRectF letter = frame.adjusted(1.5, 4, -1.5, -4);
    // In the 18 by 18 frame the letter is 15 wide and 10 high, so the flap's tip lies 5.5 below
    // its top edge.
    QPainterPath flap;
    flap.moveTo(letter.topLeft());
    flap.lineTo(letter.center().x(), letter.center().y() + 0.5);
    flap.lineTo(letter.topRight());
    painter.save();
    painter.setPen(QPen(ink, 1.4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(letter, 2, 2);
    painter.drawPath(flap);
    painter.restore();
}

} // namespace

ProviderButton::ProviderButton(const QString& title, Mark mark, QSize size, QWidget* parent)
    : QAbstractButton(parent)
    , m_mark(mark)
    , m_size(size)
{
    setText(title);
    setAccessibleName(title);
    setFixedSize(size);
    setCursor(Qt::PointingHandCursor);
    // The tint follows the pointer across the capsule's edge, not only the widget's.
    setMouseTracking(true);
    m_hoverLook = new Fade(*this, motion::kHover);
}

QPainterPath ProviderButton::capsule() const
{
    // The half-pixel inset keeps the one-pixel outline, which is centred on the path, inside the
    // widget. The radius is half the height, so the ends are half circles.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath shape;
    shape.addRoundedRect(box, box.height() / 2, box.height() / 2);
    return shape;
}

double ProviderButton::titleRoom() const
{
    // The insets on both sides, the mark and its gap come off: a button 240 wide leaves 240 - 24 -
    // 18 - 10 = 188 for the title.
    return width() - 2 * kInset - kIconFrame - kContentSpacing;
}

QFont ProviderButton::titleFont() const
{
    return fittedFont(systemFont(kTitleSize, QFont::Medium), text(), titleRoom(), kLeastTitleScale);
}

bool ProviderButton::hitButton(const QPoint& position) const
{
    // The pixel is tested at its centre, not at its top left corner.
    return capsule().contains(QPointF(position) + QPointF(0.5, 0.5));
}

void ProviderButton::setHovered(bool hovered)
{
    // Each mouse move over the button comes here, so only a real change may set the fade and ask
    // for a repaint.
    if (hovered == m_hovered)
        return;
    m_hovered = hovered;
    m_hoverLook->set(hovered);
    update();
}

void ProviderButton::enterEvent(QEnterEvent* event)
{
    setHovered(hitButton(event->position().toPoint()));
    QAbstractButton::enterEvent(event);
}

void ProviderButton::mouseMoveEvent(QMouseEvent* event)
{
    setHovered(hitButton(event->position().toPoint()));
    QAbstractButton::mouseMoveEvent(event);
}

void ProviderButton::leaveEvent(QEvent* event)
{
    setHovered(false);
    QAbstractButton::leaveEvent(event);
}

void ProviderButton::showEvent(QShowEvent* event)
{
    // Shown anew, it is tinted only once the pointer is seen over it.
    m_hovered = false;
    // A new Fade replaces the old one, so no half-run tint is carried over from before the button
    // was hidden.
    delete m_hoverLook;
    m_hoverLook = new Fade(*this, motion::kHover);
    QAbstractButton::showEvent(event);
}

void ProviderButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    paintInDirectionOf(painter, *this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The opacity holds for all that follows, so a pressed button pales as a whole: fill, outline,
    // mark and title.
    painter.setOpacity(isDown() ? kPressedOpacity : 1.0);
    const Appearance appearance = appearanceOf(*this);
    const QPainterPath shape = capsule();
    painter.fillPath(shape, kFill.resolve(appearance));
    const QColor ink = kInk.resolve(appearance);
    if (const double hover = m_hoverLook->value(); hover > 0) {
        QColor tint = ink;
        tint.setAlphaF(float(kHoverTint * hover));
        painter.fillPath(shape, tint);
    }
    painter.setPen(QPen(kOutline.resolve(appearance), 1));
    painter.drawPath(shape);

    const QFont font = titleFont();
    const double room = titleRoom();
    const QString shown = fittedText(font, text(), room);
    // The shown title's own width counts here, not the room, so that a short title is centred with
    // its mark. In a button 240 wide, a title 100 wide gives 18 + 10 + 100 = 128, so the mark
    // starts at 56 and the title at 84.
    const double content =
        kIconFrame + kContentSpacing + QFontMetricsF(font).horizontalAdvance(shown);
    // The mark and then the title, from the leading edge of the content centred in the button.
    const double start = (width() - content) / 2;
    const QRectF whole(rect());
    drawMark(painter, m_mark,
             visualRect(*this, whole,
                        QRectF(start, (height() - kIconFrame) / 2, kIconFrame, kIconFrame)),
             ink);
    painter.setFont(font);
    painter.setPen(ink);
    // The rectangle is as wide as the whole room and may reach past the button; the leading
    // alignment keeps the text next to the mark.
    painter.drawText(
        visualRect(*this, whole, QRectF(start + kIconFrame + kContentSpacing, 0, room, height())),
        visualAlignment(*this, Qt::AlignVCenter | Qt::AlignLeading), shown);
}

SignInButtons::SignInButtons(QSize buttonSize, Arrangement arrangement,
                             std::function<void()> google, std::function<void()> email,
                             QWidget* parent)
    : QWidget(parent)
    , m_arrangement(arrangement)
    , m_google(new ProviderButton(L(QStringLiteral("onb.signin.google")),
                                  ProviderButton::Mark::google, buttonSize, this))
    , m_email(new ProviderButton(L(QStringLiteral("onb.signin.email")),
                                 ProviderButton::Mark::envelope, buttonSize, this))
{
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    connect(m_google, &QAbstractButton::clicked, this, std::move(google));
    connect(m_email, &QAbstractButton::clicked, this, std::move(email));
}

bool SignInButtons::sideBySideAt(int width) const
{
    // Two buttons 200 wide need 200 + 10 + 200 = 410; at 409 they stack.
    return m_arrangement == Arrangement::sideBySide &&
           width >= m_google->width() + kSpacing + m_email->width();
}

QSize SignInButtons::sizeHint() const
{
    if (m_arrangement == Arrangement::sideBySide)
        return {m_google->width() + kSpacing + m_email->width(),
                std::max(m_google->height(), m_email->height())};
    return minimumSizeHint();
}

QSize SignInButtons::minimumSizeHint() const
{
    // This is the stack's size even for the side-by-side arrangement, so a parent may narrow the
    // widget to one button's width and make it wrap.
    return {std::max(m_google->width(), m_email->width()),
            m_google->height() + kSpacing + m_email->height()};
}

int SignInButtons::heightForWidth(int width) const
{
    // With side-by-side buttons of 200 by 40, a width of 410 gives a height of 40, and 409 gives
    // 40 + 10 + 40 = 90.
    return sideBySideAt(width) ? sizeHint().height() : minimumSizeHint().height();
}

void SignInButtons::resizeEvent(QResizeEvent* event)
{
    // Positions are worked out from the left first; visualRect then mirrors them within the widget
    // for a right-to-left layout.
    const QPoint second = sideBySideAt(width()) ? QPoint(m_google->width() + kSpacing, 0)
                                                : QPoint(0, m_google->height() + kSpacing);
    m_google->setGeometry(
        QStyle::visualRect(layoutDirection(), rect(), QRect(QPoint(0, 0), m_google->size())));
    m_email->setGeometry(
        QStyle::visualRect(layoutDirection(), rect(), QRect(second, m_email->size())));
    QWidget::resizeEvent(event);
}

} // namespace quillon::ui
