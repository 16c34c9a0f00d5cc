/*
 * Builds the cards of the home page as Qt widgets: the greeting, the health rows, the statistics,
 * the start checklist and the dark pointer introduction. The constructors read shared state
 * (shortcuts, workspace, clock, settings) and lay out their children once, so new data needs a new
 * card; the exception is the pointer card's tip, which can be refreshed in place. Cards with
 * nothing to show hide themselves and report it through an empty flag. Closing works in two steps:
 * the click writes a settings key that later builds check, and a Reveal then fades out the widget
 * already on screen.
 */
#include "ui/main/HomeCards.h"

#include "core/Calendar.h"
#include "core/Clock.h"
#include "history/InsightFormatters.h"
#include "input/Shortcuts.h"
#include "platform/Defaults.h"
#include "platform/Workspace.h"
#include "services/L.h"
#include "services/SentenceValues.h"
#include "ui/components/Buttons.h"
#include "ui/looks/BrandDot.h"
#include "ui/looks/CardShape.h"
#include "ui/looks/Fonts.h"
#include "ui/looks/Icons.h"
#include "ui/looks/Mirroring.h"
#include "ui/looks/Motion.h"
#include "ui/looks/Palette.h"
#include "ui/looks/PaletteText.h"
#include "ui/looks/Reveal.h"
#include "ui/main/GreetingTitle.h"
#include "ui/main/HeroScreen.h"
#include "ui/main/HomeFormat.h"
#include "ui/main/StartRow.h"
#include "ui/main/StatsRow.h"

#include <QHBoxLayout>
#include <QHelpEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolTip>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace quillon::ui {

namespace {

constexpr double kCardRadius = 16;
constexpr double kBandRadius = 10;
constexpr double kGreetingDot = 7;
constexpr double kHealthDot = 6;
constexpr int kHealthButtonSpacing = 14;
constexpr std::chrono::milliseconds kConflictRowFade{150};

// The key the user dictates with: the talk key while it can work, else the toggle shortcut.
struct TitleKey
{
    // Key of the translated title, whose placeholder marks where keyText goes.
    QString templateKey;
    QString keyText;
};

// Asks the same question as PointHero::refresh(), so the greeting and the hero's tip name the same
// shortcut. A change to the rule belongs in namesTheTalkShortcut(), or the two would disagree.
TitleKey titleKey()
{
    if (namesTheTalkShortcut())
        return {QStringLiteral("main.home.titleFn"), input::shortcuts().talk().displayText()};
    return {QStringLiteral("main.home.titleKey"), input::shortcuts().toggle().displayText()};
}

// The checklist's close glyph inks under the pointer; the conflict row's stays faint.
constexpr GlyphButton::Look kChecklistClose{.side = 22,
                                            .iconSize = 10,
                                            .weight = 1.5,
                                            .ink = palette::kInkTertiary,
                                            .hoverInk = palette::kInk};
constexpr GlyphButton::Look kConflictClose{
    .side = 18, .iconSize = 11, .weight = 1.4, .ink = palette::kInkTertiary};

// Makes the small cross shared by the conflict row and the checklist. The button is also the
// context of the connection, so the moved-in callback, with whatever it captured, is dropped
// together with the button.
QWidget* closeButton(const GlyphButton::Look& look, std::function<void()> close, QWidget* parent)
{
    auto* button =
        new GlyphButton(Icon::close, L(QStringLiteral("main.banner.close")), look, parent);
    QObject::connect(button, &QAbstractButton::clicked, button, std::move(close));
    return button;
}

// Paints only its own background; healthRow() gives it the layout and the children that lie on
// top.
class BandRow : public QWidget
{
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QColor fill = palette::kFill.in(*this);
        fill.setAlphaF(0.65f);
        paintCard(*this, kBandRadius, fill);
    }
};

