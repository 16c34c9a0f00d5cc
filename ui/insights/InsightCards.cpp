/*
 * Builds the range switch, the empty state, the tiles and the cards from values read once, in
 * their constructors; to show other figures or another selection, new widgets have to be made.
 * Text is arranged by layouts, while pill, bars and surfaces are drawn in paintEvent, where
 * colours come from the widget's palette and lengths from its current size. A click in RangePicker
 * only reports the raw value through its callback and leaves the selection as it is. A new picker
 * built for the new value can then be told, by slideFrom, which segment the pill should come from.
 */
#include "ui/insights/InsightCards.h"

#include "history/InsightFormatters.h"
#include "platform/Appearance.h"
#include "services/L.h"
#include "ui/components/AppIcon.h"
#include "ui/components/Buttons.h"
#include "ui/components/PageLayout.h"
#include "ui/insights/ActivityGrid.h"
#include "ui/insights/InsightCard.h"
#include "ui/insights/InsightRules.h"
#include "ui/looks/CardShape.h"
#include "ui/looks/ColourOpacity.h"
#include "ui/looks/Fonts.h"
#include "ui/looks/PaletteText.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>
#include <QVBoxLayout>

namespace quillon::ui {

namespace {

// Under the range switch's selection pill, in either appearance.
constexpr Shadow kPillShadow{.opacity = 0.08, .radius = 2, .drop = 1};
constexpr double kBrandMarkHeight = 26;
constexpr double kBrandMarkOpacity = 0.85;
constexpr double kPastedOpacity = 0.85;
constexpr double kCopiedOpacity = 0.45;
constexpr double kAppBarOpacity = 0.75;
// A tile's figure shrinks to this share of its size before it is cut; its label wraps to at most
// two lines.
constexpr double kTileFigureLeastScale = 0.6;
constexpr int kTileLabelLines = 2;

// One title of the range switch. It draws nothing but its text, so the pill that RangePicker
// paints beneath it shows through.
class RangeSegment : public QAbstractButton
{
public:
    RangeSegment(const QString& title, bool selected, QWidget* parent)
        : QAbstractButton(parent)
        , m_selected(selected)
    {
        setText(title);
        setAccessibleName(title);
        setCheckable(true);
        setChecked(selected);
        setCursor(Qt::PointingHandCursor);
    }
    QSize sizeHint() const override
    {
        // Measures with the same font that paintEvent draws with, and rounds up so the title isn't
        // cut by a fraction of a point: a title 31.2 wide gives 32 + 2 * 12 = 56 by 24.
        const QFontMetricsF metrics(font());
        return {qCeil(metrics.horizontalAdvance(text())) + 2 * RangePicker::kSegmentPadding,
                RangePicker::kSegmentHeight};
    }
    // Hides QWidget::font(), which isn't virtual: calls inside this class get the weight for the
    // selection, calls through a QWidget pointer get the widget's ordinary font.
    QFont font() const
    {
        return systemFont(RangePicker::kTitleSize, m_selected ? QFont::DemiBold : QFont::Medium);
    }

protected:
    // The segment is its capsule: a click in a corner beside it picks nothing.
    bool hitButton(const QPoint& position) const override
    {
        return inCapsule(QRectF(rect()), position);
    }
    void paintEvent(QPaintEvent*) override
    {
        // The selection pill is the picker's, so it can slide between the segments.
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setFont(font());
        painter.setPen(m_selected ? palette::kInk.in(*this) : palette::kInkSecondary.in(*this));
        painter.drawText(rect(), Qt::AlignCenter, text());
    }

private:
    // Fixed at construction. A click toggles the button's own checked state, but weight and ink
    // follow this field and stay as built.
    bool m_selected;
};

// A large number over a small label.
QWidget* figure(std::int64_t value, const QString& label, QWidget* parent)
{
    auto* box = new QWidget(parent);
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(3);
    layout->addWidget(
        new PaletteText(history::formatCount(value),
                        {.size = 30, .weight = QFont::DemiBold, .letterSpacing = -0.6}));
    layout->addWidget(new PaletteText(
        label,
        {.size = 12.5, .colour = palette::kInkSecondary, .lines = TextStyle::Lines::wrapped}));
    return box;
}

// Both figures hang from the top, so the two numbers stay level when one label wraps to more lines
// than the other.
QWidget* figuresRow(QWidget* first, QWidget* second, QWidget* parent)
{
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(28);
    layout->addWidget(first, 0, Qt::AlignTop);
    layout->addWidget(second, 0, Qt::AlignTop);
    layout->addStretch(1);
    return row;
}

PaletteText* detailLine(const QString& text)
{
    return new PaletteText(text, {.size = 12.5,
                                  .lineSpacing = 2,
                                  .colour = palette::kInkSecondary,
                                  .lines = TextStyle::Lines::wrapped});
}

// The children may come without a parent, as the null parents in PointCard and CleanupCard do:
// adding them to the layout hands them to the box, and the box goes to the InsightCard that
// receives it as content.
QWidget* column(std::initializer_list<QWidget*> children, int spacing)
{
    auto* box = new QWidget;
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    for (QWidget* child : children)
        layout->addWidget(child);
    return box;
}

// A speed bar: title and value above a track in proportion to the larger speed.
QWidget* speedBar(const QString& title, double speed, double top, const DynamicColor& fill,
                  QWidget* parent)
{
    auto* bar = new QWidget(parent);
    auto* layout = new QVBoxLayout(bar);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    // Filled while it still has no parent; addLayout below gives its labels to the bar, so they
    // are deleted with it.
    auto* header = new QHBoxLayout;
    header->addWidget(new PaletteText(title, {.size = 12, .colour = palette::kInkSecondary}));
    header->addStretch(1);
    header->addWidget(new PaletteText(history::formatCount(insights::rounded(speed)),
                                      {.size = 12, .weight = QFont::DemiBold}));
    layout->addLayout(header);
    // Both speeds are captured by value, because the track calls the function again at each paint,
    // long after the parameters here are gone.
    auto* track =
        new BarTrack(8, Tint::of(palette::kFill, 0.7), Tint::of(fill), [speed, top](double width) {
            return insights::speedBarWidth(speed, top, width);
        });
    track->setObjectName(QStringLiteral("insights.speedBar"));
    layout->addWidget(track);
    return bar;
}

// The pasted share beside the copied one, 3 points apart; a side without results is left out and
// the other fills the bar.
class ShareBar : public QWidget
{
public:
    ShareBar(bool pasted, bool copied, double share, Tint pastedColour, Tint copiedColour,
             QWidget* parent)
        : QWidget(parent)
        , m_pasted(pasted)
        , m_copied(copied)
        , m_share(share)
        , m_pastedColour(std::move(pastedColour))
        , m_copiedColour(std::move(copiedColour))
    {
        setObjectName(QStringLiteral("insights.shareBar"));
        setFixedHeight(8);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const double whole = width();
        // Length of the pasted part: nothing without pasted results, the whole bar without copied
        // ones, otherwise the share from pastedWidth. At a width of 203 and a share of 0.25 that
        // is 50, then a gap of 3, and 150 remain for the copied part.
        const double dark =
            !m_pasted ? 0 : (m_copied ? AppsCard::pastedWidth(m_share, whole) : whole);
        const double gap = m_pasted && m_copied ? AppsCard::kShareGap : 0;
        const bool rtl = layoutDirection() == Qt::RightToLeft;
        // Takes x as the distance from the leading edge and mirrors it for right-to-left layouts.
        // With a width of 203, the copied part at 53, 150 wide, lands at 203 - 53 - 150 = 0 and
        // the pasted one, 50 wide, at 153.
        auto place = [&](double x, double w) {
            return rtl ? QRectF(whole - x - w, 0, w, height()) : QRectF(x, 0, w, height());
        };
        if (m_pasted)
            fillCapsule(painter, place(0, dark), m_pastedColour.in(*this));
        // The copied part takes what is left over. The lower bound of 0 matters in a very narrow
        // bar, where the least pasted width and the gap together exceed the whole and the rest
        // would turn negative.
        if (m_copied)
            fillCapsule(painter, place(dark + gap, std::max(0.0, whole - dark - gap)),
                        m_copiedColour.in(*this));
    }

private:
    bool m_pasted;
    bool m_copied;
    double m_share;
    Tint m_pastedColour;
    Tint m_copiedColour;
};

} // namespace

RangePicker::RangePicker(const QString& storedRaw, std::function<void(const QString& raw)> choose,
                         QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("insights.range"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(kPadding, kPadding, kPadding, kPadding);
    layout->setSpacing(kSpacing);
    // Adds one segment and notes its raw value when it is the stored one. m_selected is set
    // nowhere else, so it holds either nothing or a raw value that segmentOf knows; pill() relies
    // on this.
    auto add = [&](history::InsightRange range, const char* key) {
        const QString raw = history::rawValue(range);
        const bool selected = storedRaw == raw;
        if (selected)
            m_selected = raw;
        auto* segment = new RangeSegment(L(QString::fromLatin1(key)), selected, this);
        segment->setObjectName(QStringLiteral("insights.range.") + raw);
        // The callback is copied into each connection, since the clicks come after the constructor
        // has returned. A click on the segment already selected calls it too, with the same raw
        // value.
        connect(segment, &QAbstractButton::clicked, this, [choose, raw] { choose(raw); });
        layout->addWidget(segment);
        return segment;
    };
    m_week = add(history::InsightRange::week, "ins.range.week");
    m_all = add(history::InsightRange::all, "ins.range.all");
    // The animation counts the seconds; the spring turns them into the way come.
    const double settle = kSlide.settleTime();
    m_slide = new QVariantAnimation(this);
    m_slide->setStartValue(0.0);
    m_slide->setEndValue(settle);
    m_slide->setDuration(qCeil(settle * 1000));
    // Linear keeps the animated value equal to the elapsed seconds, which is what kSlide.progress
    // is given; another curve would bend the spring's own timing.
    m_slide->setEasingCurve(QEasingCurve::Linear);
    connect(m_slide, &QVariantAnimation::valueChanged, this, [this] { update(); });
}

// Null for a text that is neither raw value, which slideFrom takes as having no place to slide
// from.
QAbstractButton* RangePicker::segmentOf(const QString& raw) const
{
    if (raw == history::rawValue(history::InsightRange::week))
        return m_week;
    if (raw == history::rawValue(history::InsightRange::all))
        return m_all;
    return nullptr;
}

// Leaves the pill at its place when the earlier range is unknown, when nothing is selected now,
// when both are the same segment, or when the system asks for reduced motion. Both ends are
// segments of this picker, so it is called on the picker that already shows the new selection.
void RangePicker::slideFrom(const QString& previousRaw)
{
    QAbstractButton* from = segmentOf(previousRaw);
    if (!from || !m_selected || from == segmentOf(*m_selected) ||
        platform::appearance().reduceMotion())
        return;
    m_slidFrom = from;
    m_slide->start();
}

std::optional<QRectF> RangePicker::pill() const
{
    if (!m_selected)
        return std::nullopt;
    // The segment's geometry is read at each call rather than stored, so the pill follows the
    // layout and fits titles of different widths.
    const QRectF to = segmentOf(*m_selected)->geometry();
    if (!m_slidFrom || m_slide->state() != QAbstractAnimation::Running)
        return to;
    const QRectF from = m_slidFrom->geometry();
    // Position and size move together along the spring. Halfway from a segment at 3, 50 wide, to
    // one at 55, 40 wide, the pill is at 29 and 45 wide. The progress isn't clamped here, so a
    // value above 1 carries the pill a little past its target before it settles.
    const double along = kSlide.progress(m_slide->currentValue().toDouble());
    const auto between = [along](double a, double b) { return a + (b - a) * along; };
    return QRectF(QPointF(between(from.left(), to.left()), between(from.top(), to.top())),
                  QSizeF(between(from.width(), to.width()), between(from.height(), to.height())));
}

QAbstractButton* RangePicker::segment(history::InsightRange range) const
{
    // Only the two segments exist, so a range other than all is answered with the week segment.
    return range == history::InsightRange::all ? m_all : m_week;
}

void RangePicker::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Back to front: the track, the pill's shadow, then the pill. Qt paints child widgets after
    // their parent, so the segments' titles end up on top of the pill.
    fillCapsule(painter, rect(), withOpacity(palette::kFill.in(*this), kFillOpacity));
    if (const std::optional<QRectF> selection = pill()) {
        paintShadow(painter, *selection, selection->height() / 2, kPillShadow);
        fillCapsule(painter, *selection, palette::kCard.in(*this));
    }
}

InsightsEmpty::InsightsEmpty(const QString& text, const std::optional<QString>& button,
                             std::function<void()> action, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("insights.empty"));
    setAccessibleName(text);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(40, 64, 40, 64);
    layout->setSpacing(14);
    auto* mark = new BrandMark(kBrandMarkHeight, this);
    auto* markOpacity = new QGraphicsOpacityEffect(mark);
    markOpacity->setOpacity(kBrandMarkOpacity);
    // The widget takes ownership of the effect, and with it the fading of the whole mark, whatever
    // colours it is painted in.
    mark->setGraphicsEffect(markOpacity);
    layout->addWidget(mark, 0, Qt::AlignHCenter);
    auto* message = new PaletteText(text, {.size = 13.5,
                                           .lineSpacing = 3,
                                           .colour = palette::kInkSecondary,
                                           .lines = TextStyle::Lines::wrapped,
                                           .align = TextStyle::Align::centre});
    layout->addWidget(message, 0, Qt::AlignHCenter);
    // The action is connected only along with a button; without one it is dropped. When a button
    // is given, the action has to be callable, as an empty std::function throws when it is called.
    if (button) {
        auto* soft = new SoftButton(*button, SoftButton::Role::normal, this);
        soft->setObjectName(QStringLiteral("insights.showAll"));
        connect(soft, &QAbstractButton::clicked, this, std::move(action));
        layout->addWidget(soft, 0, Qt::AlignHCenter);
        m_button = soft;
    }
}

