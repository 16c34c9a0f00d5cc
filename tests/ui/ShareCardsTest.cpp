// The share cards and their panel: the numbers and texts worked out from the statistics, the
// drawing parts' geometry, each kind rendered to a 1080 × 1080 PNG in its colours (the bars
// growing from the right in Arabic), the carousel's bounds, saving, the compose pages and the
// export of every offered card.

#include "core/Calendar.h"
#include "core/Files.h"
#include "core/IsoDate.h"
#include "core/VirtualTime.h"
#include "platform/MemoryDefaults.h"
#include "services/L.h"
#include "tests/services/ServicesTestSupport.h"
#include "tests/support/VirtualAnimationClock.h"
#include "tests/ui/looks/PaintRecorder.h"
#include "tests/ui/ReducedMotion.h"
#include "ui/components/Buttons.h"
#include "ui/insights/InsightRules.h"
#include "ui/insights/ShareActions.h"
#include "ui/insights/ShareCard.h"
#include "ui/insights/ShareCardParts.h"
#include "ui/insights/ShareHint.h"
#include "ui/insights/SharePanel.h"
#include "ui/insights/SharePreview.h"
#include "ui/looks/Fonts.h"
#include "ui/looks/Palette.h"
#include "ui/looks/Reveal.h"

#include <QAbstractButton>
#include <QDir>
#include <QFile>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <map>

using namespace quillon;
using namespace quillon::ui;
using history::InsightStats;
using history::ShareCardKind;

namespace {

// For literals known to parse: the result is dereferenced unchecked, so a malformed text is
// undefined behaviour and not a failed test.
WallTime at(const char* iso)
{
    return *parseIsoDate(QString::fromLatin1(iso));
}

// Statistics that offer every kind.
InsightStats fullStats()
{
    // The numbers belong together, and the tests count on it: 6000 s of typing against 1200 s of
    // talk is the "5×" of the texts, their difference is the 4800 s saved, and the second app's 1
    // against 4 makes its bar a quarter of the first. Change one and the others have to follow.
    InsightStats s;
    s.words = 5240;
    s.recordings = 40;
    s.shots = 6;
    s.points = 14;
    s.talkWords = 5000;
    s.talkSeconds = 1200;
    s.typingSeconds = 6000;
    s.savedSeconds = 4800;
    s.apps = {{"Firefox", std::nullopt, 4}, {"Terminal", std::nullopt, 1}};
    s.pasted = 5;
    s.copied = 2;
    // The two days up to the fixture's today, which agrees with the streak of 2. The range is left
    // at its default, which the texts call "this week".
    s.perDay = {{at("2026-12-19T00:00:00Z"), 300}, {at("2026-12-20T00:00:00Z"), 100}};
    s.streak = 2;
    s.longest = 2;
    s.allWords = 5240;
    s.activeDays = 2;
    return s;
}

// Fixes the time, the calendar, the settings and the language, so that dates, file names and texts
// come out the same on every machine. Each test gets a fresh set, and one that needs another
// language switches to it itself.
class ShareCards : public ::testing::Test
{
protected:
    // Sunday 20 December 2026, noon in UTC.
    VirtualTime m_time{at("2026-12-20T12:00:00Z")};
    ScopedCalendar m_calendar{"UTC", 1};
    platform::ScopedSettings m_settings{std::make_shared<platform::MemoryDefaults>()};
    LocalisationHooks m_localisation;

    void SetUp() override { m_localisation.preferredLanguages = QStringList{"en"}; }
};

// The colour most of the card's border shows: its background wherever the trail is not.
QRgb borderColour(const QImage& image)
{
    // Takes a vote among pixels one step inside the four edges, every third one, so the trail is
    // outvoted where it crosses the border. The same counter runs along both axes, so the image
    // has to be square, and wider than two pixels or there is nothing to count. Alpha is forced to
    // opaque to compare with QColor::rgb().
    std::map<QRgb, int> counts;
    for (int i = 1; i < image.width() - 1; i += 3) {
        for (const QPoint p : {QPoint(i, 1), QPoint(i, image.height() - 2), QPoint(1, i),
                               QPoint(image.width() - 2, i)})
            ++counts[image.pixel(p) | 0xFF000000];
    }
    return std::max_element(counts.begin(), counts.end(),
                            [](const auto& a, const auto& b) { return a.second < b.second; })
        ->first;
}

int pixelsOf(const QImage& image, QRgb colour)
{
    // Looks at every second pixel in both directions, so the result is about a quarter of the true
    // area: a 1080 × 1080 card gives at most 291,600.
    int count = 0;
    for (int y = 0; y < image.height(); y += 2)
        for (int x = 0; x < image.width(); x += 2)
            count += (image.pixel(x, y) | 0xFF000000) == colour;
    return count;
}

// The mean x of the pixels close to a grey level, inside a band of rows.
double meanXOfGrey(const QImage& image, int grey, int top, int bottom)
{
    // Leaves out 100 columns on either side; the row `bottom` is not included.
    double sum = 0;
    int count = 0;
    for (int y = top; y < bottom; ++y) {
        for (int x = 100; x < image.width() - 100; ++x) {
            const QRgb p = image.pixel(x, y);
            // Equal channels keep coloured pixels out, and the tolerance of 3 levels takes in
            // small rounding differences of the drawing.
            if (qRed(p) == qGreen(p) && qGreen(p) == qBlue(p) && std::abs(qRed(p) - grey) <= 3) {
                sum += x;
                ++count;
            }
        }
    }
    // -1 cannot be a mean position, so a caller can tell "no such grey" from a bar at the left.
    return count == 0 ? -1 : sum / count;
}

} // namespace

