// The home page's pieces: the greeting's dot and its title in a wide form with the key as a cap
// or a narrow wrapped one, the health rows' dots, the statistics row of the narrow page and the
// page's two developer switches.
#include "core/BuiltOnUse.h"
#include "core/ScopedOverride.h"
#include "history/History.h"
#include "history/UsageLog.h"
#include "input/HealthMonitor.h"
#include "input/MicDevices.h"
#include "platform/Defaults.h"
#include "platform/sim/SimAccessibility.h"
#include "platform/sim/SimInputEvents.h"
#include "platform/sim/SimWorkspace.h"
#include "services/L.h"
#include "services/SentenceValues.h"
#include "tests/services/ServicesTestSupport.h"
#include "tests/support/EventLoopWaits.h"
#include "tests/support/ScopedEnvironment.h"
#include "tests/support/ScreenPixels.h"
#include "tests/support/VirtualAnimationClock.h"
#include "tests/ui/OwnChild.h"
#include "tests/ui/ReducedMotion.h"
#include "ui/components/Buttons.h"
#include "ui/looks/AccentKey.h"
#include "ui/looks/BrandDot.h"
#include "ui/looks/Fonts.h"
#include "ui/looks/PaletteText.h"
#include "ui/looks/Reveal.h"
#include "ui/main/GreetingTitle.h"
#include "ui/main/HealthIssues.h"
#include "ui/main/HistoryList.h"
#include "ui/main/HomeCards.h"
#include "ui/main/HomePage.h"
#include "ui/main/HomeRules.h"
#include "ui/main/HomeSwitches.h"
#include "ui/main/StatsRow.h"
#include "ui/settings/Prefs.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFontMetricsF>
#include <QHelpEvent>
#include <QLayout>
#include <QScrollArea>
#include <QTest>
#include <QVBoxLayout>
#include <QToolTip>

#include <gtest/gtest.h>

#include <chrono>

using namespace quillon;
using namespace quillon::ui;
using quillon::testing::ScopedEnvironment;

namespace {

// The widgets of a type inside `root` (the program's widgets carry no meta-object of their own).
template<typename T> std::vector<T*> found(const QWidget& root)
{
    // The search covers the whole tree below `root`, but not `root` itself, and takes subclasses
    // of T as well. The pointers stay owned by the widget tree, so a list taken before a page
    // rebuild must be fetched again after it.
    std::vector<T*> widgets;
    for (QWidget* child : root.findChildren<QWidget*>())
        if (auto* widget = dynamic_cast<T*>(child))
            widgets.push_back(widget);
    return widgets;
}

class HomePieces : public test::SandboxTest
{
protected:
    // The expected figures below, such as "1,200", are written with English digit grouping, so the
    // language can't be left to the machine that runs the tests.
    HomePieces() { m_localisation.preferredLanguages = QStringList{QStringLiteral("en")}; }