void InsightsEmpty::paintEvent(QPaintEvent*)
{
    paintInsightSurface(*this);
}

InsightTile::InsightTile(const QString& value, const QString& label, QWidget* parent)
    : QWidget(parent)
{
    // Joined so that the number and what it counts are read out as one phrase.
    setAccessibleName(value + u' ' + label);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 18, 20, 18);
    layout->setSpacing(4);
    layout->addWidget(new PaletteText(value, {.size = 26,
                                              .weight = QFont::DemiBold,
                                              .letterSpacing = -0.6,
                                              .lines = TextStyle::Lines::shrinking,
                                              .leastScale = kTileFigureLeastScale}));
    layout->addWidget(new PaletteText(label, {.size = 12.5,
                                              .colour = palette::kInkSecondary,
                                              .lines = TextStyle::Lines::wrapped,
                                              .maxLines = kTileLabelLines}));
    layout->addStretch(1);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

void InsightTile::paintEvent(QPaintEvent*)
{
    paintInsightSurface(*this);
}

// Without a palette colour the opacity only tells two cases apart: above 0 gives the brand colour,
// which it doesn't fade, and 0 gives transparent. BarTrack recognises the latter by its alpha and
// leaves the track out.
QColor Tint::in(const QWidget& widget) const
{
    if (!m_colour)
        return m_opacity > 0 ? palette::brand() : QColor(Qt::transparent);
    return withOpacity(m_colour->in(widget), m_opacity);
}

