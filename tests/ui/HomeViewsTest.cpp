// The home page's views: the summary line drops its parts from the end, the week's bars scale to
// the busiest day, the history column lists what the search finds, and a row's copy shows its
// check only when something was copied.

#include "core/VirtualTime.h"
#include "input/Shortcuts.h"
#include "paste/PasteController.h"
#include "platform/MemoryDefaults.h"
#include "platform/Paths.h"
#include "services/L.h"
#include "tests/services/ServicesTestSupport.h"
#include "tests/support/EventLoopWaits.h"
#include "tests/support/ScreenPixels.h"
#include "tests/support/VirtualAnimationClock.h"
#include "tests/ui/OwnChild.h"
#include "tests/ui/ReducedMotion.h"
#include "tests/ui/looks/PixelMeasures.h"
#include "ui/components/StandardFields.h"
#include "ui/looks/KeyTextLabel.h"
#include "ui/looks/Palette.h"
#include "ui/looks/PaletteText.h"
#include "ui/looks/Reveal.h"
#include "ui/main/HeroScreen.h"
#include "ui/main/HistoryList.h"
#include "ui/main/HomeCards.h"
#include "ui/main/HomeRules.h"

#include <QApplication>
#include <QTest>
#include <QDir>
#include <QFile>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <functional>

using namespace quillon;
using namespace quillon::ui;

