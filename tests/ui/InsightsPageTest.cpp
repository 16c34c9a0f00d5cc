// The insights page over a real history store and its usage log: which state it shows (spinner,
// empty, empty week, cards), the share button's readiness, the range switch that stores "all",
// and the speed card's parts; with the rules behind them as tables.

#include "ui/insights/InsightsPage.h"
#include "core/Calendar.h"
#include "core/IsoDate.h"
#include "core/ScopedOverride.h"
#include "core/VirtualTime.h"
#include "history/History.h"
#include "history/UsageLog.h"
#include "platform/Defaults.h"
#include "platform/MemoryDefaults.h"
#include "platform/Paths.h"
#include "services/L.h"
#include "tests/services/ServicesTestSupport.h"
#include "tests/support/VirtualAnimationClock.h"
#include "tests/ui/OwnChild.h"
#include "ui/insights/ActivityGrid.h"
#include "ui/insights/InsightCards.h"
#include "ui/insights/InsightRules.h"
#include "ui/insights/SharePanel.h"
#include "ui/looks/FittedFont.h"
#include "ui/looks/Palette.h"
#include "ui/looks/PaletteText.h"

#include <QAbstractButton>
#include <QFontMetrics>
#include <QGraphicsOpacityEffect>
#include <QPainter>
#include <QTest>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace quillon;
using namespace quillon::ui;
using history::InsightStats;
using history::UsageEntry;

namespace {

// Takes a literal that parseIsoDate accepts, as the result is dereferenced at once.
WallTime at(const char* iso)
{
    return *parseIsoDate(QString::fromLatin1(iso));
}

// A log entry with a typing time of 1.5 seconds a word, that is 40 words a minute. The tests'
// figures follow from it: 50 words take 75 seconds to type, so 20 seconds of talk save 55.
UsageEntry entry(const char* key, const char* date, std::int64_t words, double duration)
{
    UsageEntry e;
    e.key = QString::fromLatin1(key);
    e.date = at(date);
    e.words = words;
    e.duration = duration;
    e.typingSeconds = words * 1.5;
    return e;
}

// Sets up a fixed time, calendar, language, folder and settings, and puts a history store in place
// for the pages to read. The members are destroyed in reverse order, so the store goes before the
// surroundings it was made in.
class InsightsPageTest : public ::testing::Test
{
protected:
    // Sunday 20 December 2026 at noon, weeks from Sunday.
    VirtualTime m_time{at("2026-12-20T12:00:00Z")};
    // A fixed zone puts each entry on the same day on any machine.
    ScopedCalendar m_calendar{"UTC", 1};
    // Declared before the sandbox, which takes its path and so has to end before the folder is
    // removed.
    QTemporaryDir m_root = test::privateTemporaryDir();
    platform::paths::ScopedSandbox m_sandbox{m_root.path()};
    // Settings start empty for each test, which is why a page opens on the week until a range is
    // stored.
    platform::ScopedSettings m_settings{std::make_shared<platform::MemoryDefaults>()};
    LocalisationHooks m_localisation;
    std::unique_ptr<history::History> m_history;
    // Refers to *m_history, so it is declared after it and goes first.
    std::unique_ptr<ScopedOverride<history::History>> m_inPlace;

    // The tests compare some English words literally, such as "3 words", so the language is fixed
    // before any text is looked up.
    void SetUp() override { m_localisation.preferredLanguages = QStringList{"en"}; }

    // A store over the log; scanned (loaded) only when asked.
    history::History& store(const std::vector<UsageEntry>& log, bool load)
    {
        // An empty log writes nothing. If an earlier call in the same test wrote a log, that one
        // stays on disk and is what the new store finds.
        if (!log.empty()) {
            EXPECT_TRUE(history::writeUsageLog(history::usageLogPath(), log));
        }
        // The override goes before the store it refers to; the other way round it would point to a
        // destroyed store for a moment. Pages over the old store have to be gone by now too.
        m_inPlace.reset();
        m_history.reset();
        history::History::Dependencies dependencies;
        // No sessions are found, so the figures come from the usage log alone.
        dependencies.scanSessions = [](const QString&) { return std::vector<HistoryItem>{}; };
        m_history = std::make_unique<history::History>(dependencies);
        m_inPlace = std::make_unique<ScopedOverride<history::History>>(*m_history);
        if (load) {
            m_history->reload();
            // Lets the work that reload left pending on the virtual clock run, so a page made
            // after this call finds the history loaded.
            m_time.runPending();
        }
        return *m_history;
    }
};

} // namespace