BarTrack::BarTrack(double height, Tint track, Tint bar, Length length, QWidget* parent)
    : QWidget(parent)
    , m_track(std::move(track))
    , m_bar(std::move(bar))
    , m_length(std::move(length))
{
    // A widget's height is a whole number, so a fractional one is rounded up. The capsules are
    // then drawn over the full widget height, not the height passed in.
    setFixedHeight(qCeil(height));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void BarTrack::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (const QColor track = m_track.in(*this); track.alpha() > 0)
        fillCapsule(painter, rect(), track);
    // The length function may answer with more than the track holds, such as a least length of 5
    // on a track 4 wide; drawing stops at the widget's edge. barLength() itself returns the
    // unclamped value.
    const double length = std::min<double>(barLength(), width());
    // The bar grows from the leading edge, so in a right-to-left layout it is moved to end at the
    // right side: a bar of 50 in a width of 200 starts at 150.
    const QRectF bar = layoutDirection() == Qt::RightToLeft
                           ? QRectF(width() - length, 0, length, height())
                           : QRectF(0, 0, length, height());
    fillCapsule(painter, bar, m_bar.in(*this));
}

// Speaking speed is shown in any case; the comparison with typing, the saved time and the two bars
// each appear only when their own rule in insights allows it, so the card may be as short as a
// single figure.
SpeedCard::SpeedCard(const history::InsightStats& stats, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("insights.speed"));
    const double speaking = insights::speakingSpeed(stats);
    const double typing = insights::typingSpeed(stats);
    auto* content = new QWidget;
    auto* row = new QHBoxLayout(content);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(28);

    auto* left = new QVBoxLayout;
    left->setSpacing(10);
    auto* big = new QHBoxLayout;
    big->setSpacing(8);
    big->addWidget(new PaletteText(history::formatCount(insights::rounded(speaking)),
                                   {.size = 56, .weight = QFont::DemiBold, .letterSpacing = -1.6}),
                   0, Qt::AlignBaseline);
    big->addWidget(new PaletteText(L(QStringLiteral("ins.speed.unit")),
                                   {.size = 14, .colour = palette::kInkSecondary}),
                   0, Qt::AlignBaseline);
    big->addStretch(1);
    left->addLayout(big);
    if (insights::fasterThanTyping(stats)) {
        auto* faster = new QHBoxLayout;
        faster->setSpacing(8);
        // A dot is a bar track without a track colour, as wide as it is high, whose bar has the
        // same constant length: the capsule becomes a circle. The fixed width is needed, since a
        // BarTrack otherwise expands.
        auto* dot = new BarTrack(7, Tint::clear(), Tint::brand(), [](double) { return 7.0; });
        dot->setFixedWidth(7);
        faster->addWidget(dot, 0, Qt::AlignVCenter);
        // The ratio is the typing time over the talking time: 300 s against 100 s passes 3 to
        // formatRatio. talkSeconds is the divisor, so fasterThanTyping must keep ruling out a zero
        // there.
        auto* text =
            new PaletteText(L(QStringLiteral("ins.speed.faster"),
                              {history::formatRatio(stats.typingSeconds / stats.talkSeconds)}),
                            {.size = 15, .weight = QFont::DemiBold});
        text->setObjectName(QStringLiteral("insights.speed.faster"));
        faster->addWidget(text);
        faster->addStretch(1);
        left->addLayout(faster);
    }
    if (insights::showsSavedLine(stats)) {
        auto* saved = new PaletteText(
            L(QStringLiteral("ins.speed.saved"), {history::formatDuration(stats.savedSeconds)}),
            {.size = 13, .colour = palette::kInkSecondary});
        saved->setObjectName(QStringLiteral("insights.speed.saved"));
        left->addWidget(saved);
    }
    row->addLayout(left, 1);
    if (insights::comparesSpeeds(stats)) {
        // Both bars are measured against the same top, the larger of the two speeds, so their
        // lengths can be compared with each other.
        const double top = std::max(speaking, typing);
        auto* bars = new QWidget(content);
        bars->setObjectName(QStringLiteral("insights.speed.bars"));
        bars->setMaximumWidth(300);
        auto* barsLayout = new QVBoxLayout(bars);
        barsLayout->setContentsMargins(0, 0, 0, 4);
        barsLayout->setSpacing(14);
        barsLayout->addWidget(
            speedBar(L(QStringLiteral("ins.speed.you")), speaking, top, palette::kInk, bars));
        // The tertiary ink itself: any lighter and the typing bar falls under 3:1 on the card.
        barsLayout->addWidget(speedBar(L(QStringLiteral("ins.speed.typing")), typing, top,
                                       palette::kInkTertiary, bars));
        // The figures and the bars have equal stretch until the bars reach their maximum of 300;
        // further width goes to the figures.
        row->addWidget(bars, 1, Qt::AlignBottom);
    }
    // The card is a bare wrapper without margins: the InsightCard inside paints the surface and
    // takes over the content, which was built without a parent.
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new InsightCard(L(QStringLiteral("ins.speed.title")),
                                      L(QStringLiteral("ins.speed.help")), nullptr, content, this));
}

