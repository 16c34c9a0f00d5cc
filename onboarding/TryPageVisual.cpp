/*
 * Builds a mock pricing page from child widgets and lays a badge over it that answers mouse
 * presses. The constructor stacks the bar, a divider and the body in a layout, while the badge
 * stays outside that layout and is placed by hand on show and on resize. While the page is shown,
 * a filter on the application passes left presses and releases to m_press, whose onChange sends
 * the badge's reveal to the matching state. In a plan card the labels hold the text, and
 * paintEvent draws the button and tag shapes beneath them from the labels' geometry.
 */
#include "onboarding/TryPageVisual.h"

#include "onboarding/OnboardingBlocks.h"
#include "onboarding/OnboardingPalette.h"
#include "services/L.h"
#include "ui/looks/CardShape.h"
#include "ui/looks/Fonts.h"
#include "ui/looks/Mirroring.h"
#include "ui/looks/Symbols.h"
#include "ui/looks/TintPanel.h"

#include <QApplication>
#include <QFontDatabase>
#include <QFontInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QSpacerItem>
#include <QVBoxLayout>
#include <QWindow>

#include <chrono>
#include <cmath>
#include <vector>

namespace quillon::onboarding {

namespace {

constexpr double kPageRadius = 12;
constexpr int kBarHeight = 34;
constexpr int kBarInset = 12;
constexpr int kAddressHeight = 20;
constexpr double kWindowButton = 8;
constexpr int kBodyInset = 10;
constexpr int kBodySpacing = 12;
constexpr int kCardSpacing = 6;
constexpr double kCardRadius = 9;
constexpr int kCardInset = 8;
constexpr int kNameHeight = 18;
constexpr int kDescriptionHeight = 48;
constexpr int kPlanButtonHeight = 28;
constexpr int kPopularHeight = 16;
constexpr int kPopularRise = 8;
constexpr int kBadgeSide = 20;
constexpr int kBadgeTop = 8;
constexpr double kBadgeRadius = 12;
constexpr std::chrono::milliseconds kBadgeIn{150};
constexpr std::chrono::milliseconds kBadgeOut{300};
constexpr double kBadgeGrowth = 0.95;
const QString kPath = QStringLiteral("/pricing");
// A card's text too wide for it shrinks, to this share of its size at most.
constexpr double kLeastTextScale = 0.75;
// Room at each end of the popular tag. resizeEvent uses it twice, to limit the text's width and to
// widen the tag around the fitted text, so both must change together.
constexpr int kPopularPadding = 7;
// How much lower the highlighted card's button stands than the others'.
constexpr int kHighlightedButtonDrop = 22 - 6;
constexpr int kPlanButtonPadding = 6;

// The window buttons' colours, drawn at 90 %.
const QColor kWindowButtons[] = {QColor::fromRgbF(1.0, 0.37, 0.34),
                                 QColor::fromRgbF(1.0, 0.74, 0.18),
                                 QColor::fromRgbF(0.16, 0.78, 0.25)};

// One row of the card table. The texts are keys that L looks up when a card is built. Painting
// tests highlighted before accented, so accented changes nothing on a highlighted row.
struct Plan
{
    const char* nameKey;
    const char* price; // literal, not localised
    ui::DynamicColor colour;
    const char* descriptionKey;
    bool highlighted;
    bool accented;
};
constexpr Plan kPlans[] = {
    {"onb.try.planA", "$9", palette::kInk, "onb.try.planADesc", false, false},
    {"onb.try.planB", "$19", palette::kAccent, "onb.try.planBDesc", true, true},
    {"onb.try.planC", "$49", palette::kBlue, "onb.try.planCDesc", false, true},
};

// Replaces the alpha the colour had and does not multiply it, so a translucent colour does not
// come out fainter than asked.
QColor withAlpha(QColor colour, double alpha)
{
    colour.setAlphaF(alpha);
    return colour;
}

// The height is a minimum, so a short text still holds its row and the cards' rows line up, while
// a taller text can grow. The left alignment is only a start: PlanCard::alignLeading replaces it.
QLabel* selectableText(const QString& text, double size, ui::DynamicColor colour, int height)
{
    QLabel* label = makeText(text, size, QFont::Normal, colour);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    label->setMinimumHeight(height);
    return label;
}

// The browser's top row, drawn: window buttons and the address capsule with its lock.
class BrowserBar : public QWidget
{
public:
    BrowserBar() { setFixedHeight(kBarHeight); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        // The window's buttons and then the address, from the leading edge.
        const QRectF whole(rect());
        // Shapes below are laid out as if the leading edge were the left one, and this turns each
        // rectangle to its place on screen. A shape drawn without it would stay put when the
        // interface is mirrored.
        const auto placed = [&](const QRectF& logical) {
            return ui::visualRect(*this, whole, logical);
        };
        double x = kBarInset;
        const double middle = height() / 2.0;
        for (const QColor& colour : kWindowButtons) {
            painter.setBrush(withAlpha(colour, 0.9));
            painter.drawEllipse(
                placed(QRectF(x, middle - kWindowButton / 2, kWindowButton, kWindowButton)));
            // The step is 8 + 6 = 14, so the buttons start at 12, 26 and 40 and x leaves the loop
            // at 54. The last button ends at 48, and the 2 added next puts the address at 56, 8
            // beyond it.
            x += kWindowButton + 6;
        }
        x += 8 - 6; // the address bar stands 8 from the last button
        QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
        mono.setPixelSize(11);
        const QFontMetricsF metrics(mono);
        constexpr double kLock = 7.5;
        // Padding, lock, gap, text and padding again: 31.5 plus the measured width of the path.
        // The lock and the text below are placed with the same 10 and 4, so a change here must be
        // made there too.
        const double width = 10 + kLock + 4 + metrics.horizontalAdvance(kPath) + 10;
        const QRectF capsule(x, middle - kAddressHeight / 2.0, width, kAddressHeight);
        painter.setBrush(palette::kPanel.in(*this));
        painter.drawRoundedRect(placed(capsule), kAddressHeight / 2.0, kAddressHeight / 2.0);
        const QColor muted = palette::kInkMuted.in(*this);
        // The lock: a shackle over a small body.
        const QRectF body(x + 10, middle - 1, kLock, kLock * 0.6);
        painter.setBrush(muted);
        painter.drawRoundedRect(placed(body), 1, 1);
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(muted, 1.1));
        // Angles count in sixteenths of a degree, so this is the upper half of the ellipse. Its
        // centre lies 0.5 above the body's top, which brings the ends of the shackle down to the
        // body.
        painter.drawArc(placed(QRectF(body.left() + 1.5, body.top() - 3.5, kLock - 3, 6)), 0,
                        180 * 16);
        painter.setPen(muted);
        painter.setFont(mono);
        // An address reads left to right in any language.
        painter.drawText(placed(QRectF(body.right() + 4, capsule.top(),
                                       metrics.horizontalAdvance(kPath) + 2, kAddressHeight)),
                         Qt::AlignVCenter | Qt::AlignLeft | Qt::AlignAbsolute, kPath);
    }
};

// How a text of a plan card must fit: a wrapped text's every word within the width and all its
// lines within a height, or a one-line text whole within the width.
enum class Fits { wrapped, oneLine };

// A label of a plan card in its own font, or shrunk towards its floor while it does not fit.
struct FittedLabel
{
    QLabel* label;
    // The font at its full size. Every fit starts from it and not from the label's present font,
    // so a card that grows wide again gets its larger text back.
    QFont full;
    Fits fits;
    int height = 0; // of a wrapped text