TEST(InsightRules, SpeedCardPartsByTalkTypingAndSaving)
{
    // The rules get their figures directly, so saved need not be typing less talk. The card needs
    // 20 seconds of talk, the bars also a typing time, and the faster line typing of at least 1.05
    // times the talk. The saved line looks at the saved seconds alone, with 30 as its threshold:
    // the first case has it without a card.
    const struct
    {
        const char* name;
        double talk;
        std::int64_t words;
        double typing;
        double saved;
        bool card;
        bool faster;
        bool bars;
        bool savedLine;
    } cases[] = {
        {"19 seconds: no card", 19, 60, 90, 71, false, false, false, true},
        {"20 seconds: the card", 20, 60, 90, 70, true, true, true, true},
        {"no typing time: the number only", 25, 60, 0, 0, true, false, false, false},
        {"typing 1.049 times: bars, no faster line", 100, 60, 104.9, 4.9, true, false, true, false},
        {"typing 1.05 times: the faster line", 100, 60, 105, 5, true, true, true, false},
        {"saved just under 30 s", 100, 60, 129.9, 29.9, true, true, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        InsightStats s;
        s.talkSeconds = c.talk;
        s.talkWords = c.words;
        s.typingSeconds = c.typing;
        s.savedSeconds = c.saved;
        EXPECT_EQ(insights::hasTalk(s), c.card);
        EXPECT_EQ(insights::fasterThanTyping(s), c.faster);
        EXPECT_EQ(insights::comparesSpeeds(s), c.bars);
        EXPECT_EQ(insights::showsSavedLine(s), c.savedLine);
    }
    InsightStats s;
    s.talkSeconds = 19;
    s.talkWords = 60;
    s.typingSeconds = 90;
    EXPECT_EQ(insights::speakingSpeed(s), 0) << "no speed without 20 seconds";
    // Typing has no such minimum: 60 words in 90 seconds are 40 a minute.
    EXPECT_EQ(insights::typingSpeed(s), 40);
}

TEST(InsightRules, BarsWeeksLevelsAndShares)
{
    // 150 and 40 words per minute in a 300-point track.
    EXPECT_DOUBLE_EQ(insights::speedBarWidth(150, 150, 300), 300);
    EXPECT_DOUBLE_EQ(insights::speedBarWidth(40, 150, 300), 300 * 40 / 150.0);
    // 1 of 150 would be 2 points of the 300, which is raised to 6.
    EXPECT_DOUBLE_EQ(insights::speedBarWidth(1, 150, 300), 6) << "never under 6 points";

    // Columns of 13 with 3 between them, in what 26 leaves of the width. Of 300 points 274 are
    // left: 17 columns take 269, and an 18th would need 285. At 100 only 4 fit, raised to 6; at
    // 900 there is room for 54, cut to 53.
    const struct
    {
        double width;
        int weeks;
    } widths[] = {{300, 17}, {100, 6}, {900, 53}, {0, 6}};
    for (const auto& c : widths) {
        SCOPED_TRACE(c.width);
        EXPECT_EQ(insights::calendarWeekCount(c.width, 26, 13, 3), c.weeks);
    }
    // The pairs stand on either side of a step: 0.66 and 0.33 still belong to the lower level,
    // 0.67 and 0.34 to the higher. A ratio of 0 keeps the faintest level and does not vanish.
    const struct
    {
        double ratio;
        double opacity;
    } levels[] = {{1, 0.9},     {0.67, 0.9}, {0.66, 0.65}, {0.34, 0.65},
                  {0.33, 0.42}, {0.3, 0.42}, {0.1, 0.24},  {0, 0.24}};
    for (const auto& c : levels) {
        SCOPED_TRACE(c.ratio);
        EXPECT_EQ(insights::levelOpacity(c.ratio), c.opacity);
    }
    // 3 of 3 + 1. None of four is a share of 0, while none of none has no share at all, so callers
    // have to tell the two apart.
    EXPECT_EQ(insights::pastedShare(3, 1), 0.75);
    EXPECT_EQ(insights::pastedShare(0, 4), 0.0);
    EXPECT_FALSE(insights::pastedShare(0, 0));
    // 3 of the 103 points are set aside, so three quarters of the other 100 are 75. One hundredth
    // would be 1 point, which is raised to 6.
    EXPECT_DOUBLE_EQ(AppsCard::pastedWidth(0.75, 103), 75);
    EXPECT_DOUBLE_EQ(AppsCard::pastedWidth(0.01, 103), 6);
    InsightStats points;
    points.points = 4;
    points.shots = 2;
    // Points and shots are added up: (4 + 2) / 1.
    EXPECT_EQ(insights::pointsPerRecording(points), 6) << "no recordings count as one";
    points.recordings = 3;
    points.points = 1;
    points.shots = 0;
    EXPECT_DOUBLE_EQ(insights::pointsPerRecording(points), 1 / 3.0);
}

TEST_F(InsightsPageTest, BeforeTheFirstLoadASpinnerThenTheEmptyStateAndNoSharing)
{
    // Not loaded, which is a state of its own: the page must not call the history empty before it
    // has been read.
    history::History& history = store({}, false);
    InsightsPage page;
    EXPECT_EQ(page.content(), insights::PageContent::loading);
    EXPECT_NE(page.findChild<QWidget*>("insights.loading"), nullptr);
    EXPECT_FALSE(page.shareButton()->isEnabled());
    EXPECT_EQ(page.shareButton()->toolTip(), L("ins.share.notReady"));

    // The same page stays open, so it has to follow the store's change by itself.
    history.reload();
    m_time.runPending();
    EXPECT_EQ(page.content(), insights::PageContent::empty);
    auto* empty = page.findChild<InsightsEmpty*>("insights.empty");
    ASSERT_NE(empty, nullptr);
    // With no recordings in any range, there is nothing a wider range could show, so no button is
    // offered.
    EXPECT_EQ(empty->button(), nullptr);
    EXPECT_FALSE(page.shareButton()->isEnabled());
}

TEST_F(InsightsPageTest, OnlyOlderRecordingsShowTheEmptyWeekUntilAllTimeIsChosen)
{
    // Both days lie more than two weeks before the fixture's 20 December, so they count for all
    // time but not for the week.
    store({entry("a@1", "2026-12-01T10:00:00Z", 80, 30),
           entry("b@2", "2026-12-02T10:00:00Z", 40, 10)},
          true);
    InsightsPage page;
    EXPECT_EQ(page.content(), insights::PageContent::emptyWeek);
    EXPECT_FALSE(page.shareButton()->isEnabled()) << "nothing in the week";
    EXPECT_EQ(page.rangePicker()->selected(), "week");
    auto* empty = page.findChild<InsightsEmpty*>("insights.empty");
    ASSERT_NE(empty, nullptr);
    ASSERT_NE(empty->button(), nullptr);
    EXPECT_EQ(empty->button()->text(), L("ins.showAll"));

    // The checks follow with no event processing in between, so the click has to store the range
    // and rebuild the content before it returns. The empty state belongs to the old content and is
    // not used after this.
    empty->button()->click();
    EXPECT_EQ(platform::settings()->string("insightsRange"), "all");
    EXPECT_EQ(page.content(), insights::PageContent::cards);
    EXPECT_EQ(page.rangePicker()->selected(), "all");
    EXPECT_TRUE(page.shareButton()->isEnabled());
    EXPECT_EQ(page.shareButton()->toolTip(), L("ins.share.title"));
    // 40 seconds of talk in all: the speed card; 120 words in the first tile.
    EXPECT_NE(page.findChild<QWidget*>("insights.speed"), nullptr);
    auto* tiles = page.findChild<QWidget*>("insights.tiles");
    ASSERT_NE(tiles, nullptr);
    // Direct children are the tiles themselves; a deeper search would count the texts inside them
    // as well.
    EXPECT_EQ(tiles->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly).size(), 3);
    EXPECT_EQ(
        tiles->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)[0]->accessibleName(),
        "120 " + L("main.stat.words"));

    // Back the same way: the stored range changes and the empty week returns, though the log is
    // the same.
    page.rangePicker()->segment(history::InsightRange::week)->click();
    EXPECT_EQ(platform::settings()->string("insightsRange"), "week");
    EXPECT_EQ(page.content(), insights::PageContent::emptyWeek);
}