namespace {

// Exercises the home page's widgets and the plain functions behind them, from the numbers those
// functions return to the rows, pixels and visibility of live widgets. The history tests share a
// fixture that makes recordings on disk, and the column reads them through a callback, so a test
// controls its content by what that callback returns. Closing a card writes a setting, which a
// card built later reads back to stay away. Fades are either cut short by a reduced-motion guard
// or stepped by a virtual clock, and both are set up ahead of the widget they affect. The last
// checklist fade has neither and is waited for in real time.
TEST(MetaLineFit, PartsDropFromTheEndBeforeTheLabelIsCut)
{
    // Label 100, parts 30, 40 and 50 wide, separators 4 with 6 on each side.
    const std::vector<double> parts{30, 40, 50};
    // A part costs its own width plus 16 for its separator (4, and 6 on both sides). After the
    // label of 100, three parts need 268, two need 202 and one needs 146. The cases offer exactly
    // 268, then 267, 201 and 145, one short of each, so an exact fit counts as fitting. Without a
    // label the first part saves its 16: 30 + 16 + 40 = 86 takes two parts, and 29 is too little
    // for the first.
    const struct
    {
        const char* name;
        double leading;
        double available;
        int shown;
    } cases[] = {
        {"room for all", 100, 100 + 3 * 16 + 120, 3},
        {"one short of all: the points go", 100, 100 + 3 * 16 + 119, 2},
        {"then the shots", 100, 100 + 2 * 16 + 69, 1},
        {"then the length", 100, 100 + 16 + 29, 0},
        {"no label: the first part has no separator", 0, 30 + 16 + 40, 2},
        {"no label and no room", 0, 29, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(metaPartsThatFit(c.leading, parts, 4, 6, c.available), c.shown);
    }
}

TEST(MetaLineFit, ThePartsAreLengthShotsAndPointsEachOnlyWhenThere)
{
    HistoryItem item;
    // An item with no duration, shots or points yields an empty list, not parts that read zero.
    EXPECT_TRUE(metaParts(item).isEmpty());
    // 75 seconds read as 1:15. One shot beside two points covers both the singular and the plural
    // wording.
    item.duration = 75;
    item.shots = {"a.png"};
    item.points = 2;
    EXPECT_EQ(metaParts(item), (QStringList{"1:15", "1 shot", "2 points"}));
    // The same item is used again, so the duration and points have to go back to zero for their
    // parts to disappear. The shots part then comes first.
    item.duration = 0;
    item.shots = {"a.png", "b.png"};
    item.points = 0;
    EXPECT_EQ(metaParts(item), (QStringList{"2 shots"}));
}

TEST(WeekChart, TheBusiestDayFillsTheChartAndAQuietOneKeepsAStub)
{
    // The days share one default date, since the expected heights follow from the words alone.
    const WallTime day{};
    // The busiest day gets the full 56 and no bar goes under 3. With 10, 5 and 0 words the heights
    // are 56, 5 / 10 * 56 = 28, and the stub of 3. With 1 word against 100 the share would be
    // 0.56, which is raised to 3. A week of zeros has no busiest day to divide by and still shows
    // stubs, while an empty week gives no bars.
    const struct
    {
        std::vector<std::int64_t> words;
        std::vector<double> heights;
    } cases[] = {
        {{0, 0, 0}, {3, 3, 3}},
        {{10, 5, 0}, {56, 28, 3}},
        {{1, 0, 100}, {3, 3, 56}},
        {{}, {}},
    };
    for (const auto& c : cases) {
        std::vector<history::DayWords> days;
        for (std::int64_t words : c.words)
            days.push_back({day, words});
        // The vectors are compared without a tolerance, which works because 56, 28 and 3 are exact
        // as doubles.
        EXPECT_EQ(StatsCard::barHeights(days), c.heights);
    }
}

// Makes history items whose folders really exist under the data folder, for tests that list them
// in a column or copy from a row.
class HistoryViews : public test::SandboxTest
{
protected:
    // Creates the recording's folder in both cases and writes session.md into it when withFile is
    // set, so a test decides whether a copy finds a file. The name doubles as the item's id and
    // its folder, so two recordings in one test need different names.
    HistoryItem recording(const QString& name, const QString& speech, bool withFile)
    {
        const QString dir = QDir(platform::paths::dataFolder()).filePath(name);
        QDir().mkpath(dir);
        if (withFile) {
            QFile file(dir + "/session.md");
            // EXPECT rather than ASSERT, because a fatal assertion returns void and cannot stand
            // in a function that returns an item.
            EXPECT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(speech.toUtf8());
        }
        HistoryItem item;
        item.id = name;
        item.dir = dir;
        // The date is taken from the fixture's virtual clock, not from the system's.
        item.date = m_time.wallTime();
        item.speech = speech;
        item.raw = speech;
        return item;
    }
    VirtualTime m_time;
    // The paste controller a copy goes through, on the general pasteboard.
    ScopedBuiltOnUse<PasteController> m_pasteController;
};

TEST_F(HistoryViews, TheColumnListsWhatTheSearchFindsAndSaysSoWhenNothing)
{
    // The column's callback refers to this vector, so it is declared first and outlives the
    // column.
    std::vector<HistoryItem> items{recording("aa01", "Budget for March", true),
                                   recording("aa02", "Call the plumber", true)};
    std::vector<QString> opened;
    HistoryColumn column([&] { return items; }, [] { return true; },
                         [&](const HistoryItem& item, bool) { opened.push_back(item.id); });
    column.resize(700, 600);
    column.show();
    EXPECT_EQ(column.rows().size(), 2u);
    column.searchButton()->click();
    // Capitals and part of a word still find "Call the plumber": the search ignores case and
    // matches inside words. The rows are read straight after setText, so the list has to be
    // rebuilt within that call and not on a later event-loop turn.
    column.searchField()->setText("PLUMB");
    // Fatal, because the next check indexes the first row.
    ASSERT_EQ(column.rows().size(), 1u);
    EXPECT_EQ(column.rows()[0]->accessibleName(), QString("Call the plumber"));
    column.searchField()->setText("zebra");
    EXPECT_TRUE(column.rows().empty());
    // The empty state is found by its object name, the same one that a history without recordings
    // shows.
    EXPECT_TRUE(column.findChild<QWidget*>("history.empty"));
    column.searchField()->closeOnEscape();
    EXPECT_EQ(column.searchField()->text(), QString()) << "closing the search clears it";
    EXPECT_EQ(column.rows().size(), 2u);
}

// Without recordings the column shows a card: the brand mark over a centred sentence that names
// the key to dictate with as a cap.
TEST_F(HistoryViews, AnEmptyHistoryIsACardWithTheKeyAsACap)
{
    HistoryColumn column([] { return std::vector<HistoryItem>{}; }, [] { return true; },
                         [](const HistoryItem&, bool) {});
    column.resize(700, 600);
    column.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&column));
    auto* card = column.findChild<QWidget*>("history.empty");
    ASSERT_TRUE(card);
    const QImage drawn = card->grab().toImage();
    // Sampled 30 in from the top left corner, clear of the border. The colour is resolved against
    // the card itself, so the expectation follows the appearance the card is drawn in.
    EXPECT_TRUE(quillon::testing::nearColour(drawn.pixelColor(30, 30), palette::kCard.in(*card), 4))
        << "filled as a card";
    // The middle of the top row lies on the border and far from the corners.
    EXPECT_TRUE(quillon::testing::nearColour(drawn.pixelColor(card->width() / 2, 0),
                                             palette::kLine.in(*card), 4))
        << "bordered with the line";
    // By its type: the label declares no meta-object of its own, so findChild would take any
    // widget for one.
    KeyTextLabel* sentence = nullptr;
    for (QWidget* child : card->findChildren<QWidget*>())
        if (!sentence)
            sentence = dynamic_cast<KeyTextLabel*>(child);
    ASSERT_TRUE(sentence);
    // Either the talk key or the toggle key may be the one named. Both are read from the current
    // shortcuts, so the test does not depend on which keys are set.
    EXPECT_TRUE(sentence->keys().contains(input::shortcuts().talk().displayText()) ||
                sentence->keys().contains(input::shortcuts().toggle().displayText()))
        << sentence->text().toStdString() << " / caps: " << sentence->keys().join('|').toStdString()
        << " / talk: " << input::shortcuts().talk().displayText().toStdString();
    // Centred: as much clear room to the left of the ink as to its right.
    const QImage text = sentence->grab().toImage();
    // The corner pixel stands for the background, and a pixel that differs from it at all counts
    // as ink, smoothed glyph edges included.
    const QColor clear = text.pixelColor(0, 0);
    // The bounds start inverted, left at the width and right at -1. If no ink is found they stay
    // that way, and the assertion after the loop stops the test instead of letting a blank label
    // pass as centred.
    int left = text.width(), right = -1;
    for (int y = 0; y < text.height(); ++y)
        for (int x = 0; x < text.width(); ++x)
            if (text.pixelColor(x, y) != clear) {
                left = std::min(left, x);
                right = std::max(right, x);
            }
    ASSERT_GE(right, left);
    // The right-hand room is width - 1 - right. In a label 200 wide with ink from column 40 to
    // 158, that is 41 clear columns against 40 on the left, which is within the tolerance of 3.
    EXPECT_NEAR(left, text.width() - 1 - right, 3);
}