    // Tries the full font, then whole pixel sizes downwards, and stops at the first that fits.
    // With 12 pixels the floor is 9, so 12, 11 and 10 are tested and 9 is taken untested.
    void fit(int width) const
    {
        QFont font = full;
        // A font set in points reports -1 as its pixel size, so the size is asked of QFontInfo,
        // which gives the resolved one. The loop below needs that number to count down from.
        font.setPixelSize(QFontInfo(full).pixelSize());
        const int least = std::max(1, int(std::ceil(font.pixelSize() * kLeastTextScale)));
        if (fitsIn(full, width)) {
            label->setFont(full);
            return;
        }
        for (int size = font.pixelSize(); size > least; --size) {
            font.setPixelSize(size);
            if (fitsIn(font, width)) {
                label->setFont(font);
                return;
            }
        }
        // At the floor the text may still be too wide or too tall; readable size wins over
        // fitting.
        font.setPixelSize(least);
        label->setFont(font);
    }

private:
    bool fitsIn(const QFont& font, int width) const
    {
        // The metrics come from the font passed in, so a size can be tested without setting it on
        // the label.
        const QFontMetricsF metrics(font);
        const QString text = label->text();
        if (fits == Fits::oneLine)
            return metrics.horizontalAdvance(text) <= width;
        // Word wrap breaks between words and leaves a long one sticking out, which the height test
        // below would not notice. So each word is measured alone first.
        for (const QString& word : text.split(u' ', Qt::SkipEmptyParts))
            if (metrics.horizontalAdvance(word) > width)
                return false;
        // The rectangle is practically endless downwards, so the height measured is that of all
        // the wrapped lines.
        return metrics.boundingRect(QRectF(0, 0, width, 1e6), Qt::TextWordWrap, text).height() <=
               height;
    }
};

// One plan card: its fill and border by the plan, the popular tag over a highlighted one.
class PlanCard : public QWidget
{
public:
    // The order matters at two points: m_leading must be filled before alignLeading runs, and the
    // full fonts must be stored before the first resize, since fitting overwrites the labels' own
    // fonts.
    explicit PlanCard(const Plan& plan)
        : m_plan(plan)
    {
        auto* column = new QVBoxLayout(this);
        // Every card keeps the room the popular tag rises into, so the tag is never clipped.
        column->setContentsMargins(kCardInset, kPopularRise + kCardInset, kCardInset, kCardInset);
        column->setSpacing(6);
        QLabel* name = selectableText(L(plan.nameKey), 12, palette::kInkMuted, kNameHeight);
        column->addWidget(name);
        // The price is not among the fitted labels, so it keeps its size at any card width.
        QLabel* price = makeText(QString::fromLatin1(plan.price), 22, QFont::DemiBold, plan.colour);
        column->addWidget(price);
        QLabel* description =
            selectableText(L(plan.descriptionKey), 11.5, palette::kInkMuted, kDescriptionHeight);
        column->addWidget(description);
        m_leading = {name, price, description};
        alignLeading();
        // The highlighted card's button stands lower; that room is the first to go when the
        // interface's font makes the card's texts taller than the page leaves room for.
        if (plan.highlighted)
            column->addSpacerItem(new QSpacerItem(0, kHighlightedButtonDrop, QSizePolicy::Minimum,
                                                  QSizePolicy::Preferred));
        // The button is a plain label and takes no clicks of its own. It is white where paintEvent
        // fills the capsule behind it and in the plan's colour where the capsule is only outlined.
        auto* button = plan.highlighted
                           ? makeText(L("onb.try.planButton"), 12, QFont::DemiBold, Qt::white)
                           : makeText(L("onb.try.planButton"), 12, QFont::DemiBold, plan.colour);
        button->setAlignment(Qt::AlignCenter);
        button->setFixedHeight(kPlanButtonHeight);
        button->setWordWrap(false);
        m_button = button;
        column->addWidget(button);
        // The name must fit on one line and the description within its 48 pixels of height. The
        // button and the tag are fitted apart, because their widths differ from the column's.
        m_fitted = {{name, name->font(), Fits::oneLine},
                    {description, description->font(), Fits::wrapped, kDescriptionHeight}};
        if (plan.highlighted) {
            // The tag is a child of the card but not in its layout, so resizeEvent has to size and
            // move it. On the other cards m_popular stays null, which the later code tests.
            m_popular = makeText(L("onb.try.popular"), 9.5, QFont::Bold, Qt::white, this);
            m_popular->setWordWrap(false);
            m_popular->setAlignment(Qt::AlignCenter);
            m_popular->setFixedHeight(kPopularHeight);
            m_popularFont = m_popular->font();
        }
        m_buttonFont = button->font();
    }

protected:
    // The alignment set by alignLeading is absolute, so Qt does not mirror it. It has to be worked
    // out again when the direction changes.
    void changeEvent(QEvent* event) override
    {
        QWidget::changeEvent(event);
        if (event->type() == QEvent::LayoutDirectionChange)
            alignLeading();
    }