// Three conditions must hold together: at least 20 s of talk, some dictated words, and typing time
// at least 1.05 times the talk time. 21 / 20 is exactly 1.05 and counts, 20.98 / 20 is 1.049 and
// does not. The share text must agree with the rule in each case, or the text would claim a speed
// that the card does not show.
TEST_F(ShareCards, TheSpeedPillAndTheShareTextFollowTheSameThresholds)
{
    const struct
    {
        const char* name;
        double talkSeconds;
        std::int64_t talkWords;
        double typingSeconds;
        bool faster;
    } cases[] = {
        {"19 seconds of talk are not enough", 19, 50, 60, false},
        {"20 seconds are", 20, 50, 60, true},
        {"19.9 seconds, however fast", 19.9, 500, 6000, false},
        {"a ratio of exactly 1.05", 20, 50, 21, true},
        {"a ratio of 1.049", 20, 50, 20.98, false},
        {"no typing time", 20, 50, 0, false},
        {"no words", 30, 0, 60, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        InsightStats s;
        s.words = 50;
        s.talkSeconds = c.talkSeconds;
        s.talkWords = c.talkWords;
        s.typingSeconds = c.typingSeconds;
        EXPECT_EQ(insights::fasterThanTyping(s), c.faster);
        EXPECT_EQ(shareText(ShareCardKind::words, s).contains("faster than typing"), c.faster)
            << shareText(ShareCardKind::words, s).toStdString();
    }
}

TEST_F(ShareCards, TheShareTextsByKindRangeAndStreak)
{
    InsightStats s = fullStats();
    EXPECT_EQ(shareText(ShareCardKind::speed, s),
              "I dictated 5,240 words this week with Quillon, 5× faster than typing.");
    s.range = history::InsightRange::all;
    EXPECT_EQ(shareText(ShareCardKind::apps, s),
              "I have dictated 5,240 words with Quillon, 5× faster than typing.");
    EXPECT_EQ(shareText(ShareCardKind::pointing, s),
              "I have pointed at my screen 14 times while talking to Quillon.");
    EXPECT_EQ(shareText(ShareCardKind::streak, s), "2 days in a row of dictating with Quillon.");
    // A streak of 1 is not worth naming, so the text changes to the number of active days. With 10
    // December added, perDay has three entries while activeDays still says 2, so the expected 3
    // shows that the days are counted from perDay.
    s.streak = 1;
    s.perDay[at("2026-12-10T00:00:00Z")] = 5;
    EXPECT_EQ(shareText(ShareCardKind::streak, s), "3 days of dictating with Quillon.");
    EXPECT_EQ(shareMessage(ShareCardKind::streak, s),
              "3 days of dictating with Quillon.\n\nTry it: https://quillon.app\n\n#Quillon");
}

// Letters stay readable whatever their script, so "é" and the Chinese characters pass unchanged.
// "×" is a sign and not a letter, so its two UTF-8 bytes become %C3%97. The characters that would
// end or split a query, such as & and #, have to be encoded or the message would be cut short.
TEST_F(ShareCards, TheComposeEncodingKeepsLettersOfEveryScriptAndEncodesTheRest)
{
    const struct
    {
        const char* message;
        const char* encoded;
    } cases[] = {
        {"我说了 5 字", "我说了%205%20字"},
        {"a\nb", "a%0Ab"},
        {"#Quillon", "%23Quillon"},
        {"a&b/c:d", "a%26b%2Fc%3Ad"},
        {"-._~", "-._~"},
        {"café", "café"},
        {"5×", "5%C3%97"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        EXPECT_EQ(percentEncoded(QString::fromUtf8(c.message)), QString::fromUtf8(c.encoded));
    }
    // The message goes last in the address, as the value of the text parameter, with its space as
    // %20 and not as a plus sign.
    EXPECT_EQ(composeText(ShareService::x, "a b"), "https://x.com/intent/post?text=a%20b");
    EXPECT_EQ(composeText(ShareService::linkedIn, "a b"),
              "https://www.linkedin.com/feed/?shareActive=true&text=a%20b");
}

TEST_F(ShareCards, TheFileNameIsTheLocalDate)
{
    EXPECT_EQ(shareFileName(at("2026-12-20T12:00:00Z")), "Quillon 2026-12-20.png");
}

// The page figures fit 500 words to a page. 749 words are 1.498 pages: the text rounds to "1.5"
// while the stack rounds to 1, and 750 words tip the stack to 2. From ten pages on the text has no
// decimal, so 5240 words, 10.48 pages, read "10". Below 500 words pages are not shown at all,
// though the numbers are still defined.
TEST_F(ShareCards, TheCardNumbers)
{
    const struct
    {
        std::int64_t words;
        bool pages;
        std::int64_t stack;
        const char* text;
    } pageCases[] = {
        {0, false, 0, "0"},     {499, false, 1, "1"},  {500, true, 1, "1"},
        {749, true, 1, "1.5"},  {750, true, 2, "1.5"}, {4950, true, 10, "9.9"},
        {5240, true, 10, "10"},
    };
    for (const auto& c : pageCases) {
        SCOPED_TRACE(c.words);
        InsightStats s;
        s.words = c.words;
        EXPECT_EQ(sharenumbers::showsPages(s), c.pages);
        EXPECT_EQ(insights::rounded(sharenumbers::pages(s)), c.stack);
        EXPECT_EQ(sharenumbers::pagesText(s), QString::fromLatin1(c.text));
    }
    // The unit is chosen before rounding: 119.5 minutes is under two hours and stays in minutes
    // although it reads "120", while 120 becomes "2" hours.
    const struct
    {
        double minutes;
        const char* number;
        const char* unit;
    } savedCases[] = {
        {1, "1", "ins.card.minutes"},
        {119.5, "120", "ins.card.minutes"},
        {120, "2", "ins.card.hours"},
        {150, "2.5", "ins.card.hours"},
    };
    for (const auto& c : savedCases) {
        SCOPED_TRACE(c.minutes);
        InsightStats s;
        s.savedSeconds = c.minutes * 60;
        EXPECT_EQ(sharenumbers::saved(s).number, QString::fromLatin1(c.number));
        EXPECT_EQ(sharenumbers::saved(s).unitKey, QString::fromLatin1(c.unit));
    }
    InsightStats s = fullStats();
    // With a streak under 2 the card counts active days and its title changes along with the
    // number; the two must switch together.
    s.streak = 1;
    EXPECT_EQ(sharenumbers::streakDays(s), 2) << "the active days";
    EXPECT_EQ(shareCardTitle(ShareCardKind::streak, s), L("ins.card.activeTitle"));
    s.streak = 2;
    // A third active day makes the two counts differ, so the 2 expected next can only be the
    // streak.
    s.perDay[at("2026-12-01T00:00:00Z")] = 1;
    EXPECT_EQ(sharenumbers::streakDays(s), 2);
    EXPECT_EQ(shareCardTitle(ShareCardKind::streak, s), L("ins.card.streakTitle"));
    // The streak card carries today's date, taken from the fixture's clock, where the words card
    // names the range.
    EXPECT_EQ(shareCardChip(ShareCardKind::streak, s), "December 20, 2026");
    EXPECT_EQ(shareCardChip(ShareCardKind::words, s), L("ins.card.week"));
}

TEST_F(ShareCards, EveryTrailEndsOnItsAnchor)
{
    // Fractions of the card's width and height, one for each variant in order. A new trail variant
    // needs its anchor here and a higher bound in the loop.
    const QPointF anchors[] = {{1.0, 0.8},  {0.56, 1.0}, {0.0, 0.8},
                               {0.64, 0.0}, {1.0, 0.42}, {0.3, 0.0}};
    // The second size is far from square, so width and height mixed up in the trail would show.
    for (const QSizeF size : {QSizeF(540, 540), QSizeF(100, 300)}) {
        for (int variant = 0; variant < 6; ++variant) {
            SCOPED_TRACE(variant);
            const sharecard::Trail trail = sharecard::trailPath(variant, size);
            ASSERT_EQ(trail.points.size(), sharecard::kTrailPoints);
            const QPointF anchor(anchors[variant].x() * size.width(),
                                 anchors[variant].y() * size.height());
            EXPECT_NEAR(trail.end.x(), anchor.x(), 1e-9);
            EXPECT_NEAR(trail.end.y(), anchor.y(), 1e-9);
            EXPECT_NEAR(trail.points.last().x(), anchor.x(), 1e-9);
            EXPECT_NEAR(trail.points.last().y(), anchor.y(), 1e-9);
            // A spiral, not a dot: it spans a good part of the card.
            EXPECT_GT(trail.points.boundingRect().width(), 0.5 * size.width());
        }
    }
}

TEST_F(ShareCards, GaugeFractionsAndPageStacks)
{
    // The faster of the two fills 0.8 of the gauge: 150 / 0.8 gives a full scale of 187.5, on
    // which 40 stands at about 0.213. The full scale does not go below 1, so 0.5 and 0.2 stay as
    // they are and two zeros give 0 instead of a division by zero.
    const struct
    {
        double speak;
        double typing;
        sharecard::GaugeFractions fractions;
    } gauges[] = {
        {150, 40, {0.8, 40 / 187.5}},
        {40, 150, {40 / 187.5, 0.8}},
        {0, 0, {0, 0}},
        {0.5, 0.2, {0.5, 0.2}},
    };
    for (const auto& c : gauges) {
        SCOPED_TRACE(c.speak);
        const sharecard::GaugeFractions f = sharecard::gaugeFractions(c.speak, c.typing);
        EXPECT_NEAR(f.speak, c.fractions.speak, 1e-12);
        EXPECT_NEAR(f.typing, c.fractions.typing, 1e-12);
    }
    // The number of pages is held between 1 and 8, so zero and negative counts still draw one
    // page. Each further page widens the frame by 5 and heightens it by 3: eight pages need 26 + 7
    // × 5 = 61 by 33 + 7 × 3 = 54.
    const struct
    {
        std::int64_t count;
        int pages;
        QSizeF frame;
    } stacks[] = {{0, 1, {26, 33}}, {-3, 1, {26, 33}}, {2, 2, {31, 36}}, {12, 8, {61, 54}}};
    for (const auto& c : stacks) {
        SCOPED_TRACE(c.count);
        EXPECT_EQ(sharecard::pageStackPages(c.count), c.pages);
        EXPECT_EQ(sharecard::pageStackFrame(c.count), c.frame);
    }
}

TEST_F(ShareCards, GridCellsByEntryTodayAndLevel)
{
    // The key with 0 words matters: a day present in the map is active whatever its count, while
    // the 17th, absent from it, gets the plain line colour.
    const WallTime day = at("2026-12-18T00:00:00Z");
    const std::map<WallTime, std::int64_t> perDay{{day, 0}, {at("2026-12-19T00:00:00Z"), 66}};
    EXPECT_FALSE(sharecard::gridCellColour(std::nullopt, perDay, 100, false)) << "after today";
    EXPECT_EQ(*sharecard::gridCellColour(at("2026-12-17T00:00:00Z"), perDay, 100, false),
              history::cardColor::line());
    EXPECT_NEAR(sharecard::gridCellColour(day, perDay, 100, false)->alphaF(), 0.24, 1e-3)
        << "a key with 0 words is active";
    EXPECT_NEAR(sharecard::gridCellColour(at("2026-12-19T00:00:00Z"), perDay, 100, false)->alphaF(),
                0.65, 1e-3)
        << "exactly 66 % is the lower level";
    // The same day drew at 0.24 above; being today outranks the level of its words.
    EXPECT_EQ(*sharecard::gridCellColour(day, perDay, 100, true), history::cardColor::brand());
}

TEST_F(ShareCards, EachKindRendersAtTwiceItsSizeInItsBackground)
{
    const InsightStats stats = fullStats();
    for (const ShareCardKind kind : history::kAllShareCardKinds) {
        SCOPED_TRACE(history::rawValue(kind).toStdString());
        const std::optional<RenderedCard> card = renderCard(kind, stats);
        ASSERT_TRUE(card);
        // Decodes the finished PNG, so the check covers the encoding as well as the drawing.
        const QImage decoded = QImage::fromData(card->png, "PNG");
        ASSERT_EQ(decoded.size(), QSize(1080, 1080));
        const history::CardStyle style = history::CardStyle::forKind(kind);
        EXPECT_EQ(borderColour(decoded), style.bg.rgb());
        // The pointing card is left out of the check for white. For the others 20,000 samples
        // stand for about 80,000 pixels, roughly 7 % of the card.
        if (kind != ShareCardKind::pointing) {
            // The white tile holds the numbers.
            EXPECT_GT(pixelsOf(decoded, history::cardColor::white().rgb()), 20000);
        }
    }
    // An empty statistics value still gives a drawn words card.
    const std::optional<RenderedCard> empty = renderCard(ShareCardKind::words, InsightStats{});
    // Sharing must not depend on there being data: default statistics give a card, not an empty
    // optional.
    ASSERT_TRUE(empty);
    EXPECT_EQ(borderColour(QImage::fromData(empty->png)), history::cardColor::ink().rgb());
}

TEST_F(ShareCards, InArabicTheAppsBarsGrowFromTheRight)
{
    InsightStats stats = fullStats();
    // The second row's bar, cardInk at 80 % on the white tile, is a quarter of the first.
    const int grey = qRound(255 * 0.2 + 0x14 * 0.8);
    const QImage english = QImage::fromData(renderCard(ShareCardKind::apps, stats)->png);
    setUILanguage("ar");
    ASSERT_EQ(shareLayoutDirection(), Qt::RightToLeft);
    const QImage arabic = QImage::fromData(renderCard(ShareCardKind::apps, stats)->png);
    // The mirrored layout is expected for Arabic but not for Persian, so the direction cannot be
    // read off the script of the language alone.
    setUILanguage("fa");
    EXPECT_EQ(shareLayoutDirection(), Qt::LeftToRight);
    // Within the white tile: the card's centre rows, clear of the background trail.
    const double left = meanXOfGrey(english, grey, 440, 680);
    const double right = meanXOfGrey(arabic, grey, 440, 680);
    ASSERT_GT(left, 0);
    // A missing bar gives -1, which would pass the "left of the middle" check below unnoticed;
    // hence these two assertions first.
    ASSERT_GT(right, 0);
    EXPECT_LT(left, 540);
    EXPECT_GT(right, 540);
}

TEST_F(ShareCards, ThePanelStepsWithinItsCardsAndActsOnTheLastPastTheEnd)
{
    InsightStats stats = fullStats();
    SharePanel panel(
        stats, [] {}, 368);
    const int count = int(panel.kinds().size());
    ASSERT_EQ(count, 6);
    // Stepping stops at both ends and does not wrap round: back from card 0 stays at 0, and ten
    // steps forward through six cards stop at 5.
    panel.step(-1);
    EXPECT_EQ(panel.index(), 0);
    for (int i = 0; i < 10; ++i)
        panel.step(1);
    EXPECT_EQ(panel.index(), count - 1);
    EXPECT_FALSE(panel.button("next")->isEnabled());
    EXPECT_TRUE(panel.button("previous")->isEnabled());
    panel.select(2);
    EXPECT_EQ(panel.currentKind(), ShareCardKind::saved);

    // A single kind: both arrows off, and an index past the end shows that card.
    SharePanel single(
        InsightStats{}, [] {}, 368);
    EXPECT_FALSE(single.button("next")->isEnabled());
    EXPECT_FALSE(single.button("previous")->isEnabled());
    // With one card a step has nowhere to go, so the index stays at 0 and the panel still has a
    // current kind to share.
    single.step(1);
    EXPECT_EQ(single.index(), 0);
    EXPECT_EQ(single.currentKind(), ShareCardKind::words);
}

// A change of card cross-fades the two over 0.18 s, ease-out: the new one comes in over the old
// one, which fades out in its place and is gone at the end.
TEST_F(ShareCards, AChangeOfCardCrossFadesTheTwo)
{
    // Created before the panel, so that the fade runs on virtual time from its start and can be
    // read at exact moments.
    quillon::testing::VirtualAnimationClock clock;
    SharePanel panel(
        fullStats(), [] {}, 368);
    panel.show();
    EXPECT_EQ(panel.cardReveal(), nullptr) << "the first card is there at once";
    panel.step(1);
    ASSERT_NE(panel.cardReveal(), nullptr);
    ASSERT_NE(panel.leavingReveal(), nullptr);
    // The reveal belongs to the card it fades, so its parent is the widget of the old card. It is
    // read again after the last frame, so the old card has to be hidden at the end and not
    // deleted.
    auto* leaving = qobject_cast<QWidget*>(panel.leavingReveal()->parent());
    ASSERT_TRUE(leaving);
    // The amounts follow a quadratic ease-out, 1 − (1 − t)²: at 45 of 180 ms t is 0.25, which
    // gives 1 − 0.5625 = 0.4375. The leaving card has the complement at each moment, and stays
    // visible until the new one is at 1.
    clock.play({{0, 0}, {45, 0.4375}, {90, 0.75}, {180, 1}}, [&](const auto& frame) {
        SCOPED_TRACE(frame.atMs);
        EXPECT_NEAR(panel.cardReveal()->amount(), frame.amount, 0.02);
        EXPECT_NEAR(panel.leavingReveal()->amount(), 1 - frame.amount, 0.02);
        EXPECT_EQ(leaving->isVisible(), frame.amount < 1);
    });
}

TEST_F(ShareCards, WithReducedMotionANewCardReplacesTheOldAtOnce)
{
    // Has to stay in scope for the whole test, as the panel may ask for the setting on any change
    // of card.
    quillon::testing::ReducedMotion reduced;
    SharePanel panel(
        fullStats(), [] {}, 368);
    panel.show();
    panel.step(1);
    // The two reveals still exist but are already at their end, with no time having passed. Code
    // that reads them needs no separate path for reduced motion.
    ASSERT_NE(panel.cardReveal(), nullptr);
    ASSERT_NE(panel.leavingReveal(), nullptr);
    EXPECT_DOUBLE_EQ(panel.cardReveal()->amount(), 1);
    EXPECT_FALSE(qobject_cast<QWidget*>(panel.leavingReveal()->parent())->isVisible());
}

TEST_F(ShareCards, CopyShowsItsCheckAndConfirmationForAMomentThenItsOwnIconAgain)
{
    SharePanel panel(
        fullStats(), [] {}, 368);
    // The same button changes its icon and text and then changes back, so the pointer stays good
    // throughout the test.
    auto* copy = dynamic_cast<InkButton*>(panel.button("copy"));
    ASSERT_TRUE(copy);
    ASSERT_TRUE(copy->labelIcon());
    EXPECT_EQ(copy->labelIcon()->icon, Icon::copy);
    panel.copy();
    EXPECT_EQ(copy->labelIcon()->icon, Icon::check);
    EXPECT_EQ(copy->text(), L("ins.share.copied"));
    // Just past the moment itself, so the check does not hang on what happens exactly at the
    // limit.
    m_time.advance(SharePanel::kCopiedFor.count() + 0.01);
    EXPECT_EQ(copy->labelIcon()->icon, Icon::copy);
    EXPECT_EQ(copy->text(), L("ins.share.copy"));
}

TEST_F(ShareCards, SavingWritesThePngAndAFailedSaveLeavesNothingButTheError)
{
    QTemporaryDir folder(privateTempRoot() + "/share-test-XXXXXX");
    std::optional<QString> chosen;
    SharePanel::Actions actions;
    // Stands in for the file dialog. It reads `chosen` by reference, so each save below can be
    // given another answer; an empty optional is a cancelled dialog. The proposed name is checked
    // at each save along the way.
    actions.chooseFile = [&](QWidget*, const QString& proposed) -> std::optional<QString> {
        EXPECT_EQ(proposed, "Quillon 2026-12-20.png");
        return chosen;
    };
    actions.openIntent = [](ShareService, const QString&) { return true; };
    SharePanel panel(
        fullStats(), [] {}, 368, actions);

    panel.save();
    EXPECT_FALSE(panel.note()) << "a cancelled dialog changes nothing";

    chosen = folder.filePath("card.png");
    // An existing file with other content, so the save has to overwrite it and not just create it.
    test::writeFile(*chosen, "old");
    panel.save();
    EXPECT_EQ(panel.note(), L("ins.share.saved"));
    EXPECT_EQ(QImage(*chosen).size(), QSize(1080, 1080)) << "the old file is replaced";

    // Under a regular file no write can succeed, not even as root.
    test::writeFile(folder.filePath("plain"), "x");
    // "plain" is a file, so no path can exist below it, and the failure does not depend on
    // permissions.
    chosen = folder.filePath("plain/card.png");
    panel.save();
    ASSERT_TRUE(panel.note());
    EXPECT_NE(panel.note(), L("ins.share.saved"));
    EXPECT_TRUE(panel.note()->contains("plain/card.png")) << panel.note()->toStdString();
    // The failed save has added nothing to the folder, and the card saved before it is still
    // there.
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files), (QStringList{"card.png", "plain"}));
}