// Lays out dot, message and buttons on one band. The buttons may come without a parent or with
// another one: adding their layout to the row's makes the row their parent, so they are deleted
// and faded with it. An empty list is fine and leaves the message with the dot.
QWidget* healthRow(const QString& message, const std::vector<QWidget*>& buttons, QWidget* parent)
{
    auto* row = new BandRow(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(14, 10, 14, 10);
    layout->setSpacing(10);
    layout->addWidget(new BrandDot(kHealthDot, row));
    auto* text = new PaletteText(message, {.size = 13, .lines = TextStyle::Lines::wrapped}, row);
    text->setAccessibleName(message);
    // As tall as its lines and centred on the row like the dot and the buttons; the lines
    // themselves start at the text's top and leading edge.
    layout->addWidget(text, 1, Qt::AlignVCenter);
    layout->addSpacing(12);
    auto* group = new QHBoxLayout;
    group->setSpacing(kHealthButtonSpacing);
    for (QWidget* button : buttons)
        group->addWidget(button);
    layout->addLayout(group);
    return row;
}

// A plain button: its title alone, in the row's ink.
QAbstractButton* textButton(const QString& title, std::function<void()> action)
{
    // Has no parent yet; healthRow() adopts it. A button that never reaches a row would have no
    // owner.
    auto* button = new PlainTextButton(title, 13, QFont::DemiBold, palette::kInk);
    QObject::connect(button, &QAbstractButton::clicked, button, std::move(action));
    return button;
}

// A line across the card between its sections.
class SectionRule : public QWidget
{
public:
    explicit SectionRule(QWidget* parent)
        : QWidget(parent)
    {
        setFixedHeight(1);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter(this).fillRect(rect(), palette::kLine.in(*this));
    }
};

// Puts a large figure beside its label on a common baseline, so the 34 and 13 sizes stand on one
// line. The info glyph appears only when help is given, and carries the text as its tooltip.
QWidget* bigStat(const QString& value, const QString& label, const std::optional<QString>& help,
                 QWidget* parent)
{
    auto* stat = new QWidget(parent);
    auto* layout = new QHBoxLayout(stat);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    layout->addWidget(
        new PaletteText(value, {.size = 34, .weight = QFont::Bold, .letterSpacing = -1.1}), 0,
        Qt::AlignBaseline);
    // A long label wraps beside its figure in the narrow side column.
    layout->addWidget(new PaletteText(label, {.size = 13,
                                              .colour = palette::kInkSecondary,
                                              .lines = TextStyle::Lines::wrapped}),
                      0, Qt::AlignBaseline);
    if (help) {
        auto* info =
            new IconView(Icon::info, 12, palette::kInkTertiary, {.weight = 1.1});
        info->setToolTip(*help);
        layout->addWidget(info);
    }
    // Takes up the spare width, so figure, label and glyph stay together at the leading edge.
    layout->addStretch();
    // Read as one phrase: a value of 12 with the label "words" becomes "12 words".
    stat->setAccessibleName(value + u' ' + label);
    return stat;
}

} // namespace

Greeting::Greeting(QWidget* parent)
    : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 26);
    layout->setSpacing(10);
    auto* greetingRow = new QHBoxLayout;
    greetingRow->setSpacing(8);
    greetingRow->addWidget(new BrandDot(kGreetingDot, this), 0, Qt::AlignVCenter);
    greetingRow->addWidget(
        new PaletteText(L(greetingKey(currentClock().wallTime())),
                        {.size = 15, .weight = QFont::Medium, .colour = palette::kInkSecondary}),
        0, Qt::AlignVCenter);
    greetingRow->addStretch();
    layout->addLayout(greetingRow);
    const TitleKey key = titleKey();
    // The pieces are the template's text around its placeholders. With the key "Fn", the pieces
    // "Hold " and " to talk" join to "Hold Fn to talk".
    const QStringList pieces = titlePieces(L(key.templateKey));
    // The key stands where the template has its first placeholder; later ones repeat it.
    m_title = pieces.join(key.keyText);
    // A single piece means that there was no placeholder, and join() would then return it without
    // the key. The key goes at the end instead, so the title still names it.
    if (pieces.size() == 1)
        m_title = pieces.front() + key.keyText;
    // Gets the pieces and the key apart, not the joined title, which serves as the accessible name
    // of both the view and this widget.
    m_titleView = new GreetingTitle(pieces, key.keyText, this);
    m_titleView->setAccessibleName(m_title);
    setAccessibleName(m_title);
    layout->addWidget(m_titleView);
}