    // Fits the texts to the new width. A card 120 wide leaves 104 for the name and description, 92
    // for the button's text and 106 for the tag's.
    void resizeEvent(QResizeEvent*) override
    {
        const int inner = width() - 2 * kCardInset;
        for (const FittedLabel& fitted : m_fitted)
            fitted.fit(inner);
        FittedLabel{m_button, m_buttonFont, Fits::oneLine}.fit(inner - 2 * kPlanButtonPadding);
        if (m_popular) {
            FittedLabel{m_popular, m_popularFont, Fits::oneLine}.fit(width() -
                                                                      2 * kPopularPadding);
            // The size hint follows the font, so the tag is measured only after its text has been
            // fitted.
            m_popular->setFixedWidth(m_popular->sizeHint().width() + 2 * kPopularPadding);
            // The tag is 16 high and the painted card starts at 8, so at the top of the widget it
            // sits centred on the card's upper border.
            m_popular->move((width() - m_popular->width()) / 2, 0);
        }
    }

    // A widget paints before its children, so the shapes drawn here end up under the labels'
    // texts.
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QColor colour = m_plan.colour.in(*this);
        QColor fill = withAlpha(palette::kPanel.in(*this), 0.7);
        QColor border = Qt::transparent;
        if (m_plan.highlighted) {
            fill = withAlpha(colour, 0.08);
            border = withAlpha(colour, 0.45);
        } else if (m_plan.accented) {
            fill = withAlpha(colour, 0.08);
            border = withAlpha(colour, 0.2);
        }
        painter.setPen(border.alpha() ? QPen(border, 1) : Qt::NoPen);
        painter.setBrush(fill);
        // The half pixel keeps the one-pixel border whole inside the widget. The top starts lower
        // by the room for the tag, as in the layout's margins.
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, kPopularRise + 0.5, -0.5, -0.5),
                                kCardRadius, kCardRadius);
        // The plan button: filled on the highlighted card, outlined on the others.
        const QRectF button = QRectF(m_button->geometry()).adjusted(0.6, 0.6, -0.6, -0.6);
        // Half the height makes a capsule. The label is 28 high, less 0.6 at top and bottom for
        // half of the 1.2 outline, so the radius is 13.4.
        const double radius = button.height() / 2;
        if (m_plan.highlighted) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(colour);
        } else {
            painter.setPen(QPen(withAlpha(colour, m_plan.accented ? 0.5 : 0.35), 1.2));
            painter.setBrush(palette::kCard.in(*this));
        }
        painter.drawRoundedRect(button, radius, radius);
        // Drawn last, so that the tag covers the card's border where it crosses it.
        if (m_popular) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(palette::kAccent.in(*this));
            const QRectF tag = m_popular->geometry();
            painter.drawRoundedRect(tag, tag.height() / 2, tag.height() / 2);
        }
    }