// The header line depends on the counts: the current streak appears from 1 day, the longest from
// 2, the active days at any count. With no streak, a longest of 1 and 1 active day, only the
// active days are shown.
CalendarCard::CalendarCard(const history::InsightStats& stats, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("insights.calendar"));
    auto* streak = new QWidget;
    auto* line = new QHBoxLayout(streak);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(14);
    if (stats.streak >= 1) {
        auto* badge = new QHBoxLayout;
        badge->setSpacing(6);
        auto* dot = new BarTrack(6, Tint::clear(), Tint::brand(), [](double) { return 6.0; });
        dot->setFixedWidth(6);
        badge->addWidget(dot, 0, Qt::AlignVCenter);
        badge->addWidget(
            new PaletteText(L(QStringLiteral("ins.cal.streak"), {qlonglong(stats.streak)}),
                            {.size = 12.5, .weight = QFont::DemiBold}));
        line->addLayout(badge);
    }
    // The counts wrap rather than run out of a narrow card.
    const TextStyle count{.size = 12.5,
                          .colour = palette::kInkSecondary,
                          .lines = TextStyle::Lines::wrapped};
    if (stats.longest >= 2)
        line->addWidget(new PaletteText(
            L(countKey(QStringLiteral("ins.cal.longestOne"), QStringLiteral("ins.cal.longest"),
                       stats.longest),
              {qlonglong(stats.longest)}),
            count));
    line->addWidget(
        new PaletteText(L(countKey(QStringLiteral("ins.cal.activeOne"),
                                   QStringLiteral("ins.cal.active"), stats.activeDays),
                          {qlonglong(stats.activeDays)}),
                        count));
    line->addStretch(1);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // The streak line is passed as the trailing view, so it depends on the title: without one
    // InsightCard would hide it.
    layout->addWidget(new InsightCard(
        L(QStringLiteral("ins.cal.title")), std::nullopt, streak,
        new ActivityGrid(stats.perDay, kCell, kGap, ActivityGrid::Labels::shown), this));
}