TEST_F(InsightsPageTest, TheSpeedCardNeedsTwentySecondsAndTheCleanupCardAnEntry)
{
    // 19 seconds of talk this week.
    store({entry("a@1", "2026-12-19T10:00:00Z", 50, 19)}, true);
    {
        // In a scope of its own, so the page is gone before store() below replaces the history it
        // reads.
        InsightsPage page;
        EXPECT_EQ(page.content(), insights::PageContent::cards);
        EXPECT_EQ(page.findChild<QWidget*>("insights.speed"), nullptr);
        EXPECT_NE(page.findChild<QWidget*>("insights.calendar"), nullptr);
        EXPECT_NE(page.findChild<QWidget*>("insights.point"), nullptr);
        // The entry has no fillers or fixes, so there is no clean-up to report.
        EXPECT_EQ(page.findChild<QWidget*>("insights.cleanup"), nullptr);
        EXPECT_NE(page.findChild<QWidget*>("insights.apps"), nullptr);
        EXPECT_TRUE(page.shareButton()->isEnabled());
    }
    // The same recording with one more second of talk, which reaches the threshold exactly, and
    // with clean-up counts for the other card.
    UsageEntry cleaned = entry("a@1", "2026-12-19T10:00:00Z", 50, 20);
    cleaned.fillers = 2;
    cleaned.fixes = 1;
    store({cleaned}, true);
    InsightsPage page;
    auto* speed = page.findChild<QWidget*>("insights.speed");
    ASSERT_NE(speed, nullptr);
    EXPECT_NE(speed->findChild<QWidget*>("insights.speed.faster"), nullptr) << "typing 75 s";
    EXPECT_NE(speed->findChild<QWidget*>("insights.speed.saved"), nullptr) << "55 s saved";
    EXPECT_NE(page.findChild<QWidget*>("insights.cleanup"), nullptr);
}