// The search field slides in from the trailing edge as it fades in over 0.15 s, ease-out, and
// back out as it closes, mirrored in a right-to-left layout; with reduced motion it comes and
// goes at once.
TEST_F(HistoryViews, TheSearchSlidesInFromTheTrailingEdgeAndBackOut)
{
    const struct
    {
        const char* name;
        Qt::LayoutDirection direction;
        bool reduced;
    } cases[] = {
        {"left to right", Qt::LeftToRight, false},
        {"right to left", Qt::RightToLeft, false},
        {"reduced motion", Qt::LeftToRight, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Optional, so that reduced motion is in force for the one case that asks for it. It is
        // declared ahead of the column, so it is set before the column is built and lasts until
        // after the column is gone.
        std::optional<quillon::testing::ReducedMotion> reducing;
        if (c.reduced)
            reducing.emplace();
        quillon::testing::VirtualAnimationClock clock;
        HistoryColumn column([] { return std::vector<HistoryItem>{}; }, [] { return true; },
                             [](const HistoryItem&, bool) {});
        column.setLayoutDirection(c.direction);
        column.resize(700, 600);
        column.show();
        clock.step(std::chrono::milliseconds(0));
        column.searchButton()->click();
        // The trailing edge is on the right in a left-to-right layout, so the field starts
        // displaced by plus its width. Right to left it starts at minus its width.
        const double trailing = c.direction == Qt::RightToLeft ? -1 : 1;
        const double width = HistoryColumn::kSearchWidth;
        Reveal* field = column.searchReveal();
        // The clock is not stepped in this branch, so both opening and closing must take effect
        // within the call that triggers them.
        if (c.reduced) {
            EXPECT_DOUBLE_EQ(field->amount(), 1);
            EXPECT_TRUE(column.searchField()->isVisible());
            column.searchField()->closeOnEscape();
            EXPECT_FALSE(column.searchField()->isVisible());
            EXPECT_TRUE(column.searchButton()->isVisible());
            continue;
        }
        // Halfway through the 150 ms the ease-out curve stands at 1 - 0.5 * 0.5 = 0.75, which
        // leaves a quarter of the field's width still to slide.
        clock.play({{0, 0}, {75, 0.75}, {150, 1}}, [&](const auto& frame) {
            SCOPED_TRACE(frame.atMs);
            EXPECT_NEAR(field->amount(), frame.amount, 0.02);
            EXPECT_NEAR(field->displacement().x(), trailing * width * (1 - frame.amount), 3);
            EXPECT_TRUE(column.searchField()->isVisible());
        });
        EXPECT_FALSE(column.searchButton()->isVisible()) << "the field stands in its place";
        column.searchField()->closeOnEscape();
        // Closing runs the same curve from 1 down, so the halfway amount is 1 - 0.75 = 0.25. The
        // last frame is at 149 ms, just before the end.
        clock.play({{0, 1}, {75, 0.25}, {149, 0}}, [&](const auto& frame) {
            SCOPED_TRACE(frame.atMs);
            EXPECT_NEAR(field->amount(), frame.amount, 0.03);
            EXPECT_NEAR(field->displacement().x(), trailing * width * (1 - frame.amount), 5);
        });
        // Carries the time from 149 to 159 ms, past the end of the fade. By then the field must be
        // hidden and the button back.
        clock.step(std::chrono::milliseconds(10));
        EXPECT_FALSE(column.searchField()->isVisible());
        EXPECT_TRUE(column.searchButton()->isVisible());
    }
}

// A long history builds its rows as the page scrolls towards them, a day's card across batches
// included, and builds every row once the bottom is reached.
TEST_F(HistoryViews, RowsAreBuiltAsThePageScrollsTowardsThem)
{
    // Five batches are more than the first view needs, which leaves rows unbuilt at the start.
    constexpr int kRecordings = 5 * HistoryColumn::kRowsPerBatch;
    std::vector<HistoryItem> items;
    for (int i = 0; i < kRecordings; ++i)
        items.push_back(
            recording(QStringLiteral("cc%1").arg(i), QStringLiteral("Note %1").arg(i), false));
    QScrollArea page;
    page.setWidgetResizable(true);
    // The scroll area takes ownership in setWidget, so the column is not deleted here. The items
    // are declared before the page because the column's callback refers to them.
    auto* column = new HistoryColumn([&] { return items; }, [] { return true; },
                                     [](const HistoryItem&, bool) {});
    page.setWidget(column);
    page.resize(700, 600);
    page.show();
    QApplication::processEvents();
    const std::size_t first = column->rows().size();
    // At least one batch is there. More may be, since the count depends on how many rows it takes
    // to fill the view.
    EXPECT_GE(first, std::size_t(HistoryColumn::kRowsPerBatch));
    EXPECT_LT(first, std::size_t(kRecordings)) << "rows far below the view wait";
    // Rows that are built lengthen the page, so the maximum is read anew on every pass to reach
    // the new bottom. The turn limit makes a column that stops growing fail the assertion below
    // rather than loop for ever.
    for (int turn = 0; turn < kRecordings && column->rows().size() < std::size_t(kRecordings);
         ++turn) {
        page.verticalScrollBar()->setValue(page.verticalScrollBar()->maximum());
        QApplication::processEvents();
    }
    const std::vector<HistoryRow*> rows = column->rows();
    ASSERT_EQ(rows.size(), std::size_t(kRecordings));
    // The last row has to be the last recording, which shows that the batches were appended in
    // order.
    EXPECT_EQ(rows.back()->accessibleName(), QStringLiteral("Note %1").arg(kRecordings - 1));
}

TEST_F(HistoryViews, TheCopyCheckShowsOnlyWhenTheSessionFileWasCopied)
{
    for (const bool withFile : {false, true}) {
        SCOPED_TRACE(withFile ? "with its session file" : "without one");
        // The two passes use different names, so the folder without a file cannot hold a
        // session.md from the other pass.
        HistoryRow row(recording(withFile ? "bb01" : "bb02", "Hello there", withFile), true, {},
                       {});
        row.copyButton()->click();
        EXPECT_EQ(row.copyButton()->shownIcon(), withFile ? Icon::check : Icon::copy);
    }
}

} // namespace