PointCard::PointCard(const history::InsightStats& stats, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("insights.point"));
    auto* content = column(
        {figuresRow(figure(stats.points, L(QStringLiteral("ins.point.points")), nullptr),
                    figure(stats.shots, L(QStringLiteral("ins.point.shots")), nullptr), nullptr),
         detailLine(L(QStringLiteral("ins.point.detail"),
                      {history::formatRatio(insights::pointsPerRecording(stats))}))},
        InsightCard::kSpacing);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new InsightCard(L(QStringLiteral("ins.point.title")), std::nullopt, nullptr,
                                      content, this));
}

CleanupCard::CleanupCard(const history::InsightStats& stats, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("insights.cleanup"));
    // The date is formatted only when there is one, because an empty optional must not be
    // dereferenced; the detail line is built either way.
    const QString since =
        stats.cleanupSince ? history::formatMonthDay(*stats.cleanupSince) : QString();
    auto* content = column(
        {figuresRow(figure(stats.fillers, L(QStringLiteral("ins.clean.fillers")), nullptr),
                    figure(stats.fixes, L(QStringLiteral("ins.clean.fixes")), nullptr), nullptr),
         detailLine(L(QStringLiteral("ins.clean.detail"), {since}))},
        InsightCard::kSpacing);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new InsightCard(L(QStringLiteral("ins.clean.title")), std::nullopt, nullptr,
                                      content, this));
}