TEST_F(InsightsPageTest, AStrangeStoredRangeShowsTheWeekWithNoSegmentSelected)
{
    store({entry("a@1", "2026-12-19T10:00:00Z", 50, 30),
           entry("b@2", "2026-11-01T10:00:00Z", 500, 30)},
          true);
    // Stored before the page is built, so the page meets the unknown value as it opens. A
    // fall-back to all time would show 550 words in place of 50.
    platform::settings()->setString("insightsRange", "month");
    InsightsPage page;
    EXPECT_FALSE(page.rangePicker()->selected());
    auto* tiles = page.findChild<QWidget*>("insights.tiles");
    ASSERT_NE(tiles, nullptr);
    EXPECT_EQ(
        tiles->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)[0]->accessibleName(),
        "50 " + L("main.stat.words"));
}

TEST_F(InsightsPageTest, TheActivityGridFollowsItsWidthAndNamesEachDay)
{
    const WallTime saturday = at("2026-12-19T00:00:00Z");
    ActivityGrid grid({{saturday, 3}}, 13, 3, ActivityGrid::Labels::shown);
    grid.resize(300, int(grid.gridHeight()));
    // The same count as calendarWeekCount gives for this width.
    EXPECT_EQ(grid.weeks(), 17);
    EXPECT_EQ(grid.height(), 153);
    // A resize alone is enough to change the number of weeks; 53 is the upper limit.
    grid.resize(900, 153);
    EXPECT_EQ(grid.weeks(), 53);
    // Named relative to the fixture's time, 20 December. A day without words gets a text too.
    EXPECT_EQ(ActivityGrid::tooltip(saturday, 3), L("main.yesterday") + " · 3 words");
    EXPECT_EQ(ActivityGrid::tooltip(at("2026-12-20T00:00:00Z"), 0), L("main.today") + " · 0 words");
    ActivityGrid bare({}, 13, 3, ActivityGrid::Labels::hidden);
    // Seven rows of 13 and six gaps of 3 make 109 points. The labels account for the other 44 of
    // the 153 above.
    EXPECT_EQ(bare.height(), 7 * 16 - 3);
}

TEST_F(InsightsPageTest, TheShareButtonOpensThePanelOverTheRangesStatisticsAndItsCloseEndsIt)
{
    // 700 words would take 1050 seconds to type; less the 30 spoken, that leaves 1020 seconds, or
    // 17 minutes.
    store({entry("a@1", "2026-12-19T10:00:00Z", 700, 30)}, true);
    InsightsPage page;
    ASSERT_TRUE(page.shareButton()->isEnabled());
    page.shareButton()->click();
    QDialog* sheet = page.shareSheet();
    ASSERT_NE(sheet, nullptr);
    auto* panel = sheet->findChild<SharePanel*>("share.panel");
    ASSERT_NE(panel, nullptr);
    // 700 words in 30 seconds: speed, words, saved (17 minutes) and the streak.
    EXPECT_EQ(panel->kinds(), (std::vector<history::ShareCardKind>{
                                  history::ShareCardKind::speed, history::ShareCardKind::words,
                                  history::ShareCardKind::saved, history::ShareCardKind::streak}));
    page.shareButton()->click();
    EXPECT_EQ(page.shareSheet(), sheet) << "one sheet at a time";
    panel->button("close")->click();
    // The sheet is still read after its close button was clicked, so closing may hide it but must
    // not delete it on the spot.
    EXPECT_FALSE(sheet->isVisible());
}

