/*
 * Shows a tinted box with a title, a text, an optional extra widget and a close button, until it
 * is dismissed. Dismissal is stored in the settings under the banner's id, so a banner built later
 * with that id starts hidden. Closing one writes the setting first and then makes each live banner
 * with the same id disappear. That happens at once or as an animation which fades the banner and
 * shrinks its height, while the painted box keeps its full size.
 */
#include "ui/components/Banner.h"

#include "platform/Appearance.h"
#include "platform/Defaults.h"
#include "services/L.h"
#include "ui/looks/Icons.h"
#include "ui/looks/Mirroring.h"
#include "ui/looks/Motion.h"
#include "ui/looks/PaletteText.h"

#include <QAbstractButton>
#include <QApplication>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>
#include <QVariantAnimation>

namespace quillon::ui {

namespace {

constexpr double kTitleSize = 18;
constexpr double kTitleKerning = -0.3;
constexpr double kTextSize = 13;
// The dot's bottom sits this far below the title's baseline.
constexpr double kDotBelowBaseline = 1;

class BrandDot : public QWidget
{
public:
    explicit BrandDot(QWidget* parent)
        : QWidget(parent)
    {
        setFixedSize(qRound(Banner::kDotSide), qRound(Banner::kDotSide));
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(palette::brand());
        painter.drawEllipse(QRectF(rect()));
    }
};

class CloseButton : public QAbstractButton
{
public:
    explicit CloseButton(QWidget* parent)
        : QAbstractButton(parent)
    {
        setFixedSize(Banner::kCloseSide, Banner::kCloseSide);
        setToolTip(L(QStringLiteral("main.banner.close")));
        // The button shows only a drawn icon, so the tooltip's words also name it for screen
        // readers.
        setAccessibleName(toolTip());
        setCursor(Qt::ArrowCursor);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        QRectF icon(0, 0, Banner::kCloseIconSize, Banner::kCloseIconSize);
        icon.moveCenter(QRectF(rect()).center());
        drawIcon(painter, Icon::close, icon, palette::kInkSecondary.in(*this),
                 {.weight = Banner::kCloseIconWeight}, appearanceOf(*this));
    }
};

} // namespace

Banner::Banner(const QString& id, const QString& title, const QString& text, QWidget* extra,
               QWidget* parent)
    : QWidget(parent)
    , m_id(id)
{
    auto* column = new QVBoxLayout(this);
    // The additional space at the bottom lies below the painted box and keeps the next item apart;
    // box() subtracts it again.
    column->setContentsMargins(kPadding, kPadding, kPadding, kPadding + kBottomSpacing);
    column->setSpacing(int(kSpacing));

    auto* header = new QHBoxLayout;
    header->setSpacing(int(kSpacing));
    auto* titleText = new PaletteText(
        title, {.size = kTitleSize, .weight = QFont::DemiBold, .letterSpacing = kTitleKerning},
        this);
    // Lined up on the title's baseline: the dot's bottom just below it.
    const double baseline = QFontMetricsF(titleText->font()).ascent();
    auto* dotHolder = new QVBoxLayout;
    // With an ascent of 17 and a dot 9 high, the margin is 17 + 1 - 9 = 9. It stops at 0 for a dot
    // taller than that.
    dotHolder->setContentsMargins(0, std::max(0, qRound(baseline + kDotBelowBaseline - kDotSide)),
                                  0, 0);
    dotHolder->addWidget(new BrandDot(this));
    // Takes the height left over, so the dot stays at its margin from the top.
    dotHolder->addStretch(1);
    header->addLayout(dotHolder);
    header->addWidget(titleText, 0, Qt::AlignTop);
    header->addStretch(1);
    m_close = new CloseButton(this);
    connect(static_cast<QAbstractButton*>(m_close), &QAbstractButton::clicked, this,
            [this] { dismiss(); });
    header->addWidget(m_close, 0, Qt::AlignTop);
    column->addLayout(header);

    auto* explanation = new PaletteText(
        text,
        {.size = kTextSize, .colour = palette::kInkSecondary, .lines = TextStyle::Lines::wrapped},
        this);
    auto* textLine = new QHBoxLayout;
    setDirectedMargins(*textLine, *this, {.leading = kTextIndent});
    textLine->addWidget(explanation);
    column->addLayout(textLine);
    if (extra) {
        auto* extraLine = new QHBoxLayout;
        // The text and the extra share the same indent on the leading side.
        setDirectedMargins(*extraLine, *this, {.leading = kTextIndent, .top = kExtraTop});
        extraLine->addWidget(extra, 0, Qt::AlignLeading);
        column->addLayout(extraLine);
    }
    // A dismissed banner takes no space.
    setVisible(!dismissed());
}

// An id of "tips" is stored as "banner.tips". A changed id would bring a dismissed banner back.
QString Banner::settingsKey(const QString& id)
{
    return QStringLiteral("banner.") + id;
}

bool Banner::dismissed() const
{
    // Read from the settings at each call, with no copy kept in the widget.
    return platform::settings()->boolValue(settingsKey(m_id));
}

void Banner::dismiss()
{
    platform::settings()->setBool(settingsKey(m_id), true);
    // Every view of this banner shares the one stored state.
    for (QWidget* widget : QApplication::allWidgets())
        if (auto* banner = dynamic_cast<Banner*>(widget); banner && banner->m_id == m_id)
            banner->disappear();
}

void Banner::disappear()
{
    // A banner on a page not on screen has nothing to animate. It still needs the explicit hide,
    // or it would appear with its page.
    if (platform::appearance().reduceMotion() || !isVisible()) {
        hide();
        return;
    }
    // It fades while giving its room up, so the page below rises into its place; its box keeps
    // its size and is cut from below.
    auto* effect = new QGraphicsOpacityEffect(this);
    // The widget owns the effect from here on.
    setGraphicsEffect(effect);
    // Taken before the first step, because each step changes height().
    const int full = height();
    m_fullHeight = full;
    auto* going = new QVariantAnimation(this);
    going->setDuration(int(motion::kDismiss.count()));
    going->setStartValue(1.0);
    going->setEndValue(0.0);
    going->setEasingCurve(QEasingCurve::OutQuad);
    connect(going, &QVariantAnimation::valueChanged, this,
            [this, effect, full](const QVariant& value) {
                const double left = value.toDouble();
                effect->setOpacity(left);
                // For a banner 120 high, a value of 0.25 leaves 30. The fixed height makes the
                // layout above follow at each step.
                setFixedHeight(qRound(full * left));
            });
    connect(going, &QVariantAnimation::finished, this, [this] {
        // Hidden before the height limits are lifted, so the banner does not flash back at full
        // size. Clearing the effect deletes it, and the limits return to Qt's defaults.
        hide();
        setGraphicsEffect(nullptr);
        setMinimumHeight(0);
        setMaximumHeight(QWIDGETSIZE_MAX);
        m_fullHeight.reset();
    });
    // The animation deletes itself at the end.
    going->start(QAbstractAnimation::DeleteWhenStopped);
}

QRect Banner::box() const
{
    // During the animation the height from before it counts, not the shrinking one, so the rounded
    // lower corners move out of view instead of riding up.
    return QRect(0, 0, width(), m_fullHeight.value_or(height()) - kBottomSpacing);
}

void Banner::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor fill = palette::kFill.in(*this);
    fill.setAlphaF(float(kFillOpacity));
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawRoundedRect(QRectF(box()), kRadius, kRadius);
}

} // namespace quillon::ui