private:
    // A label otherwise aligns a text by the text's own direction: a price or a Latin name
    // would start at the left of a right-to-left card.
    void alignLeading()
    {
        for (QLabel* label : m_leading)
            label->setAlignment(ui::visualAlignment(*this, Qt::AlignLeading | Qt::AlignTop) |
                                Qt::AlignAbsolute);
    }

    // A reference into kPlans, which lasts as long as the program. A Plan with a shorter life must
    // not be passed in.
    const Plan& m_plan;
    QLabel* m_button = nullptr;
    QLabel* m_popular = nullptr;
    std::vector<FittedLabel> m_fitted;
    // The texts at the card's leading edge.
    QList<QLabel*> m_leading;
    QFont m_buttonFont;
    QFont m_popularFont;
};

// The badge's rounded accent plate.
class BadgePlate : public QWidget
{
protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        // The widget is larger than the plate by this room on every side. buildBadge adds the same
        // room to its margins and placeBadge to the size, so the three must agree.
        const int room = TryPageVisual::badgeShadowRoom();
        const QRectF plate = QRectF(rect()).adjusted(room, room, -room, -room);
        ui::paintShadow(painter, plate, kBadgeRadius, TryPageVisual::kBadgeShadow);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(palette::kAccent.in(*this));
        painter.drawRoundedRect(plate, kBadgeRadius, kBadgeRadius);
    }
};

} // namespace

TryPageVisual::TryPageVisual(QWidget* parent)
    : QWidget(parent)
    , m_badge(nullptr)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(buildBrowserBar());
    auto* divider = new ui::TintPanel({.fill = palette::kLine});
    divider->setFixedHeight(1);
    column->addWidget(divider);
    column->addWidget(buildBody(), 1);
    // Built last and kept out of the column, so that it floats over the page and takes no room
    // from it.
    m_badge = buildBadge();
    // Reads m_press anew at each call, so the same function gives the reveal its first state and
    // each later one.
    const auto state = [this] {
        return m_press.shown() ? ui::Reveal::State::shown : ui::Reveal::State::hidden;
    };
    // It pops up quickly under the press and takes its time to go.
    m_badgeReveal = new ui::Reveal(
        *m_badge, {.in = kBadgeIn, .out = kBadgeOut, .scale = kBadgeGrowth}, state());
    m_press.onChange = [this, state] {
        m_badgeReveal->set(state());
        m_badge->raise();
    };
}

// Covers a page destroyed while still shown: by the time the base class hides it, this class's
// hideEvent is no longer called.
TryPageVisual::~TryPageVisual()
{
    if (m_watching)
        qApp->removeEventFilter(this);
}