namespace {

// The range switch's pill slides to the chosen segment on a spring (response 0.28 s, damping
// fraction 0.85: past halfway at 70 ms, a little beyond the segment at 280 ms, settled by 400 ms)
// and the last range's cards fade out over the new ones, easing out over 0.28 s.
TEST_F(InsightsPageTest, ChoosingARangeSlidesThePillAndCrossFadesTheCards)
{
    // 25 seconds of talk this week and 55 in all: both ranges show cards, so there are old cards
    // to fade over new ones.
    store({entry("a@1", "2026-12-01T10:00:00Z", 80, 30),
           entry("b@2", "2026-12-19T10:00:00Z", 40, 25)},
          true);
    // Made before the page, so both animations run on it from their first frame.
    quillon::testing::VirtualAnimationClock clock;
    QWidget window;
    auto* page = new InsightsPage(&window);
    window.resize(900, 700);
    page->resize(window.size());
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    ASSERT_EQ(page->content(), insights::PageContent::cards);
    // The first cards appear without a fade; there is nothing before them.
    EXPECT_EQ(page->fadingCards(), nullptr);

    page->rangePicker()->segment(history::InsightRange::all)->click();
    QCoreApplication::processEvents(); // the new page laid out; no time passes
    RangePicker* picker = page->rangePicker();
    const QRectF week = picker->segment(history::InsightRange::week)->geometry();
    const QRectF all = picker->segment(history::InsightRange::all)->geometry();
    ASSERT_NE(week, all);
    ASSERT_NE(page->fadingCards(), nullptr);
    // The effect belongs to the fading cards and goes with them, so the loop below checks that
    // they are still there before it reads the opacity.
    const auto* fade = qobject_cast<QGraphicsOpacityEffect*>(page->fadingCards()->graphicsEffect());
    ASSERT_NE(fade, nullptr);
    // A spot of each segment left of its title, where only the pill or the track is drawn.
    const auto spot = [&](const QRectF& segment) {
        return picker->grab(QRect(segment.topLeft().toPoint() + QPoint(4, int(segment.height() / 2)),
                                  QSize(1, 1)))
            .toImage()
            .pixelColor(0, 0)
            .rgb();
    };
    const QRgb card = palette::kCard.in(*picker).rgb();
    // The pill follows 1 - e^(-0.85wt) * (cos(vt) + 0.85w/v * sin(vt)), with w = 2π / 0.28 and v =
    // w * √(1 - 0.85²). At 70 ms that is 1 - 0.263 * 1.865, about 0.509. The fade is what an
    // ease-out leaves, (1 - t)²: at 70 of 280 ms, 0.75² = 0.5625.
    const struct
    {
        int atMs;
        double pill;
        std::optional<double> fade; // none: the last cards are gone
    } frames[] = {{0, 0, 1},           {35, 0.1976, 1 - 0.234375}, {70, 0.5094, 1 - 0.4375},
                  {140, 0.8945, 0.25}, {210, 0.9964, 1 - 0.9375},  {280, 1.006, std::nullopt},
                  {400, 1, std::nullopt}};
    int now = 0;
    for (const auto& frame : frames) {
        SCOPED_TRACE(frame.atMs);
        // The clock takes steps, not times, so it gets the difference from the last frame; the
        // first step, of 0, starts the animations.
        clock.step(std::chrono::milliseconds(frame.atMs - now));
        now = frame.atMs;
        const std::optional<QRectF> pill = picker->pill();
        ASSERT_TRUE(pill);
        // The left edge and the width move by the same share. At 280 ms the share is above 1, so
        // the pill must not be held back at the segment's edge.
        EXPECT_NEAR(pill->left(), week.left() + (all.left() - week.left()) * frame.pill, 0.3);
        EXPECT_NEAR(pill->width(), week.width() + (all.width() - week.width()) * frame.pill, 0.3);
        if (frame.fade) {
            ASSERT_NE(page->fadingCards(), nullptr);
            EXPECT_NEAR(fade->opacity(), *frame.fade, 0.02);
        }
    }
    EXPECT_EQ(spot(all), card) << "the pill under the chosen segment";
    EXPECT_NE(spot(week), card) << "and no longer under the other";
    // Deferred deletions are delivered by hand, as no event loop runs here to do it.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(page->fadingCards(), nullptr) << "the last cards are gone once faded";
}

} // namespace