// Adds rows in a fixed order: the issues, then the application holding the fn key, then the
// shortcut conflicts. The conflict row must stay last, because whether it is alone on the card is
// judged from the rows already added.
HealthCard::HealthCard(const input::HealthReport& report, const HealthFixes& fixes,
                       std::function<void()> openShortcuts, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("home.health"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 26);
    layout->setSpacing(8);
    for (const HealthIssue& issue : healthIssues(report, fixes)) {
        // An issue without an action still gets its row, just with no button.
        std::vector<QWidget*> buttons;
        if (issue.action)
            buttons.push_back(textButton(issue.button, issue.action));
        layout->addWidget(healthRow(issue.text, buttons, this));
    }
    input::Shortcuts& shortcuts = input::shortcuts();
    platform::Workspace& workspace = platform::workspace();
    // A polite request; whether it quits is the application's affair.
    auto quitButton = [&workspace](const platform::RunningApplication& app, const QString& name) {
        // The pid is copied because the click comes long after app has gone. The workspace is held
        // by reference and so has to outlive the button.
        return textButton(L(QStringLiteral("fn.quitApp"), {name}, Values::isolated),
                          [&workspace, pid = app.pid] { workspace.requestTerminate(pid); });
    };
    // The row reads the name from report.fnTaker, so it relies on fnTakenBy() answering only when
    // the report holds one.
    if (const auto taker = fnTakenBy(report, shortcuts, workspace))
        layout->addWidget(
            healthRow(L(QStringLiteral("fn.taken"), {*report.fnTaker}, Values::isolated),
                      {quitButton(*taker, *report.fnTaker)}, this));
    const std::vector<ShortcutConflict> conflicts = shortcutConflicts(report, shortcuts);
    // Stands for the present set of conflicts. Dismissal stores this key and not a plain yes or
    // no, so conflicts that yield a different key bring the row back.
    const QString key = conflictKey(conflicts);
    auto settings = platform::settings();
    if (!conflicts.empty() && settings->string(kDismissedKeyNoticeKey).value_or(QString()) != key) {
        std::vector<QWidget*> buttons;
        // The quit button is offered only when one running application can be named as the taker;
        // the button that opens the shortcuts is there either way.
        if (const auto taker = talkConflictTaker(report, conflicts, shortcuts, workspace))
            buttons.push_back(quitButton(*taker, taker->localizedName));
        buttons.push_back(textButton(L(QStringLiteral("main.health.view")) + QStringLiteral(" ›"),
                                     std::move(openShortcuts)));
        // The key is copied into the callback, so what gets stored is the set the user saw, even
        // if the conflicts have changed by the time of the click.
        QWidget* dismiss = closeButton(
            kConflictClose, [key] { platform::settings()->setString(kDismissedKeyNoticeKey, key); }, this);
        buttons.push_back(dismiss);
        // The row fades out with the click, and the next build of the page keeps it away; the
        // other rows stay. A card with no other row goes with it, its room below included.
        const bool onlyRow = layout->count() == 0;
        // onlyRow is taken just before this: once the row is in the layout, count() can no longer
        // be 0.
        m_conflictRow = healthRow(conflictMessage(conflicts), buttons, this);
        layout->addWidget(m_conflictRow);
        // Fading the whole card also frees its bottom margin of 26, which would stay as a gap if
        // only the row went.
        QWidget& goes = onlyRow ? static_cast<QWidget&>(*this) : *m_conflictRow;
        auto* leaving = new Reveal(goes,
                                   {.in = kConflictRowFade, .room = Reveal::HiddenRoom::freed},
                                   Reveal::State::shown);
        // A second handler on the same click. Qt calls handlers in the order they were connected,
        // so the key is stored before the fade starts.
        QObject::connect(static_cast<QAbstractButton*>(dismiss), &QAbstractButton::clicked,
                         leaving, [leaving] { leaving->set(Reveal::State::hidden); });
    }
    // Has to follow the last possible row, since the count of layout items is what decides it.
    m_empty = layout->count() == 0;
    if (m_empty)
        hide();
}