// The gap comes off before the share is applied, so the two parts divide only the painted length:
// 0.25 of 203 gives 0.25 * 200 = 50. A share of 0.01 would give 2 and is raised to 6 so it stays
// visible. ShareBar asks only when both parts are drawn; a lone part has no gap to subtract.
double AppsCard::pastedWidth(double share, double width)
{
    return std::max(share * (width - kShareGap), kLeastShareBar);
}

AppsCard::AppsCard(const history::InsightStats& stats, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("insights.apps"));
    auto* content = new QWidget;
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(InsightCard::kSpacing);
    // The bar and the legend dots use the same two tints, so a dot matches the part it names.
    const Tint pastedTint = Tint::of(palette::kInk, kPastedOpacity);
    const Tint copiedTint = Tint::of(palette::kInkTertiary, kCopiedOpacity);
    // Without a share the bar and its legend are left out together, and the card begins with the
    // applications.
    if (const std::optional<double> share = insights::pastedShare(stats.pasted, stats.copied)) {
        auto* block = new QVBoxLayout;
        block->setSpacing(8);
        block->setContentsMargins(0, 0, 0, 6);
        const bool pasted = stats.pasted >= 1;
        const bool copied = stats.copied >= 1;
        const double value = *share;
        auto* bar = new ShareBar(pasted, copied, value, pastedTint, copiedTint, content);
        block->addWidget(bar);
        auto* legend = new QHBoxLayout;
        legend->setSpacing(18);
        // Adds a dot, a name and a percentage. Both entries are made even when one side has no
        // results and ShareBar draws only the other. The object name ends in the last part of the
        // key: "ins.apps.pasted" gives "insights.share.pasted".
        auto item = [&](const Tint& colour, const char* key, double fraction) {
            auto* row = new QHBoxLayout;
            row->setSpacing(6);
            auto* dot = new BarTrack(7, Tint::clear(), colour, [](double) { return 7.0; });
            dot->setFixedWidth(7);
            row->addWidget(dot, 0, Qt::AlignVCenter);
            row->addWidget(new PaletteText(L(QString::fromLatin1(key)),
                                           {.size = 12, .colour = palette::kInkSecondary}));
            auto* percent = new PaletteText(history::formatPercent(fraction),
                                            {.size = 12, .weight = QFont::DemiBold});
            percent->setObjectName(QStringLiteral("insights.share.") +
                                   QString::fromLatin1(key).section(u'.', -1));
            row->addWidget(percent);
            legend->addLayout(row);
        };
        item(pastedTint, "ins.apps.pasted", value);
        item(copiedTint, "ins.apps.copied", 1 - value);
        legend->addStretch(1);
        block->addLayout(legend);
        layout->addLayout(block);
    }
    // This check also guards the call to front() below, which is undefined on an empty list.
    if (stats.apps.empty()) {
        layout->addWidget(new PaletteText(L(QStringLiteral("ins.apps.none")),
                                          {.size = 12.5, .colour = palette::kInkSecondary}));
    } else {
        auto* list = new QVBoxLayout;
        list->setSpacing(12);
        // The first application sets the scale for all rows, so the list has to arrive with the
        // largest count first; a larger one further down would only fill its track. The lower
        // bound of 1 keeps the division below away from zero.
        const double scale = double(std::max<std::int64_t>(stats.apps.front().count, 1));
        const std::size_t shown = std::min<std::size_t>(stats.apps.size(), kShownApps);
        for (std::size_t i = 0; i < shown; ++i) {
            const history::AppUsage& app = stats.apps[i];
            auto* row = new QWidget(content);
            row->setObjectName(QStringLiteral("insights.app"));
            row->setAccessibleName(app.name);
            auto* rowLayout = new QHBoxLayout(row);
            rowLayout->setContentsMargins(0, 0, 0, 0);
            rowLayout->setSpacing(10);
            rowLayout->addWidget(new AppIcon(app.bundleID, 20, row));
            auto* name =
                new PaletteText(app.name, {.size = 13, .lines = TextStyle::Lines::shrinking});
            // One width for all names makes the bars start at the same place; a longer name is
            // shrunk instead of pushing its bar aside.
            name->setFixedWidth(150);
            rowLayout->addWidget(name);
            const double count = double(app.count);
            // With a scale of 40 and a track 200 wide, a count of 10 gives 10 * 200 / 40 = 50. A
            // count of 0 gives 0 and is raised to 5, so a listed application still shows a mark.
            auto* bar = new BarTrack(6, Tint::clear(), Tint::of(palette::kInk, kAppBarOpacity),
                                     [count, scale](double width) {
                                         return std::max(count * width / scale, kLeastAppBar);
                                     });
            rowLayout->addWidget(bar, 1, Qt::AlignVCenter);
            auto* number = new PaletteText(
                history::formatCount(app.count),
                {.size = 12.5, .weight = QFont::Medium, .colour = palette::kInkSecondary});
            // Reserves the same room for short numbers, so the tracks, which take the remaining
            // width, are equally long for numbers up to 28 wide.
            number->setMinimumWidth(28);
            rowLayout->addWidget(number, 0, Qt::AlignVCenter | Qt::AlignTrailing);
            list->addWidget(row);
        }
        layout->addLayout(list);
    }
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(
        new InsightCard(L(QStringLiteral("ins.apps.title")), std::nullopt, nullptr, content, this));
}

} // namespace quillon::ui