TEST_F(ShareCards, SharingOnAServiceOpensItsPageWithTheMessageAndNotesThePaste)
{
    std::vector<std::pair<ShareService, QString>> opened;
    SharePanel::Actions actions;
    // Records the call instead of opening a page. The note must not depend on the result, since
    // the user may still have a page to paste into.
    actions.openIntent = [&](ShareService service, const QString& message) {
        opened.emplace_back(service, message);
        return false; // the note follows even when no page opened
    };
    SharePanel panel(
        fullStats(), [] {}, 368, actions);
    panel.step(1);
    panel.share(ShareService::linkedIn);
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0].first, ShareService::linkedIn);
    EXPECT_EQ(opened[0].second, shareMessage(ShareCardKind::words, fullStats()));
    EXPECT_EQ(panel.note(), L("ins.share.pasteHint"));
    panel.step(1);
    EXPECT_FALSE(panel.note()) << "an arrow clears the note";
}

TEST_F(ShareCards, MoreWritesTheCardIntoThePrivateShareFolder)
{
    // The order matters: the folder is made under the usual root, and only then does the hook move
    // the root into it. From there on privateTempRoot() gives the test's own folder, for the panel
    // and for the expected paths alike. The hook, declared later, is also destroyed before the
    // folder is removed.
    QTemporaryDir root(privateTempRoot() + "/share-root-XXXXXX");
    FileHooks hooks;
    hooks.tempRoot = root.path();
    QStringList revealed;
    SharePanel::Actions actions;
    actions.reveal = [&](const QString& file) { revealed.append(file); };
    SharePanel panel(
        fullStats(), [] {}, 368, actions);
    panel.more();
    const QString file = privateTempRoot() + "/Quillon-Share/Quillon 2026-12-20.png";
    EXPECT_EQ(revealed, QStringList{file});
    EXPECT_EQ(QImage(file).size(), QSize(1080, 1080));
    // The card may show private figures, so neither the group nor others may read the folder.
    EXPECT_EQ(QFileInfo(privateTempRoot() + "/Quillon-Share").permissions() &
                  (QFile::ReadOther | QFile::ReadGroup),
              0);
    ASSERT_TRUE(panel.note());
    EXPECT_TRUE(panel.note()->contains(file));

    // Where the folder's name is taken by a file, the note says so.
    QFile::remove(file);
    QDir(privateTempRoot()).rmdir("Quillon-Share");
    test::writeFile(privateTempRoot() + "/Quillon-Share", "x");
    // Emptied so that the path from the first, successful call cannot hide a second one: a card
    // that was not written must not be revealed.
    revealed.clear();
    panel.more();
    EXPECT_TRUE(revealed.isEmpty());
    ASSERT_TRUE(panel.note());
    EXPECT_TRUE(panel.note()->startsWith("The card could not be saved"))
        << panel.note()->toStdString();
}

