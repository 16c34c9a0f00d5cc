/*
 * Paints the toast's capsule and runs the life of its window. A show measures the text, sizes and
 * places the window, raises the generation number and posts a delayed hide that carries that
 * number; the hide and the end of its fade compare it with the current one, so a step left over
 * from an older show does nothing. Whether windows need shapes is asked again on each show and
 * hide, and decides between a fade and an instant change. One window is made on first use and
 * reused, so text, size, mask and opacity are all set afresh each time.
 */
#include "ui/insights/ShareHint.h"

#include "history/ShareCardKind.h"
#include "platform/WindowShape.h"
#include "ui/insights/ShareCard.h"
#include "ui/looks/Fonts.h"
#include "ui/looks/Icons.h"

#include <QCursor>
#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <QPropertyAnimation>
#include <QScreen>

namespace quillon::ui {

namespace {

// The tick is drawn in a square half the width of the 20-point disc.
constexpr double kCheckSize = 10;
constexpr double kCheckWeight = 2;

// Measuring and painting both take the font from here; if they differed, the text would no longer
// fit the width worked out in sizeHint.
QFont hintFont()
{
    return systemFont(ShareHintView::kTextSize, QFont::DemiBold);
}

// The capsule's shadow, dropped below it and fading out over its radius: capsules grown a point
// at a time, each adding an equal share of the shadow's darkness, so it is darkest under the
// capsule. Drawn by hand: the toast's window may be cut to its shape, where an effect's
// off-screen pass would not reach the X server's pixels.
void drawShadow(QPainter& painter, const QRectF& shape)
{
    // A radius of 12 gives 13 layers, grown by 0 to 12 points, each with an opacity of 0.28 / 13,
    // about 0.022. The outermost reaches 12 + 4 = 16 points below the capsule, which fits in the
    // margin of 18; a larger radius or drop needs a larger margin.
    const int layers = int(ShareHintView::kShadowRadius) + 1;
    const QColor layer = QColor::fromRgbF(0, 0, 0, ShareHintView::kShadowOpacity / layers);
    const QRectF dropped = shape.translated(0, ShareHintView::kShadowDrop);
    painter.setPen(Qt::NoPen);
    painter.setBrush(layer);
    for (int grow = 0; grow < layers; ++grow) {
        const QRectF grown = dropped.adjusted(-grow, -grow, grow, grow);
        // Half of the grown height keeps every layer a capsule: 40 points high gives a radius of
        // 20, and grown by 12 it is 64 high with a radius of 32.
        const double radius = grown.height() / 2;
        painter.drawRoundedRect(grown, radius, radius);
    }
}

} // namespace

ShareHintView::ShareHintView(const QString& text, QWidget* parent)
    : QWidget(parent)
    , m_text(text)
{
    // Lets the margin round the capsule show what lies behind instead of a filled background.
    setAttribute(Qt::WA_TranslucentBackground);
}

void ShareHintView::setText(const QString& text)
{
    m_text = text;
    // The size hint depends on the text, so a layout holding the view has to ask for it again.
    updateGeometry();
    update();
}

QSize ShareHintView::sizeHint() const
{
    // Rounded up so that a fractional text width is not cut. Everything but the text takes 18 + 10
    // + 20 + 10 + 18 + 18 = 94 points, so a text 100 wide gives 194 by 76.
    const int textWidth = qCeil(QFontMetricsF(hintFont()).horizontalAdvance(m_text));
    return {kMargin + kLeading + kCheckFrame + kSpacing + textWidth + kTrailing + kMargin,
            kMargin + kHeight + kMargin};
}

QRect ShareHintView::capsule() const
{
    return rect().adjusted(kMargin, kMargin, -kMargin, -kMargin);
}

void ShareHintView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Source mode replaces pixels, so this really clears the view to transparent; with the usual
    // SourceOver, painting a transparent colour would change nothing. The mode must be put back
    // before the shadow is drawn.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.fillRect(rect(), Qt::transparent);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    const QRectF shape = capsule();
    const double radius = shape.height() / 2;
    drawShadow(painter, shape);
    QPainterPath path;
    path.addRoundedRect(shape, radius, radius);
    QColor fill = history::cardColor::ink();
    fill.setAlphaF(float(kFillOpacity));
    painter.fillPath(path, fill);
    QColor border = history::cardColor::white();
    border.setAlphaF(float(kBorderOpacity));
    QPainterPath inner;
    // A one-point pen is centred on its path, so half a point of inset keeps the whole border
    // inside the capsule's edge; the radius shrinks by the same half to stay parallel.
    inner.addRoundedRect(shape.adjusted(0.5, 0.5, -0.5, -0.5), radius - 0.5, radius - 0.5);
    painter.strokePath(inner, QPen(border, 1));

    // The painter does not mirror by itself, so the check and the text are each placed by hand:
    // from the left edge, or from the right edge in a right-to-left language.
    const bool rtl = shareLayoutDirection() == Qt::RightToLeft;
    const double textWidth = QFontMetricsF(hintFont()).horizontalAdvance(m_text);
    const double checkX = rtl ? shape.right() - kLeading - kCheckFrame : shape.left() + kLeading;
    const QRectF check(checkX, shape.center().y() - kCheckFrame / 2.0, kCheckFrame, kCheckFrame);
    painter.setPen(Qt::NoPen);
    painter.setBrush(history::cardColor::brand());
    painter.drawEllipse(check);
    const QRectF glyph(check.center() - QPointF(kCheckSize / 2, kCheckSize / 2),
                       QSizeF(kCheckSize, kCheckSize));
    drawIcon(painter, Icon::check, glyph, history::cardColor::white(), {.weight = kCheckWeight},
             Appearance::dark);
    const double textX = rtl ? check.left() - kSpacing - textWidth : check.right() + kSpacing;
    painter.setFont(hintFont());
    painter.setPen(history::cardColor::white());
    // The extra point of width is slack, so that rounding in the measured width does not clip the
    // last letter.
    painter.drawText(QRectF(textX, shape.top(), textWidth + 1, shape.height()),
                     Qt::AlignVCenter | Qt::AlignLeft, m_text);
}