namespace {

// Adds nothing to the sandbox. It groups the tests of the cards that can be closed or finished.
class HomeCardsClosing : public test::SandboxTest
{
};

TEST_F(HomeCardsClosing, TheChecklistsCloseButtonHidesItForGood)
{
    // Both lists are built from the same open steps, so the stored setting is what makes the
    // second one empty.
    const auto steps = [] { return startSteps(false, {}, false, StepMemory::transient, {}); };
    {
        // With reduced motion the card hides within the click, so visibility can be checked
        // without a clock or a wait.
        quillon::testing::ReducedMotion still;
        StartList list(steps(), 0, StartList::Before::absent);
        list.show();
        ASSERT_FALSE(list.empty());
        auto* close = quillon::testing::ownChild<GlyphButton>(list);
        ASSERT_TRUE(close);
        close->click();
        EXPECT_FALSE(list.isVisible());
        EXPECT_TRUE(settings().boolValue(StartList::kClosedKey));
    }
    StartList again(steps(), 0, StartList::Before::absent);
    EXPECT_TRUE(again.empty()) << "a later page keeps it closed";
}

// A card's close button fades it out along an ease-out curve in 0.18 s; gone, it takes no room.
TEST_F(HomeCardsClosing, ACardsCloseButtonFadesItOutIn180Milliseconds)
{
    // The two cards keep their close buttons in different places, so a case carries its own way to
    // make the card and to find its button. The rest treats the card as a plain widget.
    const struct
    {
        const char* card;
        std::function<QWidget*()> make;
        std::function<QAbstractButton*(QWidget&)> close;
    } cases[] = {
        {"the start checklist",
         [] {
             return new StartList(startSteps(false, {}, false, StepMemory::transient, {}), 0,
                                  StartList::Before::absent);
         },
         [](QWidget& card) { return quillon::testing::ownChild<GlyphButton>(card); }},
        {"the point-while-you-talk card", [] { return new PointHero([] {}); },
         [](QWidget& card) { return static_cast<PointHero&>(card).closeButton(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.card);
        quillon::testing::VirtualAnimationClock clock;
        QWidget window;
        auto* column = new QVBoxLayout(&window);
        // Created without a parent. Adding it to the layout makes it the window's child, and the
        // window deletes it.
        QWidget* card = c.make();
        column->addWidget(card);
        column->addStretch();
        window.resize(800, 500);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        QAbstractButton* close = c.close(*card);
        ASSERT_TRUE(close);
        close->click();
        const Reveal* fade = quillon::testing::ownChild<Reveal>(*card);
        ASSERT_TRUE(fade) << "the card fades";
        // 90 of the 180 ms is half the time, where the curve has covered 1 - 0.5 * 0.5 = 0.75.
        clock.step(std::chrono::milliseconds(90));
        // Half the time on the ease-out curve: three quarters of the way out.
        EXPECT_NEAR(fade->amount(), 0.25, 0.02);
        EXPECT_TRUE(card->isVisible()) << "mid-fade the card still shows";
        // Brings the time to 190 ms, past the end of the fade. The event-loop turn after it lets
        // pending work run before the visibility is read.
        clock.step(std::chrono::milliseconds(100));
        QApplication::processEvents();
        EXPECT_FALSE(card->isVisible());
        // A layout goes on reserving space for a hidden widget while this flag is set, so it must
        // be clear once the card has gone.
        EXPECT_FALSE(card->sizePolicy().retainSizeWhenHidden()) << "gone, it keeps no room";
    }
}

TEST_F(HomeCardsClosing, AllStepsDoneLeavesNoCard)
{
    std::vector<StartStep> steps = startSteps(false, {}, false, StepMemory::transient, {});
    for (StartStep& step : steps)
        step.done = true;
    EXPECT_TRUE(StartList(steps, 0, StartList::Before::absent).empty());
    // One open step is enough to bring the card back.
    steps.back().done = false;
    EXPECT_FALSE(StartList(steps, 0, StartList::Before::absent).empty());
}

// The last step done while the page showed the card: the card shows it ticked and fades away
// (its pace is the close button's), still there as it starts to go.
TEST_F(HomeCardsClosing, TheLastStepDoneFadesTheChecklistOut)
{
    std::vector<StartStep> steps = startSteps(false, {}, false, StepMemory::transient, {});
    for (StartStep& step : steps)
        step.done = true;
    QWidget window;
    auto* column = new QVBoxLayout(&window);
    column->addStretch();
    window.resize(400, 400);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // Built into the page on screen, as the page's next drawing builds it.
    auto* list = new StartList(steps, 0, StartList::Before::shown, &window);
    // Goes above the stretch, at the top of the column.
    column->insertWidget(0, list);
    const Reveal* fade = quillon::testing::ownChild<Reveal>(*list);
    ASSERT_TRUE(fade) << "the card fades";
    // Before::shown is what makes the difference: the same finished steps with Before::absent
    // leave an empty list, while here the card is built and marked as leaving.
    EXPECT_TRUE(list->leaving());
    // It starts to go on the next turn of the event loop.
    QApplication::processEvents();
    // The state is where the fade is heading and turns hidden at its start. The widget stays
    // visible until the fade has run.
    EXPECT_EQ(fade->state(), Reveal::State::hidden);
    EXPECT_TRUE(list->isVisible()) << "it fades rather than vanishes";
    EXPECT_TRUE(quillon::testing::waitUntil([&] { return !list->isVisible(); }));
}

} // namespace

namespace {

TEST(HeroScreen, TheLoopRunsFromNearTheTopRoundTheButtonAndEndsBeyondItsStart)
{
    const std::vector<QPointF> points = HeroScreen::kLoop.points();
    // Fatal, because the landmarks index up to 180.
    ASSERT_EQ(points.size(), 181u);
    // The first, middle and last points. The loop ends at x 229.9, 32.5 to the right of its start
    // at 197.4 and at nearly the same height, after passing 50.9 below the start.
    const struct
    {
        std::size_t index;
        QPointF at;
    } landmarks[] = {{0, {197.4, 67.0}}, {90, {157.5, 117.9}}, {180, {229.9, 67.8}}};
    for (const auto& landmark : landmarks) {
        SCOPED_TRACE(landmark.index);
        EXPECT_NEAR(points[landmark.index].x(), landmark.at.x(), 0.1);
        EXPECT_NEAR(points[landmark.index].y(), landmark.at.y(), 0.1);
    }
    // Placed away from the origin and not square, so the arrow has to be both moved and scaled to
    // fit.
    const QRectF frame(10, 20, 11, 17);
    EXPECT_EQ(HeroScreen::arrow(frame).boundingRect(), frame) << "the arrow fills its frame";
    // Its right edge is at 110 and its bottom at 108, so the point checked is (99, 111), 3 below
    // the box, where the tail alone can reach.
    const QRectF bubble(10, 82, 100, 26);
    EXPECT_TRUE(
        HeroScreen::bubble(bubble).contains(QPointF(bubble.right() - 11, bubble.bottom() + 3)))
        << "the tail hangs below the bottom right";
}

class PointHeroCard : public test::SandboxTest
{
};

TEST_F(PointHeroCard, TryOpensThePointerPageAndCloseHidesTheCardForGood)
{
    quillon::testing::ReducedMotion still;
    // Set before the card is built, so that the card makes its tip without the Fn key.
    settings().setBool(QStringLiteral("fnHotkey"), false);
    int tried = 0;
    PointHero card([&tried] { ++tried; });
    card.resize(760, 240);
    card.show();
    EXPECT_EQ(card.tip(), L(QStringLiteral("main.home.tipKey")))
        << "without the Fn key the tip names the toggle shortcut";
    card.tryButton()->click();
    EXPECT_EQ(tried, 1);
    // Trying leaves the card in place. Closing is what stores it as closed.
    EXPECT_FALSE(PointHero::closed());
    card.closeButton()->click();
    EXPECT_FALSE(card.isVisible());
    EXPECT_TRUE(PointHero::closed()) << "the next home page leaves it out";
}

// The try button is its capsule and the close button its circle: a click in a corner of either
// widget, outside its shape, does nothing; one on the shape acts.
TEST_F(PointHeroCard, EachButtonTakesClicksOnlyOnItsShape)
{
    quillon::testing::ReducedMotion still;
    int tried = 0;
    PointHero card([&tried] { ++tried; });
    card.resize(760, 240);
    card.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&card));
    // Both cases act on one card, so their order matters: closing hides the card and has to come
    // last.
    const struct
    {
        const char* button;
        QAbstractButton* shown;
        QPoint corner;
        std::function<bool()> acted;
    } cases[] = {
        {"try", card.tryButton(), QPoint(1, 1), [&tried] { return tried > 0; }},
        {"close", card.closeButton(), QPoint(2, 2), [] { return PointHero::closed(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.button);
        // The points are in the button's own coordinates, so they fall inside its rectangle but
        // outside the rounded shape.
        QTest::mouseClick(c.shown, Qt::LeftButton, {}, c.corner);
        EXPECT_FALSE(c.acted()) << "a click beside the shape";
        QTest::mouseClick(c.shown, Qt::LeftButton, {}, c.shown->rect().center());
        EXPECT_TRUE(c.acted()) << "a click on it";
    }
}

} // namespace

namespace {

// Where the card leaves the tip little width, the tip keeps to two lines on the card's pixels;
// where it has room it takes one.
TEST_F(PointHeroCard, TheTipKeepsToTwoLines)
{
    quillon::testing::ReducedMotion still;
    // At 470 wide the tip wraps to the limit, and at 1000 it fits on one line.
    const struct
    {
        int width;
        qsizetype lines;
    } cases[] = {{470, PointHero::kTipLines}, {1000, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.width);
        PointHero card([] {});
        card.resize(c.width, 240);
        card.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&card));
        PaletteText* tip = nullptr;
        // The card holds several texts. The tip is the one whose accessible name equals the card's
        // tip.
        for (PaletteText* text : quillon::testing::ownChildren<PaletteText>(card))
            if (text->accessibleName() == card.tip())
                tip = text;
        ASSERT_NE(tip, nullptr);
        const QImage image = card.grab().toImage();
        // The tip's rectangle is moved into the card's coordinates, because the lines are counted
        // on an image of the whole card.
        const QRect shown(tip->mapTo(&card, QPoint()), tip->size());
        const QRgb background = test::inkOnBackground(image, shown).background;
        EXPECT_EQ(test::textLineCentres(image, shown, background).size(), c.lines);
    }
}

} // namespace