// Below the toast's capsule its shadow darkens the margin, more just under the edge than further
// down; above the capsule it thins out sooner, as the shadow is dropped.
TEST_F(ShareCards, TheToastCastsItsShadowDownwardsIntoItsMargin)
{
    QWidget holder;
    // The holder paints nothing of its own, and rendering children only leaves its background out
    // too. So the alpha read below comes from the toast alone.
    holder.setAttribute(Qt::WA_TranslucentBackground);
    auto* view = new ShareHintView(QStringLiteral("Image copied"), &holder);
    // Sized before the capsule is asked for, as its place depends on the size of the view.
    view->resize(view->sizeHint());
    holder.resize(view->size());
    QImage image(holder.size(), QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels, which would otherwise show through as false shadow.
    image.fill(Qt::transparent);
    holder.render(&image, {}, {}, QWidget::DrawChildren);
    const QRect capsule = view->capsule();
    // One column through the middle of the capsule, away from its rounded ends, so only the
    // distance above or below the edge counts.
    const int x = capsule.center().x();
    const auto alphaAt = [&](int y) { return qAlpha(image.pixel(x, y)); };
    // The same distance of 3 pixels is compared below and above the capsule, and 3 with 12 below
    // it: the shadow has to be stronger below and fade outwards. The last check keeps it under 30
    // % opacity.
    EXPECT_GT(alphaAt(capsule.bottom() + 3), 0) << "just below the capsule";
    EXPECT_GT(alphaAt(capsule.bottom() + 3), alphaAt(capsule.bottom() + 12));
    EXPECT_GT(alphaAt(capsule.bottom() + 3), alphaAt(capsule.top() - 3)) << "dropped, not around";
    EXPECT_LT(alphaAt(capsule.bottom() + 3), 255 * 0.3) << "faint";
}

TEST_F(ShareCards, TheExportWritesEachOfferedKindAndNamesEveryFailure)
{
    QTemporaryDir folder(privateTempRoot() + "/export-test-XXXXXX");
    InsightStats stats = fullStats();
    // Without apps the apps card is not offered, so five of the six kinds are left.
    stats.apps.clear();
    EXPECT_TRUE(exportCards(stats, folder.filePath("cards")).empty());
    // The given path is a prefix: "-", the kind and ".png" are added to it. entryList sorts by
    // name, so this order is not the order of writing.
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files),
              (QStringList{"cards-pointing.png", "cards-saved.png", "cards-speed.png",
                           "cards-streak.png", "cards-words.png"}));
    EXPECT_EQ(QImage(folder.filePath("cards-speed.png")).size(), QSize(1080, 1080));

    // Nothing in the statistics: the words card alone.
    EXPECT_TRUE(exportCards(InsightStats{}, folder.filePath("empty")).empty());
    EXPECT_TRUE(QFile::exists(folder.filePath("empty-words.png")));

    // A name that is a folder is skipped, the others still written.
    QDir(folder.path()).mkdir("one-words.png");
    const std::vector<CardExportFailure> one = exportCards(stats, folder.filePath("one"));
    ASSERT_EQ(one.size(), 1u);
    EXPECT_EQ(one[0].path, folder.filePath("one-words.png"));
    EXPECT_TRUE(QFile::exists(folder.filePath("one-speed.png")));

    // Under a regular file nothing is written and each card is named.
    test::writeFile(folder.filePath("plain"), "x");
    const std::vector<CardExportFailure> all = exportCards(stats, folder.filePath("plain/cards"));
    ASSERT_EQ(all.size(), 5u);
    // The failures come in the order of the cards, speed first, not sorted by name, where pointing
    // would lead.
    EXPECT_EQ(all[0].path, folder.filePath("plain/cards-speed.png"));
    EXPECT_FALSE(all[0].reason.isEmpty());
}