// A window of its own above everything, out of the window manager's way (so on every desktop),
// never focused and with no input shape: clicks reach the window below.
class ShareHint::Panel : public QWidget
{
public:
    Panel()
        : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                               Qt::WindowTransparentForInput | Qt::WindowDoesNotAcceptFocus |
                               Qt::X11BypassWindowManagerHint)
        , m_view(new ShareHintView(QString(), this))
    {
        setObjectName(QStringLiteral("share.toast"));
        setWindowTitle(QStringLiteral("Quillon share"));
        setAttribute(Qt::WA_ShowWithoutActivating);
        setAttribute(Qt::WA_TranslucentBackground);
        setFocusPolicy(Qt::NoFocus);
    }
    ShareHintView* view() const { return m_view; }
    // The text is set first because the size hint is measured from it, and the view is resized
    // before it is rendered for the mask.
    void showText(const QString& text)
    {
        m_view->setText(text);
        const QSize size = m_view->sizeHint();
        m_view->resize(size);
        resize(size);
        // Without a compositing manager the transparent corners would show black: the window
        // takes the capsule's shape instead.
        if (platform::windowsNeedShapes()) {
            QImage painted(size, QImage::Format_ARGB32_Premultiplied);
            painted.fill(Qt::transparent);
            // Empty render flags leave out the window background, so the image holds just what
            // paintEvent draws and its transparent pixels can mark what to cut away.
            m_view->render(&painted, {}, {}, QWidget::RenderFlags());
            setMask(platform::paintedShape(painted));
        } else {
            // A mask from an earlier show would otherwise stay if a compositing manager has
            // started since.
            clearMask();
        }
    }
    // Fades delete themselves when they stop; the guarded pointer then becomes null instead of
    // dangling.
    QPointer<QPropertyAnimation> fade;

private:
    ShareHintView* m_view;
};

ShareHint& ShareHint::shared()
{
    // Created on first use and not deleted, so no widget is destroyed during static destruction,
    // after the application object has gone.
    static ShareHint* hint = new ShareHint;
    return *hint;
}

// Defined here, where Panel is a complete type, as the unique_ptr to it needs for deletion.
ShareHint::ShareHint() = default;
ShareHint::~ShareHint() = default;

QWidget* ShareHint::panel() const
{
    return m_panel.get();
}

void ShareHint::show(const QString& text, Seconds duration)
{
    // No screen is found when the pointer lies in a gap between screens; the primary one is used
    // then.
    QScreen* screen = QGuiApplication::screenAt(QCursor::pos());
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    if (!m_panel)
        m_panel = std::make_unique<Panel>();
    m_panel->showText(text);
    const QRect area = screen->availableGeometry();
    const QSize size = m_panel->size();
    // QRect's centre rounds down: an area 1920 wide from 0 has its centre at 959, so 1 is added to
    // get 960, and a window 200 wide starts at 860.
    m_panel->move(area.center().x() + 1 - size.width() / 2, area.top() + kBelowTop);
    const int generation = ++m_generation;
    // A fade still running from an earlier show would go on changing the opacity set below.
    if (m_panel->fade)
        m_panel->fade->stop();
    const bool fades = !platform::windowsNeedShapes();
    m_panel->setWindowOpacity(fades ? 0.0 : 1.0);
    m_panel->show();
    m_panel->raise();
    if (fades) {
        auto* fadeIn = new QPropertyAnimation(m_panel.get(), "windowOpacity", m_panel.get());
        fadeIn->setDuration(int(kFadeIn.count() * 1000));
        // No start value is given, so the fade runs from the opacity at its start, the 0 set
        // above.
        fadeIn->setEndValue(1.0);
        m_panel->fade = fadeIn;
        fadeIn->start(QAbstractAnimation::DeleteWhenStopped);
    }
    std::weak_ptr<int> alive = m_alive;
    // The timer is not cancelled by a later show: if a second show follows, the first timer
    // arrives with generation 1 while the current one is 2, and hide returns at once.
    mainExecutor().postAfter(duration, [this, alive, generation] {
        if (!alive.expired())
            hide(generation);
    });
}

void ShareHint::hide(int generation)
{
    if (generation != m_generation || !m_panel)
        return;
    if (platform::windowsNeedShapes()) {
        m_panel->hide();
        return;
    }
    auto* fadeOut = new QPropertyAnimation(m_panel.get(), "windowOpacity", m_panel.get());
    fadeOut->setDuration(int(kFadeOut.count() * 1000));
    fadeOut->setEndValue(0.0);
    // Checked again at the end of the fade, since a new show may have come while it ran and its
    // window must stay. The panel as context drops the connection when the panel is destroyed.
    QObject::connect(fadeOut, &QPropertyAnimation::finished, m_panel.get(), [this, generation] {
        if (generation == m_generation && m_panel)
            m_panel->hide();
    });
    m_panel->fade = fadeOut;
    fadeOut->start(QAbstractAnimation::DeleteWhenStopped);
}

QRect ShareAnchor::globalGeometry() const
{
    if (!m_view)
        return {};
    return QRect(m_view->mapToGlobal(QPoint(0, 0)), m_view->size());
}

} // namespace quillon::ui
