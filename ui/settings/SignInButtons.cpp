#include "ui/settings/SignInButtons.h"

#include "platform/Paths.h"
#include "services/L.h"
#include "ui/looks/Fonts.h"
#include "ui/looks/Palette.h"

#include <QImageReader>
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
            painter.drawImage(QRectF(frame.center() - QPointF(fitted.width(), fitted.height()) / 2,
                                     fitted),
                              *image);
            painter.restore();
        }
        return;
    }
    // An envelope: the letter's outline and its flap.
    const QRectF letter = frame.adjusted(1.5, 4, -1.5, -4);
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
    : Hovered(parent)
    , m_mark(mark)
    , m_size(size)
{
    setText(title);
    setAccessibleName(title);
    setFixedSize(size);
    setCursor(Qt::PointingHandCursor);
}

void ProviderButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(isDown() ? kPressedOpacity : 1.0);
    const Appearance appearance = appearanceOf(*this);
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath capsule;
    capsule.addRoundedRect(box, box.height() / 2, box.height() / 2);
    painter.fillPath(capsule, kFill.resolve(appearance));
    const QColor ink = kInk.resolve(appearance);
    if (const double hover = hoverAmount(); hover > 0) {
        QColor tint = ink;
        tint.setAlphaF(float(kHoverTint * hover));
        painter.fillPath(capsule, tint);
    }
    painter.setPen(QPen(kOutline.resolve(appearance), 1));
    painter.drawPath(capsule);

    QFont font = systemFont(kTitleSize, QFont::Medium);
    const double room = width() - 2 * kInset - kIconFrame - kContentSpacing;
    if (QFontMetricsF(font).horizontalAdvance(text()) > room)
        font.setPixelSize(qMax(1, qRound(kTitleSize * 0.8)));
    const QFontMetricsF metrics(font);
    const QString shown = metrics.elidedText(text(), Qt::ElideRight, room);
    const double content = kIconFrame + kContentSpacing + metrics.horizontalAdvance(shown);
    const double left = (width() - content) / 2;
    drawMark(painter, m_mark, QRectF(left, (height() - kIconFrame) / 2, kIconFrame, kIconFrame),
             ink);
    painter.setFont(font);
    painter.setPen(ink);
    painter.drawText(QRectF(left + kIconFrame + kContentSpacing, 0, room, height()),
                     Qt::AlignVCenter | Qt::AlignLeft, shown);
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
    return {std::max(m_google->width(), m_email->width()),
            m_google->height() + kSpacing + m_email->height()};
}

int SignInButtons::heightForWidth(int width) const
{
    return sideBySideAt(width) ? sizeHint().height() : minimumSizeHint().height();
}

void SignInButtons::resizeEvent(QResizeEvent* event)
{
    const QPoint second = sideBySideAt(width()) ? QPoint(m_google->width() + kSpacing, 0)
                                                : QPoint(0, m_google->height() + kSpacing);
    m_google->setGeometry(
        QStyle::visualRect(layoutDirection(), rect(), QRect(QPoint(0, 0), m_google->size())));
    m_email->setGeometry(
        QStyle::visualRect(layoutDirection(), rect(), QRect(second, m_email->size())));
    QWidget::resizeEvent(event);
}

} // namespace quillon::ui