// The pointing card's caption and the saved card's note keep their extra line spacing (3 and 2
// points) between wrapped lines.
TEST_F(ShareCards, WrappedCaptionsKeepTheirLineSpacing)
{
    const struct
    {
        ShareCardKind kind;
        const char* key;
        double spacing;
    } cases[] = {{ShareCardKind::pointing, "ins.card.pointCaption", 3},
                 {ShareCardKind::saved, "ins.card.savedNote", 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        const QString text = L(QString::fromLatin1(c.key));
        const int side = int(kShareCardSide);
        // Records each run of text with its baseline and font, so the spacing is measured from
        // positions and not guessed from pixels.
        test::PaintRecorder recorder{QSize(side, side)};
        {
            // The inner scope ends the painter before the recorder is read.
            QPainter painter(&recorder);
            paintShareCard(painter, c.kind, fullStats());
        }
        std::vector<const test::PaintedText*> lines;
        // A wrapped caption arrives as several runs, each a piece of the whole text, which is how
        // its lines are picked out from the card's other texts. Blank runs are dropped first, as
        // an empty string is contained in every text.
        for (const test::PaintedText& run : recorder.texts()) {
            if (!run.text.trimmed().isEmpty() && text.contains(run.text.trimmed()))
                lines.push_back(&run);
        }
        // Has to be an assertion that stops: the lines below read the first two entries.
        ASSERT_GE(lines.size(), 2u) << "the text wraps";
        // Rebuilds the font at the recorded pixel size, so its natural line spacing can be taken
        // away from the measured gap. What remains is the extra 3 or 2 points, with 0.6 left for
        // rounding.
        QFont font = systemFont(10, lines[0]->bold ? QFont::DemiBold : QFont::Normal);
        font.setPixelSize(qRound(lines[0]->pixelSize));
        const double gap = lines[1]->baseline - lines[0]->baseline;
        EXPECT_NEAR(gap, QFontMetricsF(font).lineSpacing() + c.spacing, 0.6);
    }
}

namespace {

// What a widget of the panel shows, on the panel's canvas.
QImage shownOn(QWidget& panel, const QString& name)
{
    // A name that is not found gives a null image, which callers have to check for before
    // comparing.
    auto* widget = panel.findChild<QWidget*>(name);
    if (!widget)
        return {};
    // Grabs the whole panel and cuts the widget out, because a widget grabbed alone would lack the
    // canvas behind it. The grab is in device pixels, so position and size are scaled first: at a
    // ratio of 2 a 32-point button is a 64-pixel cut.
    const QImage whole = panel.grab().toImage();
    const double scale = whole.devicePixelRatio();
    const QRect box(widget->mapTo(&panel, QPoint(0, 0)) * scale, widget->size() * scale);
    return whole.copy(box);
}

// The largest difference of one colour channel between two images of one size; 255 when their
// sizes differ.
int largestDifference(const QImage& a, const QImage& b)
{
    // 255 is the largest difference there can be, so a wrong size fails whatever tolerance the
    // caller allows.
    if (a.size() != b.size())
        return 255;
    int largest = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QColor p = a.pixelColor(x, y);
            const QColor q = b.pixelColor(x, y);
            largest = std::max({largest, std::abs(p.red() - q.red()),
                                std::abs(p.green() - q.green()), std::abs(p.blue() - q.blue())});
        }
    }
    return largest;
}

} // namespace

