/*
 * Checks which share cards a set of statistics offers and how each card is coloured. Most tests
 * start from empty statistics, change a field or two and compare the list from shareKinds(); the
 * style test goes through CardStyle::forKind() for each kind.
 */
#include "history/ShareCardKind.h"

#include <gtest/gtest.h>

using namespace quillon;
using namespace quillon::history;

namespace {

using Kinds = std::vector<ShareCardKind>;

// Meets each condition at once: 30 s of talk with words, 90 s saved, a shot, a day and an
// application. A kind with a new condition needs its field set here too, or the test for the full
// list fails.
InsightStats everything()
{
    InsightStats stats;
    stats.talkSeconds = 30;
    stats.talkWords = 50;
    stats.words = 50;
    stats.savedSeconds = 90;
    stats.shots = 1;
    stats.perDay[WallTime{}] = 50;
    stats.apps = {{"Notes", std::nullopt, 1}};
    return stats;
}

} // namespace

TEST(ShareCardKind, RawValuesAreTheCaseNamesExactly)
{
    for (const ShareCardKind kind : kAllShareCardKinds)
        EXPECT_EQ(shareCardKindFromRaw(rawValue(kind)), kind);
    EXPECT_EQ(rawValue(ShareCardKind::pointing), "pointing");
    EXPECT_FALSE(shareCardKindFromRaw("Speed"));
    EXPECT_FALSE(shareCardKindFromRaw(""));
}

// words is the fallback when no other kind qualifies. In the threshold cases below, where the word
// count stays 0, it drops out as soon as another kind is offered.
TEST(ShareCardKind, EmptyStatisticsOfferWordsAlone)
{
    EXPECT_EQ(shareKinds(InsightStats{}), Kinds{ShareCardKind::words});
}

TEST(ShareCardKind, StatisticsThatQualifyForEveryKindOfferAllInOrder)
{
    EXPECT_EQ(shareKinds(everything()),
              Kinds(kAllShareCardKinds.begin(), kAllShareCardKinds.end()));
}

// Both time limits are inclusive: 20 s and 60 s qualify, 19.99 s and 59.9 s do not. Speed also
// needs words spoken, one shot or one point is enough for pointing, and a day counts for streak
// even with 0 words.
TEST(ShareCardKind, TheThresholdsOfEachKind)
{
    struct Case
    {
        const char* what;
        // A plain function pointer is enough because the lambdas capture nothing.
        void (*change)(InsightStats&);
        Kinds offered;
    };
    const Case cases[] = {
        {"talk of exactly 20 s",
         [](InsightStats& s) {
             s.talkSeconds = 20;
             s.talkWords = 1;
         },
         {ShareCardKind::speed}},
        {"talk of 19.99 s",
         [](InsightStats& s) {
             s.talkSeconds = 19.99;
             s.talkWords = 1;
         },
         {ShareCardKind::words}},
        {"talk without words", [](InsightStats& s) { s.talkSeconds = 40; }, {ShareCardKind::words}},
        {"saved exactly 60 s",
         [](InsightStats& s) { s.savedSeconds = 60; },
         {ShareCardKind::saved}},
        {"saved 59.9 s", [](InsightStats& s) { s.savedSeconds = 59.9; }, {ShareCardKind::words}},
        {"one shot", [](InsightStats& s) { s.shots = 1; }, {ShareCardKind::pointing}},
        {"one point", [](InsightStats& s) { s.points = 1; }, {ShareCardKind::pointing}},
        {"a day", [](InsightStats& s) { s.perDay[WallTime{}] = 0; }, {ShareCardKind::streak}},
        {"an app",
         [](InsightStats& s) {
             s.apps = {{"Notes", {}, 1}};
         },
         {ShareCardKind::apps}},
    };
    for (const Case& c : cases) {
        InsightStats stats;
        c.change(stats);
        EXPECT_EQ(shareKinds(stats), c.offered) << c.what;
    }
}

TEST(CardStyle, EachKindHasItsColours)
{
    const CardStyle speed = CardStyle::forKind(ShareCardKind::speed);
    EXPECT_EQ(speed.bg, QColor("#FF4B2B"));
    EXPECT_EQ(speed.fg, QColor("#FFFFFF"));
    EXPECT_EQ(speed.dot, cardColor::ink());
    // The trail is translucent, so rgb(), which ignores alpha, compares the colour alone; alpha is
    // checked apart, with a tolerance for rounding.
    EXPECT_EQ(speed.trail.rgb(), cardColor::white().rgb());
    EXPECT_NEAR(speed.trail.alphaF(), 0.16, 0.005);

    const CardStyle saved = CardStyle::forKind(ShareCardKind::saved);
    EXPECT_EQ(saved.bg, QColor("#FFB321"));
    EXPECT_EQ(saved.fg, cardColor::ink());
    EXPECT_NEAR(saved.trail.alphaF(), 0.28, 0.005);

    const CardStyle pointing = CardStyle::forKind(ShareCardKind::pointing);
    EXPECT_EQ(pointing.bg, QColor("#2E48DE"));
    EXPECT_FALSE(pointing.showDot);

    const CardStyle streak = CardStyle::forKind(ShareCardKind::streak);
    EXPECT_EQ(streak.bg, QColor("#F4EFE6"));
    EXPECT_EQ(streak.trail.rgb(), cardColor::ink().rgb());
    EXPECT_NEAR(streak.trail.alphaF(), 0.06, 0.005);

    // Variants count up from 0 in the order of kAllShareCardKinds, so moving a kind in that list
    // changes the number expected of it.
    int variant = 0;
    for (const ShareCardKind kind : kAllShareCardKinds) {
        const CardStyle style = CardStyle::forKind(kind);
        EXPECT_EQ(style.variant, variant++);
        EXPECT_EQ(style.showDot, kind != ShareCardKind::pointing);
        EXPECT_EQ(style.bg.alpha(), 255);
        if (kind != ShareCardKind::speed) {
            EXPECT_EQ(style.dot, cardColor::brand());
        }
    }
}