QWidget* TryPageVisual::buildBrowserBar()
{
    return new BrowserBar;
}

QWidget* TryPageVisual::buildBody()
{
    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(kBodyInset, kBodyInset, kBodyInset, kBodyInset);
    column->setSpacing(kBodySpacing);
    QLabel* title = makeText(L("onb.try.pageTitle"), 13, QFont::DemiBold, palette::kInk);
    title->setContentsMargins(2, 0, 0, 0);
    column->addWidget(title);
    auto* cards = new QHBoxLayout;
    cards->setSpacing(kCardSpacing);
    // Equal stretch gives the cards equal widths. Aligned to the top, each keeps its own height,
    // so the highlighted card can be taller without stretching its neighbours.
    for (const Plan& plan : kPlans)
        cards->addWidget(new PlanCard(plan), 1, Qt::AlignTop);
    column->addLayout(cards);
    column->addStretch();
    return body;
}

QWidget* TryPageVisual::buildBadge()
{
    auto* plate = new BadgePlate;
    plate->setParent(this);
    // Lets the mouse through to the page, so text under the badge can still be selected.
    plate->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* row = new QHBoxLayout(plate);
    const int room = badgeShadowRoom();
    row->setContentsMargins(14 + room, 7 + room, 14 + room, 7 + room);
    row->setSpacing(9);
    row->addWidget(new ui::SymbolView(ui::Symbol::raisedHandFilled, 14,
                                      ui::DynamicColor::fixed(qRgb(255, 255, 255))));
    auto* texts = new QVBoxLayout;
    texts->setSpacing(1);
    texts->addWidget(makeText(L("onb.noHold.title"), 13, QFont::DemiBold, Qt::white));
    texts->addWidget(makeText(L("onb.noHold.sub"), 12, QFont::Normal, withAlpha(Qt::white, 0.9)));
    row->addLayout(texts, 1);
    return plate;
}

void TryPageVisual::placeBadge()
{
    const int room = badgeShadowRoom();
    // The plate stands 20 from each side, and the shadow's room is added outside it. On a page 400
    // wide the plate is 360 wide and starts at 20, whatever the room is.
    const int width = this->width() - 2 * kBadgeSide + 2 * room;
    m_badge->setFixedWidth(width);
    // The height depends on how the texts wrap at this width, so it is asked of the layout each
    // time the width may have changed.
    m_badge->setFixedHeight(m_badge->layout()->heightForWidth(width));
    m_badge->move(kBadgeSide - room, kBadgeTop - room);
}

bool TryPageVisual::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    // Sees every event of the application, so other types leave first. The cast below is valid
    // only after this test.
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonDblClick &&
        type != QEvent::MouseButtonRelease)
        return QObject::eventFilter(watched, event);
    const auto* mouse = static_cast<QMouseEvent*>(event);
    // Every mouse event of the desktop passes its window before the widgets: taken there, each
    // press counts once.
    auto* target = qobject_cast<QWindow*>(watched);
    if (mouse->button() != Qt::LeftButton || !target)
        return QObject::eventFilter(watched, event);
    // A release counts wherever the pointer is, so a press that began on the page and was dragged
    // off it still ends.
    if (type == QEvent::MouseButtonRelease) {
        m_press.released();
    } else {
        // The window is compared as well as the position: a press in another window of this
        // program that lies over the page counts as outside.
        const bool inside = target == window()->windowHandle() &&
                            rect().contains(mapFromGlobal(mouse->globalPosition().toPoint()));
        m_press.pressed(inside ? PagePress::Where::insidePage : PagePress::Where::outsidePage);
    }
    // The event goes on to its receiver on every path; the filter only watches, so selecting text
    // keeps working.
    return QObject::eventFilter(watched, event);
}

void TryPageVisual::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Show events can come again without a hide in between, and the flag keeps installing and
    // removing in pairs.
    if (!m_watching) {
        qApp->installEventFilter(this);
        m_watching = true;
    }
    placeBadge();
}

void TryPageVisual::hideEvent(QHideEvent* event)
{
    if (m_watching) {
        qApp->removeEventFilter(this);
        m_watching = false;
    }
    QWidget::hideEvent(event);
}

void TryPageVisual::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    placeBadge();
}

void TryPageVisual::paintEvent(QPaintEvent*)
{
    ui::paintCard(*this, kPageRadius, palette::kCard.in(*this), palette::kLine.in(*this));
}

} // namespace quillon::onboarding