// In Hebrew the carousel's arrows and page dots are the English ones mirrored: the arrows point
// outward on either side and the first card's dot is at the right.
TEST_F(ShareCards, InHebrewTheArrowsAndDotsAreTheEnglishOnesMirrored)
{
    // Builds a new panel for each picture, so one made after the switch of language is laid out in
    // that language from the start. The step to the second of six cards enables both arrows and
    // marks a dot off the centre; a row marked symmetrically would look the same mirrored.
    const auto shown = [](const char* name) {
        SharePanel panel(
            fullStats(), [] {}, 368);
        panel.step(1);
        panel.resize(panel.sizeHint());
        panel.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&panel));
        return shownOn(panel, QString::fromLatin1(name));
    };
    // Each button is compared with itself: "previous" stays "previous" and only its picture and
    // place turn round.
    const struct
    {
        const char* english;
        const char* hebrew;
    } pairs[] = {{"share.previous", "share.previous"},
                 {"share.next", "share.next"},
                 {"share.dots", "share.dots"}};
    // The English pictures have to be taken before setUILanguage(), which affects each panel built
    // after it.
    std::vector<QImage> english;
    for (const auto& pair : pairs)
        english.push_back(shown(pair.english));
    setUILanguage("he");
    for (std::size_t i = 0; i < std::size(pairs); ++i) {
        SCOPED_TRACE(pairs[i].hebrew);
        const QImage hebrew = shown(pairs[i].hebrew);
        // Two null images have the same size and no pixels, so they would count as equal; this
        // stops that.
        ASSERT_FALSE(hebrew.isNull());
        // Mirrored left to right only. The tolerance of 8 levels allows for edges that are
        // smoothed a little differently when drawn the other way round.
        EXPECT_LE(largestDifference(hebrew, english[i].mirrored(true, false)), 8);
    }
}

