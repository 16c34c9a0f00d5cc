/*
 * Shows a welcome banner with a shortcut hint and a close button, and keeps its state in the
 * settings: a visible flag and a start time. The constructor settles whether the banner still has
 * work to do before it picks the opening animation, then calls refresh(), which stores the start
 * time if there is none. Later refreshes update the hint and send the banner away once the rule in
 * homeWelcomeDone() is met. The close button and that rule both end in goAway(), which in live
 * mode also clears the flag.
 */
#include "ui/main/HomeWelcome.h"

#include "contribution/Consent.h"
#include "core/Clock.h"
#include "input/Shortcuts.h"
#include "platform/Defaults.h"
#include "services/L.h"
#include "ui/looks/AccessibleRoles.h"
#include "ui/looks/CheckCircle.h"
#include "ui/looks/Icons.h"
#include "ui/looks/KeyTextLabel.h"
#include "ui/looks/Palette.h"
#include "ui/looks/PaletteText.h"
#include "ui/looks/Reveal.h"
#include "ui/main/HomeRules.h"
#include "ui/settings/ImproveSentence.h"
#include "ui/settings/NoticeSightWatch.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QStyle>
#include <QVBoxLayout>

namespace quillon::ui {

namespace {

constexpr int kSpacing = 12;
constexpr int kTextSpacing = 5;
constexpr double kCheckSize = 18;
constexpr int kCheckAbove = 1;
constexpr double kKeyLineSize = 13;
constexpr double kKeyLineSpacing = 2;
constexpr int kLeastGap = 8;
constexpr int kCloseSide = 28;
constexpr double kCloseIcon = 12;
constexpr double kCloseWeight = 1.5;
// The close button stands this far up and toward the trailing edge, out of the padding.
constexpr int kClosePull = 4;

// Worked out at each call, because the shortcuts and the accessibility permission can change while
// the banner is up.
QString keyLineText()
{
    if (namesTheTalkShortcut())
        return L(QStringLiteral("home.welcome.fn"), {input::shortcuts().talk().displayText()});
    return L(QStringLiteral("home.welcome.key"), {input::shortcuts().toggle().displayText()});
}

// No value, or one that is not a number, means no start yet; this is kept apart from a stored 0.
std::optional<double> storedStart()
{
    const QVariant since = platform::settings()->object(HomeWelcome::kSinceKey);
    return platform::Defaults::isNumber(since) ? std::optional(since.toDouble()) : std::nullopt;
}

double secondsNow()
{
    return std::chrono::duration<double>(currentClock().wallTime().time_since_epoch()).count();
}

// The plain close glyph in a 28-point square that takes clicks all over.
class CloseButton : public QAbstractButton
{
public:
    explicit CloseButton(QWidget* parent)
        : QAbstractButton(parent)
    {
        setFixedSize(kCloseSide, kCloseSide);
        setCursor(Qt::ArrowCursor);
        // The button has no text, so the tooltip and the accessible name carry its meaning.
        setToolTip(L(QStringLiteral("main.banner.close")));
        setAccessibleName(L(QStringLiteral("main.banner.close")));
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // Centres the icon: (28 - 12) / 2 leaves 8 on each side.
        const QRectF icon(QPointF((width() - kCloseIcon) / 2, (height() - kCloseIcon) / 2),
                          QSizeF(kCloseIcon, kCloseIcon));
        drawIcon(painter, Icon::close, icon, palette::kInkSecondary.in(*this),
                 {.weight = kCloseWeight}, appearanceOf(*this));
    }
};

} // namespace

HomeWelcome::HomeWelcome(const std::vector<history::UsageEntry>& usage, Mode mode, QWidget* parent)
    : QWidget(parent)
    , m_mode(mode)
    , m_keyLine(new KeyTextLabel(keyLineText(), kKeyLineSize, QFont::Normal,
                                 palette::kInkSecondary))
    , m_close(new CloseButton(this))
{
    setObjectName(QStringLiteral("home.welcome"));
    auto* row = new QHBoxLayout(this);
    // The extra bottom margin is the gap below the banner. It belongs to the widget, so it
    // vanishes together with the banner, and boxRect() leaves it unpainted.
    row->setContentsMargins(kPadding, kPadding, kPadding, kPadding + kBelow);
    row->setSpacing(kSpacing);
    auto* check = new CheckCircle(kCheckSize, palette::kAccent, kCheckAbove, this);
    row->addWidget(check, 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(kTextSpacing);
    const QString titleText = L(QStringLiteral("home.welcome.title"));
    auto* title = new PaletteText(titleText, {.size = 15, .weight = QFont::DemiBold});
    markAsHeading(*title, titleText);
    texts->addWidget(title);
    m_keyLine->setLineSpacing(kKeyLineSpacing);
    texts->addWidget(m_keyLine);
    if (Contribute::needsNotice()) {
        m_contributeLine = new ImproveSentence({.size = kKeyLineSize}, palette::kInkSecondary,
                                               palette::brand(), Popover::ArrowEdge::bottom);
        texts->addWidget(m_contributeLine);
        // Seen on the page, the sentence counts as the contribution notice; a preview records
        // nothing.
        if (m_mode == Mode::live)
            new NoticeSightWatch(*m_contributeLine, QStringLiteral("new"));
    }
    row->addLayout(texts, 1);
    // Room for the close button, which stands partly in the padding.
    row->addSpacing(kLeastGap);
    // The button reaches 4 into the padding, so the row has to keep only 28 - 4 = 24 free.
    row->addSpacing(kCloseSide - kClosePull);
    connect(m_close, &QAbstractButton::clicked, this, [this] { goAway(); });
    // The button is not in the layout and was made before the other children; raised, it stays on
    // top and gets its clicks.
    m_close->raise();

    // Read before the check below may clear the flag. The choice of animation asks on() again, so
    // a banner that has just run out starts hidden instead of fading in.
    const bool on = platform::settings()->boolValue(kVisibleKey);
    // A banner whose time ran out while it was away goes without being seen.
    if (on && m_mode == Mode::live && done(usage))
        platform::settings()->setBool(kVisibleKey, false);
    // It fades in once on the page, and out the same way; gone, it takes no room.
    const Reveal::Motion fade{
        .in = kFade, .room = Reveal::HiddenRoom::freed, .curve = QEasingCurve::OutCubic};
    m_reveal = this->on() ? Reveal::enter(*this, fade, Reveal::Entry::comingIn)
                          : new Reveal(*this, fade, Reveal::State::hidden);
    refresh(usage);
}

bool HomeWelcome::on() const
{
    return platform::settings()->boolValue(kVisibleKey);
}

// Outside live mode this is always false, so a preview does not run out.
bool HomeWelcome::done(const std::vector<history::UsageEntry>& usage) const
{
    return m_mode == Mode::live &&
           homeWelcomeDone(usage, storedStart(), currentClock().wallTime());
}

void HomeWelcome::refresh(const std::vector<history::UsageEntry>& usage)
{
    // The hint is renewed before the early return, so previews and hidden banners also name the
    // present shortcut.
    m_keyLine->setText(keyLineText());
    if (m_mode == Mode::staticPreview || !on())
        return;
    // Checked before a start is stored: a user whose usage already holds three dictations with
    // words never gets a start time.
    if (done(usage)) {
        goAway();
        return;
    }
    // Written only when absent, so later refreshes do not put off the end of the three days.
    if (!storedStart())
        platform::settings()->setDouble(kSinceKey, secondsNow());
}

void HomeWelcome::goAway()
{
    // The flag is cleared before the fade begins, so a refresh during the fade finds the banner
    // off and returns early.
    if (m_mode == Mode::live)
        platform::settings()->setBool(kVisibleKey, false);
    m_reveal->set(Reveal::State::hidden);
}

QRectF HomeWelcome::boxRect() const
{
    // Half a unit in on each side puts the 1-wide border on whole pixels and keeps it from being
    // cut at the widget's edge.
    return QRectF(0, 0, width(), height() - kBelow).adjusted(0.5, 0.5, -0.5, -0.5);
}

void HomeWelcome::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The button's far edge lands at width - kPadding + 4, that is 4 into the padding, and its top
    // is 4 above the padding line.
    const QRect close(width() - kPadding - kCloseSide + kClosePull, kPadding - kClosePull,
                      kCloseSide, kCloseSide);
    // The rectangle is worked out for left-to-right text; visualRect() mirrors it for
    // right-to-left languages.
    m_close->setGeometry(QStyle::visualRect(layoutDirection(), rect(), close));
}

void HomeWelcome::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath box;
    box.addRoundedRect(boxRect(), kRadius, kRadius);
    // The accent colour is looked up at each paint, so a change of appearance shows with the next
    // repaint.
    QColor fill = palette::kAccent.in(*this);
    fill.setAlphaF(kFillOpacity);
    QColor border = palette::kAccent.in(*this);
    border.setAlphaF(kBorderOpacity);
    painter.fillPath(box, fill);
    painter.strokePath(box, QPen(border, 1));
}

} // namespace quillon::ui