namespace {

// The columns of `image` in the rows [top, bottom) that hold a pixel unlike `background`.
std::optional<std::pair<int, int>> inkColumns(const QImage& image, int top, int bottom,
                                              QRgb background)
{
    // Stays empty if every pixel is background, so callers have to check it. Otherwise it holds
    // the first and the last column with ink, both included.
    std::optional<std::pair<int, int>> span;
    for (int y = top; y < bottom; ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (image.pixel(x, y) == background)
                continue;
            // The first ink starts the span at a single column; later ink can widen it but not
            // narrow it.
            span = span ? std::pair(std::min(span->first, x), std::max(span->second, x))
                        : std::pair(x, x);
        }
    }
    return span;
}

} // namespace

// A tile's figure shrinks to fit its tile, down to 60 % of its size, rather than being cut; the
// label wraps to two lines at most.
TEST_F(InsightsPageTest, ATilesFigureShrinksToItsTileAndItsLabelKeepsToTwoLines)
{
    const QString figure = QStringLiteral("1,234,567");
    const QString label = QStringLiteral("words dictated in the longest label a language could "
                                         "give this tile, far beyond what two lines hold");
    InsightTile tile(figure, label);
    // Too narrow for the figure at its full size, which is what makes it shrink.
    tile.setFixedWidth(180);
    tile.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&tile));
    const auto texts = quillon::testing::ownChildren<PaletteText>(tile);
    ASSERT_EQ(texts.size(), 2);
    // Told apart by their texts, so the order of the tile's children does not matter.
    PaletteText* value = texts[0]->text() == figure ? texts[0] : texts[1];
    PaletteText* caption = value == texts[0] ? texts[1] : texts[0];
    // The font the figure is drawn with; font() keeps the one that was asked for.
    const QFont shown = value->shownFont();
    // A font has its size either in pixels or in points, and pixelSize() is -1 for the latter.
    // Both sizes are read the same way so that they can be compared.
    const double size = value->font().pixelSize() > 0 ? value->font().pixelSize()
                                                       : value->font().pointSizeF();
    const double shownSize = shown.pixelSize() > 0 ? shown.pixelSize() : shown.pointSizeF();
    EXPECT_LT(shownSize, size) << "a figure wider than the tile shrinks";
    EXPECT_GE(shownSize, size * 0.6 - 1) << "to 60 % at most";
    // Measured in the shown font, with a point to spare for rounding.
    EXPECT_LE(QFontMetricsF(shown).horizontalAdvance(figure), value->contentsRect().width() + 1)
        << "and shows whole";
    EXPECT_LE(value->geometry().right(), tile.width() - 20) << "inside the tile's padding";
    const int line = QFontMetrics(caption->font()).lineSpacing();
    EXPECT_LE(caption->height(), 2 * line + 1) << "two lines of label at most";
}

// The empty state's message is centred line by line, so a short last line sits in the middle.
TEST_F(InsightsPageTest, TheEmptyStatesMessageIsCentredLineByLine)
{
    const QString text = QStringLiteral("No dictation yet: hold the talk key, speak and let go, "
                                        "and what you did shows here, day by day, in full");
    InsightsEmpty empty(text, std::nullopt, {});
    // A window of its own does not follow its wrapped text's height; the page's scroll area does.
    empty.setFixedSize(360, empty.heightForWidth(360));
    empty.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&empty));
    PaletteText* message = nullptr;
    for (PaletteText* shown : quillon::testing::ownChildren<PaletteText>(empty)) {
        // Found by its text, as the empty state may hold other texts too.
        if (shown->text() == text)
            message = shown;
    }
    ASSERT_NE(message, nullptr);
    const QImage image = empty.grab().toImage();
    const double scale = image.devicePixelRatio();
    const QRgb background = palette::kCard.in(empty).rgb();
    const int line = QFontMetrics(message->font()).lineSpacing();
    // With a single line there would be no short last line to check.
    ASSERT_GE(message->height(), 2 * line) << "the message wraps";
    // The last line: the band of rows from its top to the message's bottom, across the message.
    const QRect box = message->geometry();
    // bottom() is the last row inside the box: for rows 40 to 73 and a line of 17, the band starts
    // at 73 - 17 + 1 = 57. The grab is in device pixels, hence the scale.
    const QImage band =
        image.copy(QRect(QPoint(box.left(), box.bottom() - line + 1) * scale,
                         QSize(box.width(), line) * scale));
    const auto last = inkColumns(band, 0, band.height(), background);
    ASSERT_TRUE(last);
    // Blank columns on each side: ink from 30 to 69 in a band of 100 leaves 30 on both. Lines set
    // from the left would leave almost none on this side.
    const int leftRoom = last->first;
    const int rightRoom = band.width() - 1 - last->second;
    EXPECT_NEAR(leftRoom, rightRoom, 3) << "the last line in the middle";
}