// Scales the days against the busiest one and returns one height per day, in the same order. Words
// of 200, 100, 5 and 0 give 56, 28, 3 and 3: the third would be 1.4 and is lifted to the minimum.
std::vector<double> StatsCard::barHeights(const std::vector<history::DayWords>& days)
{
    // Starts at 1 and not 0, so a week without words divides by 1 and shows a row of stubs.
    std::int64_t peak = 1;
    for (const history::DayWords& day : days)
        peak = std::max(peak, day.words);
    std::vector<double> heights;
    for (const history::DayWords& day : days)
        heights.push_back(std::max(double(day.words) * kBarMaximum / double(peak), kBarMinimum));
    return heights;
}

namespace {

// Draws the week's bars and answers tooltips over them. Painting and hit testing both go through
// StatsCard::barHeights() and barRect(), so the area that answers the pointer is exactly the bar
// that is drawn.
class WeekBars : public QWidget
{
public:
    // The label and its gap take 15 of the 74, leaving 59 for a bar of at most 56. Raising
    // StatsCard::kBarMaximum by more than 3 would cut off the tallest bar.
    static constexpr double kHeight = 74;
    static constexpr double kGap = 8;
    static constexpr double kLabelHeight = 10;
    static constexpr double kLabelGap = 5;

    explicit WeekBars(std::vector<history::DayWords> days, QWidget* parent)
        : QWidget(parent)
        , m_days(std::move(days))
    {
        setObjectName(QStringLiteral("home.weekBars"));
        setFixedHeight(int(kHeight));
    }

protected:
    bool event(QEvent* event) override
    {
        if (event->type() != QEvent::ToolTip)
            return QWidget::event(event);
        // Each bar tells its day's words.
        const auto* help = static_cast<QHelpEvent*>(event);
        const std::vector<double> heights = StatsCard::barHeights(m_days);
        for (std::size_t i = 0; i < m_days.size(); ++i) {
            const QRectF bar = barRect(i, heights[i]);
            if (bar.contains(help->pos())) {
                // Passing the bar's rectangle makes Qt take the tip away once the pointer leaves
                // that bar, so a neighbour can show its own.
                QToolTip::showText(help->globalPos(),
                                   L(QStringLiteral("main.stat.dayWords"),
                                     {history::formatCount(m_days[i].words)}),
                                   this, bar.toAlignedRect());
                return true;
            }
        }
        // The pointer is over a gap, a label or the space above a bar, so a tip left from another
        // bar is removed.
        QToolTip::hideText();
        event->ignore();
        return true;
    }

    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const std::vector<double> heights = StatsCard::barHeights(m_days);
        // Read at each paint, so the highlight follows the date on the next repaint after
        // midnight.
        const Calendar calendar = Calendar::current();
        const WallTime now = currentClock().wallTime();
        for (std::size_t i = 0; i < m_days.size(); ++i) {
            const bool today = calendar.isSameDay(m_days[i].date, now);
            // Today is tested first: its bar has the brand colour even with no words yet, where
            // another empty day gets the faint line colour.
            QColor colour = today                 ? palette::brand()
                            : m_days[i].words < 1 ? palette::kLine.in(*this)
                                                  : palette::kInk.in(*this);
            // Softens past days with words; today and the empty stubs keep their colour at full
            // strength.
            if (!today && m_days[i].words >= 1)
                colour.setAlphaF(0.8f);
            const QRectF bar = barRect(i, heights[i]);
            QPainterPath shape;
            shape.addRoundedRect(bar, 3, 3);
            painter.fillPath(shape, colour);
            painter.setFont(systemFont(10));
            painter.setPen(today ? palette::kInk.in(*this) : palette::kInkTertiary.in(*this));
            painter.drawText(QRectF(bar.x(), kHeight - kLabelHeight, bar.width(), kLabelHeight),
                             Qt::AlignCenter,
                             history::formatDate(m_days[i].date, QStringLiteral("weekday"),
                                                 QStringLiteral("EEEEE")));
        }
    }

private:
    // The day's bar, standing on its label: the columns share the width, 8 apart.
    QRectF barRect(std::size_t index, double barHeight) const
    {
        // For 7 days in a width of 356, a column is (356 - 48) / 7 = 44 wide and the second bar
        // starts at 52. A bar 56 high has its top at 74 - 10 - 5 - 56 = 3. Both callers loop over
        // m_days, so the count is at least 1 here.
        const double count = double(m_days.size());
        const double column = (width() - kGap * (count - 1)) / count;
        return {double(index) * (column + kGap), kHeight - kLabelHeight - kLabelGap - barHeight,
                column, barHeight};
    }