// The arrows are circles of the fill colour (0.9 while they act, 0.4 when not) round their
// 14-point icon; the close button a 26-point circle of the fill at 0.8.
TEST_F(ShareCards, TheCarouselArrowsAndTheCloseButtonAreFilledCircles)
{
    SharePanel panel(
        fullStats(), [] {}, 368);
    panel.resize(panel.sizeHint());
    panel.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel));
    const QColor canvas = palette::kCanvas.in(panel);
    const QColor fill = palette::kFill.in(panel);
    // Works out the colour the eye gets where the fill lies over the canvas at this opacity,
    // channel by channel, since the grabbed picture holds only the blended result.
    const auto over = [&](double opacity) {
        const auto mix = [&](int a, int b) { return qRound(a * opacity + b * (1 - opacity)); };
        return QColor(mix(fill.red(), canvas.red()), mix(fill.green(), canvas.green()),
                      mix(fill.blue(), canvas.blue()));
    };
    const struct
    {
        const char* name;
        int side;
        double opacity;
    } cases[] = {{"share.previous", 32, 0.4}, {"share.next", 32, 0.9}, {"share.close", 26, 0.8}};
    // The panel stands on its first card, so "previous" cannot act and is the faint one while
    // "next" has the full 0.9.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QImage image = shownOn(panel, QString::fromLatin1(c.name));
        ASSERT_EQ(image.width(), c.side * qRound(image.devicePixelRatio()));
        const double scale = image.devicePixelRatio();
        // A corner lies outside the circle; a point just inside its left edge is filled.
        EXPECT_EQ(image.pixelColor(QPoint(2, 2) * scale).rgb(), canvas.rgb());
        // 3 points in from the left at half height is 13 from the centre of a 32-point circle,
        // inside its radius of 16 but well clear of the 14-point icon, which reaches 7. For the
        // 26-point circle it is 10 out of 13.
        const QColor edge = image.pixelColor(QPoint(3, c.side / 2) * scale);
        const QColor wanted = over(c.opacity);
        EXPECT_NEAR(edge.red(), wanted.red(), 2);
        EXPECT_NEAR(edge.green(), wanted.green(), 2);
        EXPECT_NEAR(edge.blue(), wanted.blue(), 2);
    }
}
