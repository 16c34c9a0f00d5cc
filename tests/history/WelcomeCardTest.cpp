/*
 * Checks when the welcome card folds: after enough dictations with words since it appeared, or
 * once it has been up for three days. All times are counted back from one fixed moment, so the
 * limits can be met to the second.
 */
#include "history/WelcomeCard.h"

#include <gtest/gtest.h>

#include <chrono>

using namespace quillon;
using namespace quillon::history;

namespace {

const WallTime kNow = WallTime(std::chrono::seconds(1'800'000'000));

WallTime secondsBefore(double seconds)
{
    return kNow -
           std::chrono::duration_cast<WallTime::duration>(std::chrono::duration<double>(seconds));
}

// Sets only the time and the word count; the other fields keep their defaults.
UsageEntry dictation(std::int64_t words, WallTime at)
{
    UsageEntry entry;
    entry.date = at;
    entry.words = words;
    return entry;
}

TEST(WelcomeCard, CountsFromTheAppearanceOnAndOnlyRecognisedWords)
{
    const WallTime appeared = secondsBefore(600);
    struct Case
    {
        const char* label;
        std::vector<UsageEntry> entries;
        std::optional<WallTime> appearedAt;
        bool collapses;
    };
    // Three counted dictations fold the card; the first case needs the one at the very moment of
    // appearance to reach three. In the second case only one of three has words. Without an
    // appearance, dictations nine and ten days old do not start the three-day limit.
    const Case cases[] = {
        {"a dictation exactly at the appearance counts",
         {dictation(1, appeared), dictation(1, secondsBefore(10)), dictation(1, secondsBefore(5))},
         appeared,
         true},
        {"empty dictations never count",
         {dictation(0, secondsBefore(30)), dictation(0, secondsBefore(20)),
          dictation(4, secondsBefore(10))},
         appeared,
         false},
        {"without an appearance, two old dictations keep it",
         {dictation(3, secondsBefore(900000)), dictation(3, secondsBefore(800000))},
         std::nullopt,
         false},
        {"three days to the second fold it", {}, secondsBefore(kWelcomeCardSeconds), true},
        {"a second short of three days keeps it",
         {},
         secondsBefore(kWelcomeCardSeconds - 1),
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(welcomeCardCollapses(c.entries, c.appearedAt, kNow), c.collapses);
    }
}

} // namespace