    std::vector<history::DayWords> m_days;
};

} // namespace

StatsCard::StatsCard(const history::UsageTotals& totals, std::int64_t streak,
                     std::function<void()> openInsights, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("home.stats"));
    auto* layout = new QVBoxLayout(this);
    // No margins on the card itself, so the rules between sections run from edge to edge; the
    // sections bring their own insets of 20.
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* stats = new QVBoxLayout;
    stats->setContentsMargins(20, 18, 20, 18);
    stats->setSpacing(12);
    stats->addWidget(bigStat(history::formatCount(totals.words),
                             L(countKey(QStringLiteral("main.stat.wordsOne"),
                                        QStringLiteral("main.stat.words"), totals.words)),
                             std::nullopt, this));
    // Rounded once, and the same number picks both the figure and the wording: 1.4 minutes shows
    // as 1 with the text chosen for 1.
    const std::int64_t saved = std::int64_t(std::round(totals.savedMinutes));
    stats->addWidget(bigStat(history::formatCount(saved),
                             L(countKey(QStringLiteral("main.stat.savedOne"),
                                        QStringLiteral("main.stat.saved"), saved)),
                             L(QStringLiteral("main.stat.savedHelp")), this));
    // A streak of 0 gets no row at all.
    if (streak >= 1)
        stats->addWidget(bigStat(history::formatCount(streak),
                                 L(QStringLiteral("main.stat.streak")), std::nullopt, this));
    layout->addLayout(stats);
    auto* week = new QVBoxLayout;
    week->setContentsMargins(20, 20, 20, 20);
    week->setSpacing(12);
    auto* header = new QHBoxLayout;
    header->addWidget(new PaletteText(L(QStringLiteral("main.stat.week")),
                                      {.size = 12.5, .weight = QFont::DemiBold}));
    header->addStretch();
    header->addWidget(new PaletteText(
        L(QStringLiteral("main.stat.weekWords"), {history::formatCount(totals.weekWords)}),
        {.size = 11.5, .colour = palette::kInkSecondary}));
    week->addLayout(header);
    // The bars keep their own copy of the days, as they paint long after totals may have gone.
    week->addWidget(new WeekBars(totals.days, this));
    layout->addWidget(new SectionRule(this));
    layout->addLayout(week);
    layout->addWidget(new SectionRule(this));
    // The link at its own width from the leading edge, in a band 44 high.
    auto* moreBand = new QWidget(this);
    moreBand->setFixedHeight(kMoreBandHeight);
    auto* moreRow = new QHBoxLayout(moreBand);
    moreRow->setContentsMargins(20, 0, 20, 0);
    m_more = new MoreLink(std::move(openInsights), moreBand);
    moreRow->addWidget(m_more);
    moreRow->addStretch();
    layout->addWidget(moreBand);
}