// A long application name is cut to one line within its 150 points, with an ellipsis, from the
// reading side in either direction.
TEST_F(InsightsPageTest, ALongApplicationNameIsCutWithAnEllipsisWithinItsWidth)
{
    const QString name = QStringLiteral("Visual Studio Code Insiders Nightly Preview Edition");
    InsightStats stats;
    // A single application, so the card holds the name once.
    stats.apps = {{.name = name, .bundleID = std::nullopt, .count = 3}};
    for (const Qt::LayoutDirection direction : {Qt::LeftToRight, Qt::RightToLeft}) {
        SCOPED_TRACE(direction == Qt::LeftToRight ? "left to right" : "right to left");
        AppsCard card(stats);
        card.setLayoutDirection(direction);
        card.resize(600, card.sizeHint().height());
        card.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&card));
        PaletteText* shown = nullptr;
        for (PaletteText* text : quillon::testing::ownChildren<PaletteText>(card)) {
            // text() is still the whole name although it is drawn cut, which is why it can be
            // found by it.
            if (text->text() == name)
                shown = text;
        }
        ASSERT_NE(shown, nullptr);
        ASSERT_EQ(shown->width(), 150);
        // What the name should look like: its beginning and an ellipsis, at its reading side.
        const QFont font = shown->shownFont();
        const QString cut = fittedText(font, name, shown->width());
        // Makes sure the name really is too long for 150 points in this font; otherwise the
        // comparison below would show nothing about cutting.
        ASSERT_TRUE(cut.endsWith(QChar(0x2026)));
        QImage wanted(shown->size(), QImage::Format_ARGB32_Premultiplied);
        wanted.fill(Qt::transparent);
        {
            QPainter painter(&wanted);
            painter.setLayoutDirection(direction);
            painter.setFont(font);
            painter.setPen(shown->colour());
            // AlignAbsolute keeps the painter from swapping left and right in a right-to-left
            // layout, since the side has already been chosen here.
            painter.drawText(QRect(QPoint(0, 0), shown->size()),
                             (direction == Qt::LeftToRight ? Qt::AlignLeft : Qt::AlignRight) |
                                 Qt::AlignAbsolute | Qt::AlignVCenter,
                             cut);
        }
        QImage seen(shown->size(), QImage::Format_ARGB32_Premultiplied);
        seen.fill(Qt::transparent);
        // Without the window background, so both images hold nothing but letters on a transparent
        // ground and can be compared pixel for pixel.
        shown->render(&seen, QPoint(), QRegion(), QWidget::DrawChildren);
        EXPECT_EQ(seen, wanted);
    }
}