    LocalisationHooks m_localisation;
    ScopedBuiltOnUse<input::HealthMonitor> m_healthMonitor;
    ScopedBuiltOnUse<input::MicDevices> m_microphones;
};

TEST_F(HomePieces, TheTitleShowsTheKeyAsACapWhereItFitsAndWrapsWithTheKeyInTextOtherwise)
{
    // The pieces are the sentence cut at its placeholder, with the key standing between them:
    // "Hold ", the key, " and speak". The spaces belong to the pieces.
    const QStringList pieces{QStringLiteral("Hold "), QStringLiteral(" and speak")};
    const QString key = QStringLiteral("Ctrl+Alt+R");
    GreetingTitle probe(pieces, key);
    // The turning point is measured from the title itself rather than written as a number, so the
    // cases hold whatever font the machine supplies.
    const int ideal = probe.sizeHint().width();
    struct Case
    {
        const char* label;
        int width;
        GreetingTitle::Form form;
    };
    // The bound is inclusive: a width equal to the size hint still gives the wide form, and one
    // point less already gives the narrow one.
    const std::vector<Case> cases = {
        {"room to spare", ideal + 200, GreetingTitle::Form::wide},
        {"exactly its width", ideal, GreetingTitle::Form::wide},
        {"one point short", ideal - 1, GreetingTitle::Form::narrow},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        QWidget window;
        auto* title = new GreetingTitle(pieces, key, &window);
        window.show();
        // The title is in no layout, so this geometry stands as set. The height is asked for the
        // same width, since the narrow form needs more lines the less width it has.
        title->setGeometry(0, 0, c.width, title->heightForWidth(c.width));
        QApplication::processEvents();
        EXPECT_EQ(title->form(), c.form);
        // A child counts as visible in Qt only while its ancestors are shown, which is why the
        // title sits in a shown window here and the unshown probe is used for measuring alone.
        EXPECT_EQ(title->key()->isVisible(), c.form == GreetingTitle::Form::wide);
    }
    // The narrow form wraps over as many lines as it needs.
    EXPECT_GT(probe.heightForWidth(ideal / 3), probe.heightForWidth(ideal - 1));
}

TEST_F(HomePieces, TheNarrowTitleColoursOnlyTheFirstKeyAndTheWideOneHasItsPieceAroundTheCap)
{
    struct Case
    {
        const char* label;
        QStringList pieces;
        QString markupAfterKey;
    };
    const QString key = QStringLiteral("Fn");
    // Three pieces stand for a sentence that names the key twice: the key goes into both gaps, but
    // the second one is plain text. With a single piece the key simply follows it, giving "Talk "
    // and then the coloured key. The expected tails are already escaped, hence "&amp;".
    const std::vector<Case> cases = {
        {"two pieces", {QStringLiteral("Hold "), QStringLiteral(" to talk")}, " to talk"},
        {"a repeated placeholder",
         {QStringLiteral("Hold "), QStringLiteral(" or "), QStringLiteral(" & talk")},
         " or Fn &amp; talk"},
        {"no placeholder", {QStringLiteral("Talk ")}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        GreetingTitle title(c.pieces, key);
        const QString markup = title.narrowMarkup();
        // The colour is asked of the title, so a change of palette doesn't break the test; what is
        // fixed is the form of the span and its place after the first piece.
        const QString keySpan = QStringLiteral("<span style=\"color:%1\">Fn</span>")
                                    .arg(title.narrowKeyColour().name());
        EXPECT_EQ(markup, c.pieces.front().toHtmlEscaped() + keySpan + c.markupAfterKey);
        EXPECT_EQ(title.key()->text(), key);
        EXPECT_EQ(title.key()->accessibleName(), key);
    }
}

TEST_F(HomePieces, TheKeyCapsMeasuresAreSharesOfItsSize)
{
    // The padding scales with the size: 10.5 of 25 is 0.42 on each side, 2.5 is 0.1 above and 4 is
    // 0.16 below. The sums checked are 2 x 10.5 = 21 across and 2.5 + 4 = 6.5 down.
    const double size = GreetingTitle::kKeySize;
    AccentKey cap(QStringLiteral("Fn"), size);
    QFont font = cap.font();
    const QFontMetricsF metrics(font);
    const QRectF face = cap.faceRect();
    // For the title's 25: 10.5 on each side, 2.5 above and 4 below the text.
    EXPECT_DOUBLE_EQ(face.width(), metrics.horizontalAdvance(QStringLiteral("Fn")) + 21);
    EXPECT_DOUBLE_EQ(face.height(), metrics.height() + 6.5);
    // The hint is in whole points, so it rounds up to keep the lower edge from being cut. A text
    // 30 high makes a face of 36.5, and 39.5 with the side, so the hint is 40.
    EXPECT_EQ(cap.sizeHint().height(), int(std::ceil(face.height() + 3)))
        << "the darker side shows 3 below the face, inside the frame";
    EXPECT_TRUE(font.bold());
}

TEST_F(HomePieces, TheGreetingAndEachHealthRowBeginWithABrandDot)
{
    Greeting greeting;
    std::vector<double> greetingDots;
    // Comparing the collected diameters with a whole vector checks the number of dots and their
    // size at once: a second dot, or none, fails as surely as a wrong diameter.
    for (BrandDot* dot : found<BrandDot>(greeting))
        greetingDots.push_back(dot->diameter());
    EXPECT_EQ(greetingDots, (std::vector<double>{7}));

    // Two faults are reported, the microphone and the accessibility permission, so the card has
    // two rows and two dots are expected.
    input::HealthReport report;
    report.mic = false;
    report.ax = false;
    HealthCard card(report, {}, [] {});
    std::vector<double> rowDots;
    for (BrandDot* dot : found<BrandDot>(card))
        rowDots.push_back(dot->diameter());
    EXPECT_EQ(rowDots, (std::vector<double>{6, 6})) << "one per row";
}

// The list of days stays empty here; a test that draws the week adds the days itself.
history::UsageTotals totals(std::int64_t words, double savedMinutes)
{
    history::UsageTotals made;
    made.words = words;
    made.savedMinutes = savedMinutes;
    return made;
}

TEST_F(HomePieces, TheStatsRowShowsItsCellsWithDividersAndTheStreakFromOneDay)
{
    struct Case
    {
        const char* label;
        history::UsageTotals totals;
        std::int64_t streak;
        QStringList values;
    };
    // Saved minutes are rounded to the nearest whole: 2.5 shows as 3 and 2.4999 as 2. The streak's
    // cell is left out at zero and below, so those rows have two values and the row with a streak
    // of 1 has three.
    const std::vector<Case> cases = {
        {"no streak", totals(1200, 2.5), 0, {"1,200", "3"}},
        {"a streak of one", totals(0, 2.4999), 1, {"0", "2", "1"}},
        {"a negative streak counts as none", totals(5, 0), -2, {"5", "0"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        int opened = 0;
        StatsRow row(c.totals, c.streak, [&] { ++opened; });
        EXPECT_EQ(row.values(), c.values);
        // The count equals the number of cells because the last divider stands before the link:
        // three cells have two dividers between them and one after, three in all.
        EXPECT_EQ(row.dividers(), int(c.values.size())) << "between the cells and before the link";
        row.moreLink()->click();
        EXPECT_EQ(opened, 1);
        EXPECT_EQ(row.moreLink()->text(), L(QStringLiteral("ins.open")));
    }
}

// A plain TEST is enough, as reading the switches needs none of the fixture's language or sandbox.
TEST(HomeSwitchesFromEnvironment, OnlyAOneSwitchesEachOn)
{
    struct Case
    {
        const char* label;
        std::optional<QByteArray> newUser;
        std::optional<QByteArray> flat;
        bool newUserOn;
        bool flatOn;
    };
    // The match is exact: the value must be the single character 1. Other words for yes don't
    // count, nor does a 1 with a space before or after it. The two variables are read
    // independently of each other.
    const std::vector<Case> cases = {
        {"neither set", std::nullopt, std::nullopt, false, false},
        {"both one", "1", "1", true, true},
        {"true is not one", "true", "yes", false, false},
        {"only the flat layout", "0", "1", false, true},
        {"one with a space", " 1", "1 ", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // Both guards must be alive when `fromEnvironment` reads the variables, so they are named
        // objects that last to the end of the round; a temporary would be gone before the read.
        ScopedEnvironment newUser("QUILLON_HOME_NEW", c.newUser);
        ScopedEnvironment flat("QUILLON_HOME_FLAT", c.flat);
        const HomeSwitches switches = HomeSwitches::fromEnvironment();
        EXPECT_EQ(switches.newUserPreview, c.newUserOn);
        EXPECT_EQ(switches.flatLayout, c.flatOn);
    }
}

HistoryItem recording(const QString& id, int minutesAgo)
{
    HistoryItem item;
    item.id = id;
    // The system clock may tick more finely than WallTime, and such a conversion is not implicit,
    // hence the explicit cast.
    item.dir = id;
    item.date = std::chrono::time_point_cast<WallTime::duration>(std::chrono::system_clock::now() -
                                                                 std::chrono::minutes(minutesAgo));
    // The id is part of the speech, so no two recordings of a scene have the same text.
    item.speech = QStringLiteral("words spoken ") + id;
    return item;
}

// The entries differ in key and words alone. Their times are fixed and both are dated now, so what
// a test reads from the totals comes down to the words it passed in.
history::UsageEntry dictated(const char* key, std::int64_t words)
{
    history::UsageEntry entry;
    entry.key = QString::fromLatin1(key);
    entry.date = std::chrono::time_point_cast<WallTime::duration>(std::chrono::system_clock::now());
    entry.words = words;
    entry.typingSeconds = 600;
    entry.duration = 60;
    return entry;
}

// Each bar of the week's chart tells its day's words when the pointer rests on it.
TEST_F(HomePieces, EachDayBarTellsItsDaysWords)
{
    history::UsageTotals made = totals(1500, 3);
    const WallTime now = currentClock().wallTime();
    // The days go in from the oldest to today. `i` counts days back, so the 1,200 words of i == 2
    // land at index 4, the fifth bar, and the other six days have none.
    for (int i = 6; i >= 0; --i)
        made.days.push_back({now - std::chrono::hours(24 * i), i == 2 ? 1200 : 0});
    StatsCard card(made, 0, [] {});
    card.resize(272, 420);
    card.show();
    QApplication::processEvents();
    auto* bars = card.findChild<QWidget*>(QStringLiteral("home.weekBars"));
    ASSERT_TRUE(bars);
    // Seven columns share the width left by six gaps of 8. For a chart 258 wide that is (258 - 48)
    // / 7 = 30 a column, and the middle of the fifth is at 4 x 38 + 15 = 167.
    const double column = (bars->width() - 8.0 * 6) / 7;
    // The tooltip event is sent straight to the chart, so there is no wait for the pointer to rest
    // and no real pointer is involved. Where no tip shows, the result is an empty string, which
    // fails the comparison with the expected words.
    const auto tipAt = [bars](QPointF at) {
        const QPoint point = at.toPoint();
        QHelpEvent help(QEvent::ToolTip, point, bars->mapToGlobal(point));
        QApplication::sendEvent(bars, &help);
        return QToolTip::isVisible() ? QToolTip::text() : QString();
    };
    // The fifth day's bar fills the chart; the others are stubs standing on their labels.
    EXPECT_EQ(tipAt({4 * (column + 8) + column / 2, 30}), L("main.stat.dayWords", {"1,200"}));
    // This point is at height 58, just above the labels. The bar of a day without words is so low
    // that a point higher up would not test it, and it must still tell its zero.
    EXPECT_EQ(tipAt({column / 2, 74 - 15 - 1}), L("main.stat.dayWords", {"0"}));
    // The tooltip belongs to the whole application rather than to this card, so it is told to go
    // before another test could read it.
    QToolTip::hideText();
}

// Shown with a fault of the health report: one row per missing permission, the Fn-taken row
// with a button that asks the taker to quit, and on the conflict row the quit button for a known
// application that uses the talk key.
TEST_F(HomePieces, TheHealthCardOffersToQuitWhatTakesTheTalkKey)
{
    const input::Shortcut talkBefore = input::shortcuts().talk();
    input::shortcuts().setCurrent(input::ShortcutKind::talk, input::Shortcut::fnKey());
    // The workspace is in place before a card is built. Its applications carry the display names
    // that the reports use, and different process ids, so the test can tell which one was asked to
    // quit.
    platform::sim::SimWorkspace workspace;
    platform::ScopedWorkspace useWorkspace(workspace);
    workspace.launch({.bundleId = "org.example.keys", .pid = 71, .localizedName = "Keymaster"});
    workspace.launch(
        {.bundleId = "com.electron.wispr-flow", .pid = 72, .localizedName = "Wispr Flow"});
    // Finds the row by its exact message and lists the buttons under the same parent. The two
    // kinds of nothing are kept apart: no value means that no such row exists, an empty list that
    // the row has no buttons. A button's accessible name comes before its text.
    const auto rowButtons = [](const HealthCard& card, const QString& message) {
        QStringList titles;
        for (QWidget* child : card.findChildren<QWidget*>()) {
            auto* text = dynamic_cast<PaletteText*>(child);
            if (!text || text->text() != message)
                continue;
            for (QAbstractButton* button :
                 text->parentWidget()->findChildren<QAbstractButton*>())
                titles.append(button->accessibleName().isEmpty() ? button->text()
                                                                  : button->accessibleName());
            return std::optional(titles);
        }
        return std::optional<QStringList>();
    };

    input::HealthReport fnTaken;
    fnTaken.fnTaker = QStringLiteral("Keymaster");
    {
        HealthCard card(fnTaken, {}, [] {});
        // The comparison is exact, so the message has to be built with the same `Values::isolated`
        // as the row's own; without it the row could go unfound although it is there.
        const auto buttons = rowButtons(card, L("fn.taken", {"Keymaster"}, Values::isolated));
        ASSERT_TRUE(buttons) << "no Fn-taken row";
        EXPECT_EQ(*buttons, QStringList{L("fn.quitApp", {"Keymaster"}, Values::isolated)});
        for (QAbstractButton* button : card.findChildren<QAbstractButton*>())
            if (button->text() == L("fn.quitApp", {"Keymaster"}, Values::isolated))
                button->click();
        // The whole list is compared: one request, to process 71. The name in the report has been
        // matched to the running application, and the other one was left alone.
        EXPECT_EQ(workspace.terminateRequests(), (std::vector<qint64>{71}));
    }

    // Both faults are set at once to show which one wins: the conflict row appears and the
    // Fn-taken row is left out, although `fnTaker` is filled in.
    input::HealthReport conflict;
    conflict.talkConflict = L("shortcut.conflictApp", {"Wispr Flow", "Wispr Flow"});
    conflict.talkConflictApp = QStringLiteral("Wispr Flow");
    conflict.fnTaker = QStringLiteral("Keymaster");
    {
        HealthCard card(conflict, {}, [] {});
        EXPECT_FALSE(rowButtons(card, L("fn.taken", {"Keymaster"}, Values::isolated)))
            << "a conflict of the talk key says it instead";
        // The expected text comes from `shortcutConflicts` and `conflictMessage` rather than from
        // a literal, so this finds the row without fixing its wording.
        const auto buttons = rowButtons(card, conflictMessage(shortcutConflicts(
                                                  conflict, input::shortcuts())));
        ASSERT_TRUE(buttons) << "no conflict row";
        // The list has to be known to hold something before `front` is read below.
        ASSERT_FALSE(buttons->isEmpty());
        EXPECT_EQ(buttons->front(), L("fn.quitApp", {"Wispr Flow"}, Values::isolated));
    }
    input::shortcuts().setCurrent(input::ShortcutKind::talk, talkBefore);
}

// The close button of the conflict row dismisses that row alone, fading it out over 0.15 s on the
// ease-out curve: the other rows stay, and a card with no other row goes with it.
// The glyph's own colour: the most opaque pixel of the button drawn on nothing, four times over.
QColor glyphInk(QWidget& button)
{
    // Thin strokes drawn at their plain size may cover no pixel fully, and their colour would be
    // mixed with transparency. At four times the size some pixel is more likely to lie wholly
    // inside a stroke; the device pixel ratio keeps the button's layout unchanged.
    QImage image(button.size() * 4, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(4);
    image.fill(Qt::transparent);
    // `DrawChildren` alone leaves out the window background, so what lands on the transparent
    // image was painted by the button or its children.
    button.render(&image, {}, {}, QWidget::DrawChildren);
    // The search starts from alpha 0 and replaces on strictly greater, so among equally opaque
    // pixels the first one stays, and a button that draws nothing gives a transparent colour.
    QColor ink(0, 0, 0, 0);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (const QColor pixel = image.pixelColor(x, y); pixel.alpha() > ink.alpha())
                ink = pixel;
    return ink;
}

// Each card's close button is a bare glyph in its own square: no box under the pointer, the
// checklist's inked while hovered, the conflict row's faint throughout.
TEST_F(HomePieces, EachCardsCloseGlyphHasItsOwnSquareAndInk)
{
    input::HealthReport report;
    report.ax = true;
    report.talkConflict = QStringLiteral("another application");
    HealthCard health(report, {}, [] {});
    StartList list(startSteps(false, {}, false, StepMemory::transient, {}), 0,
                   StartList::Before::absent);
    // The table holds references to the two cards, so they are declared before it and outlive the
    // loop. The ink under the pointer is kept as a `DynamicColor` and turned into a colour on the
    // button itself.
    const struct
    {
        const char* card;
        QWidget& holder;
        int side;
        DynamicColor hovered;
    } cases[] = {{"the checklist", list, 22, palette::kInk},
                 {"the conflict row", health, 18, palette::kInkTertiary}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.card);
        auto* close = quillon::testing::ownChild<GlyphButton>(c.holder);
        ASSERT_TRUE(close);
        EXPECT_EQ(close->size(), QSize(c.side, c.side));
        EXPECT_EQ(close->toolTip(), L("main.banner.close"));
        const QColor rest = palette::kInkTertiary.in(*close);
        EXPECT_TRUE(quillon::testing::nearColour(glyphInk(*close), rest)) << glyphInk(*close).name().toStdString();
        // The enter event is delivered directly, so the hover doesn't depend on where the real
        // pointer is. The next `glyphInk` renders the button in its new state at once, without
        // waiting for a paint event.
        QEnterEvent enter(QPointF(4, 4), QPointF(4, 4), QPointF(4, 4));
        QApplication::sendEvent(close, &enter);
        const QColor over = c.hovered.in(*close);
        EXPECT_TRUE(quillon::testing::nearColour(glyphInk(*close), over)) << glyphInk(*close).name().toStdString();
        QImage corner(close->size(), QImage::Format_ARGB32_Premultiplied);
        corner.fill(Qt::transparent);
        close->render(&corner, {}, {}, QWidget::DrawChildren);
        // The pixel at (1, 1) lies outside the glyph, so any alpha there would come from a
        // background filled in by the hover.
        EXPECT_EQ(corner.pixelColor(1, 1).alpha(), 0) << "no box under the pointer";
    }
}

// The tall statistics card: its figures, a line across, the week, a line across, and the link to
// the insights in a band 44 high at the leading edge.
TEST_F(HomePieces, TheStatsCardRulesOffTheWeekAndEndsWithTheLinkToTheInsights)
{
    int opened = 0;
    // This local variable hides the helper function of the same name for the rest of the test.
    history::UsageTotals totals;
    totals.words = 1200;
    StatsCard card(totals, 2, [&opened] { ++opened; });
    card.resize(HomePage::kSideWidth, card.sizeHint().height());
    card.show();
    QApplication::processEvents();
    MoreLink* more = card.moreLink();
    ASSERT_TRUE(more);
    // The link's parent is the band, so its height is what is measured here, not the link's own.
    EXPECT_EQ(more->parentWidget()->height(), 44);
    EXPECT_EQ(more->mapTo(&card, QPoint()).x(), 20) << "at the leading edge, 20 in";
    more->click();
    EXPECT_EQ(opened, 1);
    QImage drawn(card.size(), QImage::Format_ARGB32_Premultiplied);
    drawn.fill(Qt::transparent);
    card.render(&drawn, {}, {}, QWidget::DrawChildren);
    const QColor line = palette::kLine.in(card);
    // A pixel row counts as a rule when it has the line's colour, within a tolerance of 4, from 20
    // in on the left to 20 in on the right. The top and bottom three rows are skipped, so a border
    // along the card's edge is not counted. A rule two pixels thick would count twice.
    int rules = 0;
    for (int y = 3; y < drawn.height() - 3; ++y) {
        bool across = true;
        for (int x = 20; x < drawn.width() - 20 && across; ++x)
            across = quillon::testing::nearColour(drawn.pixelColor(x, y), line, 4);
        rules += across ? 1 : 0;
    }
    EXPECT_EQ(rules, 2) << "a line above the week and one below it";
}

// The conflict row's actions are plain buttons, their titles alone in 13-point semibold ink on the
// row's band, 14 apart.
TEST_F(HomePieces, TheConflictRowsActionsArePlainTitles14Apart)
{
    // The report gives a message but no application name, so the row has no quit button and holds
    // just the two that are counted below.
    input::HealthReport report;
    report.talkConflict = QStringLiteral("another application");
    HealthCard card(report, {}, [] {});
    card.resize(700, card.sizeHint().height());
    card.show();
    QApplication::processEvents();
    QWidget* row = card.conflictRow();
    ASSERT_TRUE(row);
    // The buttons come in the order of the widget tree, which is what makes the front one the view
    // button and the back one the close button.
    std::vector<QAbstractButton*> buttons;
    for (QAbstractButton* button : row->findChildren<QAbstractButton*>())
        buttons.push_back(button);
    ASSERT_EQ(buttons.size(), 2u) << "view and close";
    auto* view = dynamic_cast<PlainTextButton*>(buttons.front());
    ASSERT_TRUE(view) << "a plain button";
    EXPECT_EQ(view->font(), systemFont(13, QFont::DemiBold));
    EXPECT_EQ(view->textColour(), palette::kInk.in(*view));
    QAbstractButton* close = buttons.back();
    // The gap runs from the right edge of the first button to the left edge of the second, both in
    // the row's coordinates: a view button at 500 and 60 wide puts the close button at 574.
    EXPECT_EQ(close->mapTo(row, QPoint()).x() - (view->mapTo(row, QPoint()).x() + view->width()),
              14);
    // No box of its own: the band shows at the button's corner.
    const QImage drawn = row->grab().toImage();
    // One point is just inside the button's corner, the other three above its top edge, on the
    // band. `grab` includes the backgrounds, so equal colours mean that the button fills nothing
    // of its own.
    const QPoint corner = view->mapTo(row, QPoint(1, 1));
    const QPoint beside = view->mapTo(row, QPoint(1, -3));
    EXPECT_EQ(drawn.pixelColor(corner), drawn.pixelColor(beside));
}

TEST_F(HomePieces, ClosingTheConflictRowFadesOnlyThatRowOut)
{
    const input::Shortcut talkBefore = input::shortcuts().talk();
    input::HealthReport report;
    report.talkConflict = L("shortcut.conflictApp", {"Wispr Flow", "Wispr Flow"});
    // The conflicts are worked out as a list because the dismissal is stored under a key made from
    // them, which is compared after the click.
    const std::vector<ShortcutConflict> conflicts =
        shortcutConflicts(report, input::shortcuts());
    ASSERT_EQ(conflicts.size(), 1u);
    const auto closeOf = [](const QWidget& row) -> QAbstractButton* {
        for (QAbstractButton* button : row.findChildren<QAbstractButton*>())
            if (button->accessibleName() == L("main.banner.close"))
                return button;
        return nullptr;
    };
    const struct
    {
        const char* label;
        bool accessibilityOff;
    } cases[] = {{"beside the accessibility row", true}, {"the card's only row", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // A dismissal is stored in the settings and would outlast the round. Left there by the
        // first case, it would keep the same conflict's row out of the second card.
        platform::settings()->remove(kDismissedKeyNoticeKey);
        report.ax = !c.accessibilityOff;
        // The clock is in place before the click starts the fade, so the animation moves by the
        // steps taken below and not by real time.
        quillon::testing::VirtualAnimationClock clock;
        QWidget window;
        auto* column = new QVBoxLayout(&window);
        auto* card = new HealthCard(report, {}, [] {});
        column->addWidget(card);
        column->addStretch();
        window.resize(700, 300);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        QWidget* row = card->conflictRow();
        ASSERT_TRUE(row);
        QWidget* axRow = nullptr;
        for (PaletteText* text : found<PaletteText>(*card))
            if (text->text() == L("main.health.ax"))
                axRow = text->parentWidget();
        ASSERT_EQ(axRow != nullptr, c.accessibilityOff);
        QAbstractButton* close = closeOf(*row);
        ASSERT_TRUE(close);

        close->click();
        // The dismissal is stored by the click itself, before the fade has advanced at all.
        EXPECT_EQ(platform::settings()->string(kDismissedKeyNoticeKey), conflictKey(conflicts));
        // What fades depends on the rest of the card: the row alone when the accessibility row
        // remains, the whole card when nothing else would be left in it.
        QWidget* goes = c.accessibilityOff ? row : static_cast<QWidget*>(card);
        const Reveal* fade = nullptr;
        // Only direct children are looked at, so an effect that belongs to a widget deeper inside
        // is not taken for the one that fades this widget.
        for (QObject* child : goes->children())
            if (auto* reveal = dynamic_cast<Reveal*>(child))
                fade = reveal;
        ASSERT_TRUE(fade) << "the row fades, whatever else moves";
        // `amount` is the share still showing. Half of 150 ms on the curve gives 1 - (1 - 0.5) x
        // (1 - 0.5) = 0.75 of the way gone, so 0.25 is left.
        clock.step(std::chrono::milliseconds(75));
        // Half the time on the ease-out curve: three quarters of the way out.
        EXPECT_NEAR(fade->amount(), 0.25, 0.02);
        EXPECT_TRUE(row->isVisible()) << "mid-fade the row still shows";
        EXPECT_TRUE(card->isVisible());
        // This brings the total to 175 ms, past the end of the fade, and the events then processed
        // let the hiding take effect.
        clock.step(std::chrono::milliseconds(100));
        QApplication::processEvents();
        EXPECT_FALSE(row->isVisible());
        EXPECT_EQ(card->isVisible(), c.accessibilityOff) << "the card stays for its other rows";
        if (axRow) {
            EXPECT_TRUE(axRow->isVisible()) << "the accessibility row is not dismissed";
        }
    }
    input::shortcuts().setCurrent(input::ShortcutKind::talk, talkBefore);
}

// A home page over a user's stored history: forty recordings and two dictations.
class HomePageScene : public HomePieces
{
protected:
    HomePageScene()
    {
        // The two dictations add up to 1,200 words, the figure the tests look for in the
        // statistics. The log is written before the history is built and loaded.
        EXPECT_TRUE(history::writeUsageLog(history::usageLogPath(),
                                           {dictated("a@1", 800), dictated("b@1", 400)}));
        history::History::Dependencies dependencies;
        // The scan is replaced by a fixed list, so no recordings are needed on disk. The ids run
        // from r0 to r39 and the items lie 90 minutes apart; the last is 39 x 90 = 3510 minutes
        // old, so the list spans more than two days.
        dependencies.scanSessions = [](const QString&) {
            std::vector<HistoryItem> items;
            for (int i = 0; i < 40; ++i)
                items.push_back(recording(QStringLiteral("r%1").arg(i), i * 90));
            return items;
        };
        m_history = std::make_unique<history::History>(dependencies);
        // The history is put in place before it is loaded and before a page is built, so a page
        // that asks for the shared one finds this one.
        m_historyInPlace.emplace(*m_history);
        m_history->reload();
    }

    // The page shown in a window of the given size, after its posted work.
    std::unique_ptr<QWidget> showPage(QSize size, HomePage*& page)
    {
        // The window owns the page, so the pointer handed back through `page` is good only while
        // the caller keeps the returned window.
        auto window = std::make_unique<QWidget>();
        auto* layout = new QVBoxLayout(window.get());
        // Without margins the page is exactly as wide as the window, which the tests at 940 and
        // 941 points depend on.
        layout->setContentsMargins(0, 0, 0, 0);
        page = new HomePage(m_nav, window.get());
        layout->addWidget(page);
        window->resize(size);
        window->show();
        // Work handled in one pass may post more, so a single pass might return before the page
        // has settled.
        for (int i = 0; i < 3; ++i)
            QApplication::processEvents();
        return window;
    }

    // The order of these fields matters: each override is declared after the object it refers to,
    // so it is undone first when the fields are destroyed in reverse.
    Prefs m_prefs;
    ScopedOverride<Prefs> m_usePrefs{m_prefs};
    MainNav m_nav;
    std::unique_ptr<history::History> m_history;
    std::optional<ScopedOverride<history::History>> m_historyInPlace;
};

TEST_F(HomePageScene, UpTo940PointsThePageIsOneColumnWithTheStatsRow)
{
    struct Case
    {
        int width;
        bool wide;
    };
    // 940 and 941 lie on the two sides of the bound, which still belongs to the narrow layout. The
    // two forms of the statistics exclude each other: a page has the row or the card.
    for (const Case& c : {Case{940, false}, Case{941, true}, Case{700, false}}) {
        SCOPED_TRACE(c.width);
        HomePage* page = nullptr;
        auto window = showPage({c.width, 700}, page);
        EXPECT_EQ(page->wide(), c.wide);
        EXPECT_EQ(found<StatsRow>(*page).size(), c.wide ? 0u : 1u);
        EXPECT_EQ(found<StatsCard>(*page).size(), c.wide ? 1u : 0u);
    }
}

TEST_F(HomePageScene, TheNewUserPreviewShowsNothingStoredAndRemembersNoStep)
{
    HomeSwitches preview{.newUserPreview = true};
    // The switches are overridden before the page is built. The scene's history is still full, so
    // the zeros and the empty list below come from the preview and not from a lack of data.
    ScopedOverride<HomeSwitches> inPlace(preview);
    HomePage* page = nullptr;
    auto window = showPage({900, 700}, page);
    const std::vector<StatsRow*> rows = found<StatsRow>(*page);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows.front()->values(), (QStringList{"0", "0"})) << "zeros and no streak";
    EXPECT_TRUE(page->historyColumn()->rows().empty()) << "no recording is listed";
    EXPECT_FALSE(settings().object(kStartDoneKey).isValid()) << "no step is remembered";
}

TEST_F(HomePageScene, WithoutThePreviewThePageShowsTheStoredHistory)
{
    // The counterpart of the preview test: the same scene at the same width, so the switch is the
    // one difference. The 1,200 is the sum of the dictations of 800 and 400 words.
    HomePage* page = nullptr;
    auto window = showPage({900, 700}, page);
    const std::vector<StatsRow*> rows = found<StatsRow>(*page);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows.front()->values().front(), QStringLiteral("1,200"));
    EXPECT_FALSE(page->historyColumn()->rows().empty());
}

TEST_F(HomePageScene, TheFlatLayoutCutsALongPageAtTheWindowsBottomInsteadOfScrolling)
{
    for (const bool flat : {false, true}) {
        SCOPED_TRACE(flat ? "flat" : "scrolling");
        HomeSwitches switches{.flatLayout = flat};
        ScopedOverride<HomeSwitches> inPlace(switches);
        HomePage* page = nullptr;
        auto window = showPage({900, 600}, page);
        EXPECT_EQ(page->scrollArea() != nullptr, !flat);
        // Comparing the two truth values checks both layouts in one line: the flat one has no
        // scroll area anywhere in the page, the other has at least one.
        EXPECT_TRUE(page->findChildren<QScrollArea*>().isEmpty() == flat);
        if (!flat)
            continue;
        // The column's holder is taller than the page and starts at its top. Qt clips a child to
        // its parent, so what reaches below the page's edge is simply not seen.
        QWidget* held = page->column()->parentWidget();
        EXPECT_EQ(held->mapTo(page, QPoint(0, 0)), QPoint(0, 0)) << "from the page's top";
        EXPECT_GT(held->height(), page->height()) << "the column keeps its full height";
    }
}

TEST_F(HomePageScene, TheNarrowPageLeavesTwelveAndTwelveBetweenTheChecklistAndTheHistory)
{
    HomePage* page = nullptr;
    auto window = showPage({900, 700}, page);
    ASSERT_FALSE(page->wide());
    const std::vector<StartList*> lists = found<StartList>(*page);
    ASSERT_EQ(lists.size(), 1u);
    ASSERT_TRUE(lists.front()->isVisible());
    const StartList& list = *lists.front();
    // The checklist's widget is taller than its card by `below`, so that part is taken off to get
    // the edge that the user sees. `mapTo` brings both positions into the page's coordinates,
    // whatever widgets lie between.
    const int listBottom = list.mapTo(page, QPoint(0, list.height() - list.below())).y();
    const int historyTop = page->historyColumn()->mapTo(page, QPoint(0, 0)).y();
    EXPECT_EQ(historyTop - listBottom, 12 + 12);
}

// The page that showed the checklist fades it out once its last step is done, and builds none
// after that.
TEST_F(HomePageScene, TheChecklistWhoseLastStepIsDoneLeavesTheShownPageWithItsFade)
{
    HomePage* page = nullptr;
    auto window = showPage({900, 700}, page);
    ASSERT_EQ(found<StartList>(*page).size(), 1u);
    ASSERT_FALSE(found<StartList>(*page).front()->empty());
    // The steps are written straight into the settings; it is the reload in `rebuilt` that makes
    // the page build again and read them.
    settings().setStringArray(kStartDoneKey, {"paste", "point", "talk", "word"});
    // A rebuild gives the page a new column, so a changed pointer is the sign that it has
    // happened. The result of a reload arrives later, hence the wait. The old pointer is compared
    // and not followed, as its widget may be gone by then.
    const auto rebuilt = [&] {
        const QWidget* before = page->column();
        m_history->reload();
        return quillon::testing::waitUntil([&] { return page->column() != before; });
    };
    ASSERT_TRUE(rebuilt());
    std::vector<StartList*> lists = found<StartList>(*page);
    ASSERT_EQ(lists.size(), 1u);
    EXPECT_TRUE(lists.front()->leaving()) << "the card the user saw goes with its fade";
    ASSERT_TRUE(rebuilt());
    // The checklist's widget is still found in the page after it has gone; what tells that it
    // shows nothing is `empty`, not a missing widget.
    lists = found<StartList>(*page);
    ASSERT_EQ(lists.size(), 1u);
    EXPECT_TRUE(lists.front()->empty()) << "once gone, it stays gone";
}

// The point-while-you-talk card fades in as the page first shows it: half its time on the
// ease-out curve brings it three quarters of the way. The page's rebuilds keep the card, so one
// amid the fade lets it go on and one after it leaves it in place.
TEST_F(HomePageScene, ThePointCardFadesInOnceAsThePageFirstShowsIt)
{
    // Created before the page, so that the fade begun by the first showing already runs on this
    // clock.
    quillon::testing::VirtualAnimationClock clock;
    HomePage* page = nullptr;
    auto window = showPage({900, 700}, page);
    // Anything but exactly one card gives null, so a second card left behind by a rebuild fails
    // the test just as a missing one does.
    const auto card = [&page]() -> PointHero* {
        const std::vector<PointHero*> cards = found<PointHero>(*page);
        return cards.size() == 1 ? cards.front() : nullptr;
    };
    PointHero* shown = card();
    ASSERT_TRUE(shown);
    const Reveal* fade = quillon::testing::ownChild<Reveal>(*shown);
    ASSERT_TRUE(fade);
    const auto rebuilt = [&] {
        const QWidget* before = page->column();
        m_history->reload();
        return quillon::testing::waitUntil([&] { return page->column() != before; });
    };
    // Half the time gives 1 - 0.5 x 0.5 = 0.75. The clock then stands still during the rebuild, so
    // the same 0.75 afterwards shows that the fade was neither restarted nor finished by it.
    clock.step(PointHero::kFade / 2);
    EXPECT_NEAR(fade->amount(), 0.75, 0.02);
    ASSERT_TRUE(rebuilt());
    ASSERT_EQ(card(), shown) << "a rebuild keeps the card";
    EXPECT_TRUE(shown->isVisible());
    EXPECT_NEAR(fade->amount(), 0.75, 0.02) << "nor does it start the fade again";
    clock.step(PointHero::kFade / 2);
    EXPECT_DOUBLE_EQ(fade->amount(), 1);

    // Wide, the page builds itself anew; the card stays in place.
    window->resize(1100, 700);
    QApplication::processEvents();
    ASSERT_TRUE(page->wide());
    ASSERT_EQ(card(), shown);
    EXPECT_TRUE(shown->isVisible());
    // One more small step gives a fade started again by the change of layout the chance to show
    // itself as an amount below 1.
    clock.step(std::chrono::milliseconds(1));
    EXPECT_DOUBLE_EQ(fade->amount(), 1);
}

// Where the desktop asks for reduced motion, the card is in place as soon as the page shows.
TEST_F(HomePageScene, WithReducedMotionThePointCardIsInPlaceAtOnce)
{
    // The setting has to be in place before the page is shown, since that is when the fade would
    // start. No clock is stepped here: the amount must be 1 straight away.
    quillon::testing::ReducedMotion still;
    HomePage* page = nullptr;
    auto window = showPage({900, 700}, page);
    const std::vector<PointHero*> cards = found<PointHero>(*page);
    ASSERT_EQ(cards.size(), 1u);
    const Reveal* fade = quillon::testing::ownChild<Reveal>(*cards.front());
    ASSERT_TRUE(fade);
    EXPECT_TRUE(cards.front()->isVisible());
    EXPECT_DOUBLE_EQ(fade->amount(), 1);
}

// The card kept across rebuilds reads its tip's rule anew at each: the Fn key turned off, the
// tip names the toggle shortcut.
TEST_F(HomePageScene, TheKeptPointCardsTipFollowsTheFnSetting)
{
    quillon::testing::ReducedMotion still;
    platform::sim::SimAccessibility trusted;
    platform::ScopedAccessibility useIt(trusted);
    HomePage* page = nullptr;
    auto window = showPage({900, 700}, page);
    std::vector<PointHero*> cards = found<PointHero>(*page);
    ASSERT_EQ(cards.size(), 1u);
    EXPECT_EQ(cards.front()->tip(), L(QStringLiteral("main.home.tipFn")));
    const QWidget* before = page->column();
    settings().setBool(QStringLiteral("fnHotkey"), false);
    // The column has changed by the next line, with no event loop run in between, so no wait is
    // needed here as there is after a reload of the history.
    m_prefs.notifyChanged();
    ASSERT_NE(page->column(), before) << "the page built anew";
    cards = found<PointHero>(*page);
    ASSERT_EQ(cards.size(), 1u);
    EXPECT_EQ(cards.front()->tip(), L(QStringLiteral("main.home.tipKey")));
}

// A card closed on the page fades out in place, and the page's next builds leave it out.
TEST_F(HomePageScene, AClosedPointCardFadesOutAndLaterBuildsLeaveItOut)
{
    quillon::testing::VirtualAnimationClock clock;
    HomePage* page = nullptr;
    auto window = showPage({900, 700}, page);
    std::vector<PointHero*> cards = found<PointHero>(*page);
    ASSERT_EQ(cards.size(), 1u);
    PointHero* card = cards.front();
    // The fade-in is run to its end first, so the closing starts from a card fully shown and its
    // halfway amount is 0.25.
    clock.step(PointHero::kFade);
    card->closeButton()->click();
    QApplication::processEvents();
    const Reveal* fade = quillon::testing::ownChild<Reveal>(*card);
    ASSERT_TRUE(fade);
    clock.step(PointHero::kFade / 2);
    EXPECT_NEAR(fade->amount(), 0.25, 0.02);
    // A full fade on top of the half already run goes well past the end, so the card must be
    // hidden and not merely faint.
    clock.step(PointHero::kFade);
    QApplication::processEvents();
    EXPECT_FALSE(card->isVisible());
    // A hidden card could still be carried over by a rebuild, so the page is built once more to
    // show that it no longer contains one.
    const QWidget* before = page->column();
    m_history->reload();
    ASSERT_TRUE(quillon::testing::waitUntil([&] { return page->column() != before; }));
    EXPECT_TRUE(found<PointHero>(*page).empty());
}

// A closed checklist leaves no room of its own: only the statistics row's and the history's.
TEST_F(HomePageScene, TheNarrowPageWithoutTheChecklistLeavesNoRoomForIt)
{
    // The checklist is marked closed before the page is built, so it is left out from the start
    // and no fade is involved in the distances.
    settings().setBool(StartList::kClosedKey, true);
    HomePage* page = nullptr;
    auto window = showPage({900, 700}, page);
    ASSERT_FALSE(page->wide());
    const std::vector<StatsRow*> rows = found<StatsRow>(*page);
    ASSERT_EQ(rows.size(), 1u);
    const int rowBottom = rows.front()->mapTo(page, QPoint(0, rows.front()->height())).y();
    const int historyTop = page->historyColumn()->mapTo(page, QPoint(0, 0)).y();
    // The row is measured to its full height, and 16 + 12 = 28 is all that lies between it and the
    // history: a gap kept for the absent checklist would add to that.
    EXPECT_EQ(historyTop - rowBottom, 16 + 12);
}

// While the page shows, the health card follows the monitor: a microphone gone silent brings its
// row, and the row goes once the microphone is back.
TEST_F(HomePageScene, TheHealthCardFollowsTheMonitorWhileThePageShows)
{
    // The monitor reads a simulated desktop: its keys and its applications.
    NotificationCenter center;
    platform::sim::SimInputEvents desktop;
    input::Shortcuts shortcuts{center, desktop};
    platform::sim::SimWorkspace workspace;
    // The monitor is built from the objects above through references, so they are declared first
    // and outlive this override. It takes precedence over the fixture's own until the test ends.
    ScopedBuiltOnUse<input::HealthMonitor> monitorInPlace(
        [&] { return std::make_shared<input::HealthMonitor>(shortcuts, workspace); });
    bool microphone = true;
    input::HealthMonitor& monitor = input::healthMonitor();
    // The source reads the variable through a reference, so changing `microphone` later changes
    // what the next check sees. It is set before the page is shown.
    monitor.sources.microphoneReady = [&microphone] { return microphone; };
    HomePage* page = nullptr;
    auto window = showPage({1200, 800}, page);
    // The row counts only when both its text and the card around it are visible. Several cards may
    // carry the name, and a hidden one is passed over rather than ending the search.
    const auto microphoneRow = [&page] {
        for (QWidget* card : page->findChildren<QWidget*>(QStringLiteral("home.health"))) {
            if (!card->isVisible())
                continue;
            for (QWidget* child : card->findChildren<QWidget*>())
                if (auto* text = dynamic_cast<PaletteText*>(child);
                    text && text->text() == L("main.health.mic") && text->isVisible())
                    return true;
        }
        return false;
    };
    monitor.refresh(false);
    // Without this wait the absence of the row would prove nothing, since it would hold just as
    // well before a check had begun.
    ASSERT_TRUE(quillon::testing::waitUntil([&] { return monitor.checksStarted() > 0; }));
    QApplication::processEvents();
    EXPECT_FALSE(microphoneRow());

    microphone = false;
    monitor.refresh(false);
    // The row appears some time after the refresh, so the condition is polled while events run;
    // the same goes for its leaving below.
    EXPECT_TRUE(quillon::testing::waitUntil(microphoneRow)) << "no microphone row while the page shows";

    microphone = true;
    monitor.refresh(false);
    EXPECT_TRUE(quillon::testing::waitUntil([&] { return !microphoneRow(); })) << "the mended row stays";
}

} // namespace