void StatsCard::paintEvent(QPaintEvent*)
{
    paintCard(*this, kCardRadius, palette::kCard.in(*this), palette::kLine.in(*this));
}

// Settles first whether the card is empty, leaving or staying, and builds its contents only in the
// last two cases.
StartList::StartList(std::vector<StartStep> steps, int below, Before before, QWidget* parent)
    : QWidget(parent)
    , m_below(below)
{
    setObjectName(QStringLiteral("home.start"));
    const auto done =
        std::count_if(steps.begin(), steps.end(), [](const StartStep& step) { return step.done; });
    const auto total = qsizetype(steps.size());
    // With 4 of 4 steps done, a card the page was just showing is built once more so that it can
    // fade out; one that was not showing stays away.
    m_leaving = done >= total && before == Before::shown;
    // The stored closing outranks leaving, so a closed card does not come back just to fade. This
    // path returns without a layout, a progress bar or a Reveal, leaving m_bar null.
    if (platform::settings()->boolValue(kClosedKey) || (done >= total && !m_leaving)) {
        m_leaving = false;
        m_empty = true;
        hide();
        return;
    }
    // 3 of 4 steps give 0.75, the share of the track that paintEvent() fills.
    m_progress = double(done) / double(total);
    auto* layout = new QVBoxLayout(this);
    // The room below is part of this widget's bottom margin, so it collapses with the card when
    // the Reveal frees the space.
    layout->setContentsMargins(18, 14, 18, 10 + m_below);
    layout->setSpacing(0);
    auto* header = new QHBoxLayout;
    header->setSpacing(8);
    header->addWidget(new PaletteText(L(QStringLiteral("main.home.start.title")),
                                      {.size = 14, .weight = QFont::DemiBold}));
    header->addStretch();
    header->addWidget(
        new PaletteText(history::formatCount(done) + u'/' + history::formatCount(total),
                        {.size = 12, .weight = QFont::Medium, .colour = palette::kInkSecondary}));
    const Reveal::Motion motion{.in = kFade, .room = Reveal::HiddenRoom::freed};
    // A leaving card gets a Reveal that takes it away; otherwise it starts shown and waits for the
    // close button. Either way the close handler below works on this one object.
    Reveal* fade = m_leaving ? Reveal::leave(*this, motion)
                             : new Reveal(*this, motion, Reveal::State::shown);
    // Stores the closing before the fade, so a rebuild of the page during the animation already
    // finds the card closed.
    header->addWidget(closeButton(
        kChecklistClose, [fade] {
            platform::settings()->setBool(kClosedKey, true);
            fade->set(Reveal::State::hidden);
        },
        this));
    layout->addLayout(header);
    layout->addSpacing(10);
    // An empty widget that only reserves a place in the layout; paintEvent() of the card draws the
    // progress bar at its geometry.
    m_bar = new QWidget(this);
    m_bar->setFixedHeight(6);
    layout->addWidget(m_bar);
    layout->addSpacing(8);
    for (const StartStep& step : steps)
        layout->addWidget(new StartRow(step, this));
}

void StartList::paintEvent(QPaintEvent*)
{
    // Stops short of the widget's bottom by m_below, so the reserved room stays unpainted.
    paintCard(*this, QRectF(rect()).adjusted(0, 0, 0, -m_below), kCardRadius,
              palette::kCard.in(*this), palette::kLine.in(*this));
    if (!m_bar)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF track = m_bar->geometry();
    QPainterPath back;
    back.addRoundedRect(track, 3, 3);
    painter.fillPath(back, palette::kFill.in(*this));
    // Nothing is drawn at zero progress, so the plain track shows.
    if (m_progress > 0) {
        // A track 200 wide at 0.75 is filled for 150. In a right-to-left layout the fill is
        // shifted to end at the track's right edge, and so grows from there.
        QRectF filled = track;
        filled.setWidth(track.width() * m_progress);
        if (layoutDirection() == Qt::RightToLeft)
            filled.moveRight(track.right());
        QPainterPath front;
        front.addRoundedRect(filled, 3, 3);
        painter.fillPath(front, palette::brand());
    }
}