// The selected segment's pill casts a soft shadow, black at 8 %, blurred over 2 points and
// dropped 1 point: darkest just under the pill, still there two points down and a point beside
// it, never darker than 8 %, in either appearance. Dark shades have too few levels to show the
// fade, only its depth.
TEST_F(InsightsPageTest, TheSelectedPillCastsASoftShadowBelowAndBesideIt)
{
    const struct
    {
        const char* appearance;
        Appearance shown;
        bool fadeVisible;
    } cases[] = {{"light", Appearance::light, true}, {"dark", Appearance::dark, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.appearance);
        QWidget window;
        // Set before the picker is made, so it is drawn in this appearance from the start.
        applyAppearance(window, c.shown);
        auto* picker = new RangePicker(QStringLiteral("week"), [](const QString&) {}, &window);
        window.resize(picker->sizeHint());
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        picker->resize(picker->sizeHint());
        const QImage image = picker->grab().toImage();
        // The pill's place is in points and is used below as pixel positions, which holds at a
        // scale of 1.
        ASSERT_EQ(image.devicePixelRatio(), 1);
        const std::optional<QRectF> pill = picker->pill();
        ASSERT_TRUE(pill);
        const int centreX = qFloor(pill->center().x());
        const int centreY = qFloor(pill->center().y());
        const int below = qRound(pill->bottom()); // the first row under the pill
        // Above the pill, out of the shadow's reach, the switch's own fill.
        const double clear = qGray(image.pixel(centreX, qRound(pill->top()) - 2));
        ASSERT_GT(clear, 0);
        // The share of the fill's grey that is lost: on a fill of 200, a pixel of 184 gives 0.08.
        const auto darkness = [&](int x, int y) { return 1 - qGray(image.pixel(x, y)) / clear; };
        // One step of grey as such a share. On a fill of 240 it is 0.004, on one of 40 it is
        // 0.025, where 8 % is about three steps: too few to follow a fade.
        const double level = 1 / clear;
        const double under = darkness(centreX, below);
        // Half a step tells a pixel that is at least one grey darker from one that is equal.
        EXPECT_GT(under, level / 2) << "a shadow under the pill";
        // The slack of one and a half steps is for rounding to whole greys.
        EXPECT_LE(under, 0.08 + 1.5 * level) << "at most black at 8 %";
        if (!c.fadeVisible)
            continue;
        const double twoDown = darkness(centreX, below + 1);
        const double threeDown = darkness(centreX, below + 2);
        // The first column left of the pill, at half its height, where the capsule reaches
        // furthest out.
        const double beside = darkness(qRound(pill->left()) - 1, centreY);
        EXPECT_GT(twoDown, 0.015) << "blurred past the drop";
        EXPECT_LT(twoDown, under) << "fading away from the pill";
        EXPECT_LT(threeDown, twoDown);
        EXPECT_GT(beside, 0.015) << "blurred out beside the pill";
    }
}

// A segment is its capsule: a click in a corner of its box, beside the capsule, picks nothing;
// one on the capsule picks its range.
TEST_F(InsightsPageTest, ASegmentTakesClicksOnlyOnItsCapsule)
{
    QString chosen;
    RangePicker picker(QStringLiteral("week"), [&chosen](const QString& raw) { chosen = raw; });
    picker.resize(picker.sizeHint());
    picker.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&picker));
    QAbstractButton* all = picker.segment(history::InsightRange::all);
    // Inside the button's box but outside its rounded end: at a height of 24, the end's circle is
    // centred on (12, 12), and this point is 15.6 away from it, beyond the radius of 12.
    QTest::mouseClick(all, Qt::LeftButton, {}, QPoint(1, 1));
    EXPECT_TRUE(chosen.isEmpty()) << "a click beside the capsule";
    // The same button and the same kind of click, so the place alone makes the difference.
    QTest::mouseClick(all, Qt::LeftButton, {}, all->rect().center());
    EXPECT_EQ(chosen, QStringLiteral("all"));
}

// Not ready to share, the share button is drawn at 40 % of its ink; ready, in full.
TEST_F(InsightsPageTest, TheShareButtonShowsAtFortyPercentUntilSharingIsReady)
{
    // The case without a log has to come first: store() writes nothing for an empty log, so after
    // the other case its entry would still be on disk.
    const struct
    {
        const char* state;
        std::vector<UsageEntry> log;
        double opacity;
    } cases[] = {
        {"no recording", {}, 0.4},
        {"a recording this week", {entry("a@1", "2026-12-19T10:00:00Z", 40, 25)}, 1.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.state);
        store(c.log, true);
        // Made anew in each round and gone before the next store() replaces the history.
        InsightsPage page;
        QAbstractButton* share = page.shareButton();
        share->resize(share->sizeHint());
        // On a transparent ground the alpha of a pixel on the opaque fill is the opacity itself:
        // 40 % gives 102 of 255.
        QImage drawn(share->size(), QImage::Format_ARGB32_Premultiplied);
        drawn.fill(Qt::transparent);
        // Children are drawn but not the window background, which would fill the ground and hide
        // the opacity.
        share->render(&drawn, {}, {}, QWidget::DrawChildren);
        // On the capsule's fill, short of its label.
        const QColor fill = drawn.pixelColor(4, share->height() / 2);
        // An alpha step is about 0.004, so this allows for two steps of rounding.
        EXPECT_NEAR(fill.alphaF(), c.opacity, 0.01);
    }
}