namespace {

// Both values are equal, so the text stays ivory whichever of them is picked.
constexpr DynamicColor kIvory{0xF4F0E8, 0xF4F0E8};
// The lowest the tip may fade and still read as body text on the dark panel (4.5:1).
constexpr double kTipOpacity = 0.55;

// The card's close button: a cross in ivory over a faint circle that shows while hovered.
class HeroCloseButton : public PaintedButton
{
public:
    static constexpr int kSide = 26;
    static constexpr double kIconSize = 11;

    explicit HeroCloseButton(QWidget* parent)
        : PaintedButton(parent)
    {
        setFixedSize(kSide, kSide);
        setToolTip(L(QStringLiteral("main.banner.close")));
        setAccessibleName(toolTip());
        setCursor(Qt::PointingHandCursor);
        // Hovered only over the circle, which is the button.
        setMouseTracking(true);
    }

protected:
    // A capsule in a square is a circle, so the corners of the 26 by 26 widget neither hover nor
    // click.
    bool hitButton(const QPoint& position) const override
    {
        return inCapsule(QRectF(rect()), position);
    }

    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QColor circle(Qt::white);
        // Not hovered, the circle has alpha 0 and cannot be seen; fully hovered it reaches 0.12,
        // while the cross goes from 0.45 to 0.9.
        circle.setAlphaF(0.12 * hoverAmount());
        painter.setPen(Qt::NoPen);
        painter.setBrush(circle);
        painter.drawEllipse(QRectF(rect()));
        QColor cross = HeroButton::kIvory;
        cross.setAlphaF(blend(0.45, 0.9, hoverAmount()));
        // Centres the cross: (26 - 11) / 2 leaves 7.5 on each side.
        const QRectF icon(QPointF(kSide - kIconSize, kSide - kIconSize) / 2,
                          QSizeF(kIconSize, kIconSize));
        drawIcon(painter, Icon::close, icon, cross, {.weight = 1.5}, appearanceOf(*this));
    }
};

// Takes a translation key, not finished text. The opacity dims the whole label, so one ivory
// serves both the title and the quieter text.
PaletteText* heroText(const QString& key, TextStyle style, double opacity = 1)
{
    auto* text = new PaletteText(L(key), style);
    text->setOpacity(opacity);
    text->setAccessibleName(text->text());
    return text;
}

} // namespace

// Static, so the page can ask before it builds a card.
bool PointHero::closed()
{
    return platform::settings()->boolValue(kClosedKey);
}

PointHero::PointHero(std::function<void()> tryIt, Reveal::Entry entry, QWidget* parent)
    : QWidget(parent)
{
    // The widget is the card plus the room under it, 196 + 32 = 228. cardRect() takes the 32 off
    // again for painting.
    setMinimumHeight(kMinimumHeight + kBottomSpacing);
    auto* row = new QHBoxLayout(this);
    setDirectedMargins(*row, *this, {.leading = 26, .trailing = 30, .bottom = kBottomSpacing});
    row->setSpacing(24);

    auto* column = new QVBoxLayout;
    column->setContentsMargins(0, 24, 0, 24);
    column->setSpacing(0);
    const QColor brand = palette::brand();
    // Turns the brand colour of this moment into the type that the icon and the text style take,
    // with the same value twice.
    const DynamicColor brandColour{brand.rgb(), brand.rgb()};
    auto* heading = new QHBoxLayout;
    heading->setSpacing(7);
    heading->addWidget(new IconView(Icon::pointer, 14, brandColour, {.selected = true, .weight = 1.5}));
    heading->addWidget(heroText(QStringLiteral("ins.point.title"),
                                {.size = 12.5, .weight = QFont::DemiBold, .colour = brandColour}));
    heading->addStretch();
    column->addLayout(heading);
    column->addSpacing(12);
    column->addWidget(
        heroText(QStringLiteral("main.home.hero.title"), {.size = 22,
                                                          .weight = QFont::Bold,
                                                          .letterSpacing = -0.5,
                                                          .colour = kIvory,
                                                          .lines = TextStyle::Lines::wrapped}));
    column->addSpacing(8);
    column->addWidget(heroText(
        QStringLiteral("main.home.hero.text"),
        {.size = 13.5, .lineSpacing = 2.5, .colour = kIvory, .lines = TextStyle::Lines::wrapped},
        0.66));
    // At least 18 between text and actions; the stretch then takes any extra height, keeping the
    // button and the tip at the bottom.
    column->addSpacing(18);
    column->addStretch();
    auto* actions = new QHBoxLayout;
    actions->setSpacing(14);
    auto* tryButton = new HeroButton(L(QStringLiteral("main.home.hero.try")));
    m_try = tryButton;
    connect(tryButton, &QAbstractButton::clicked, this, std::move(tryIt));
    actions->addWidget(tryButton);
    // Created empty because refresh() is the one place that chooses the text. It must exist before
    // the call to refresh() below, which writes through m_tip.
    m_tip = new PaletteText(QString(), {.size = 12,
                                        .colour = kIvory,
                                        .lines = TextStyle::Lines::wrapped,
                                        .maxLines = kTipLines});
    m_tip->setOpacity(kTipOpacity);
    refresh();
    actions->addWidget(m_tip, 1);
    column->addLayout(actions);
    row->addLayout(column, 1);
    row->addWidget(new HeroScreen(HeroButton::kIvory), 0, Qt::AlignBottom);

    // Belongs to no layout, so it lies over the contents and resizeEvent() places it. It has to be
    // set here, since resizeEvent() uses it without a check.
    m_close = new HeroCloseButton(this);
    // Fades in or appears at once as entry says; the close button uses the same Reveal to hide the
    // card.
    Reveal* fade = Reveal::enter(*this, {.in = kFade, .room = Reveal::HiddenRoom::freed}, entry);
    connect(m_close, &QAbstractButton::clicked, this, [fade] {
        platform::settings()->setBool(kClosedKey, true);
        fade->set(Reveal::State::hidden);
    });
}

QString PointHero::tip() const
{
    return m_tip->text();
}

// Sets the visible and the accessible text together. Call it when the shortcuts change, as nothing
// in this class watches them.
void PointHero::refresh()
{
    const QString tip = L(namesTheTalkShortcut() ? QStringLiteral("main.home.tipFn")
                                                 : QStringLiteral("main.home.tipKey"));
    m_tip->setText(tip);
    m_tip->setAccessibleName(tip);
}

QRectF PointHero::cardRect() const
{
    return QRectF(0, 0, width(), height() - kBottomSpacing);
}

void PointHero::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    constexpr int kClosePadding = 10;
    // With a width of 600 the button's left edge is at 600 - 10 - 26 = 564. visualRect() mirrors
    // that for right-to-left layouts, which a layout would otherwise have done.
    m_close->setGeometry(visualRect(
        *this, rect(),
        QRect(QPoint(width() - kClosePadding - m_close->width(), kClosePadding), m_close->size())));
}

void PointHero::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF card = cardRect();
    painter.setPen(Qt::NoPen);
    painter.setBrush(palette::kHomePanel.in(*this));
    painter.drawRoundedRect(card, kRadius, kRadius);
    QColor border(Qt::white);
    border.setAlphaF(0.06);
    painter.setPen(QPen(border, 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(card.adjusted(0.5, 0.5, -0.5, -0.5), kRadius - 0.5, kRadius - 0.5);
}

} // namespace quillon::ui
