/*
 * Checks how the tokens of one decoded window become timed segments, and how far the next window
 * then moves. The cases are built from text ids and timestamp tokens, and each states both
 * results, because text left out of the segments must be reached again by a shorter advance.
 */
#include "TestModels.h"

#include "platform/whisper/WindowSegments.h"

#include <gtest/gtest.h>

#include <cmath>

namespace quillon::whisper {
namespace {

const SpecialTokens& special()
{
    return testing::syntheticModel("tiny-128")->specialTokens();
}

// The timestamp token for a time, in steps of 0.02 s: t(1.2) is timestampBegin + 60. Rounding
// matters, as the division may land just below a whole number.
int t(double seconds)
{
    return special().timestampBegin + int(std::lround(seconds / 0.02));
}

struct Expected
{
    double start, end;
    std::vector<int> text;
};

TEST(WindowSegments, SplitsAndSeeks)
{
    // Times are in seconds from the window's start. lastWindow says that no later window follows
    // in the chunk, so unfinished text cannot be left for one.
    struct Case
    {
        const char* label;
        std::vector<int> tokens;
        double windowSeconds;
        bool lastWindow;
        std::vector<Expected> segments;
        double advance;
    };
    // In the second case the pair at 1 s closes the first segment, and tokens 2 and 3 have no
    // closing time. They are dropped and the advance is 1 s, not 30, so the next window covers
    // them.
    const Case cases[] = {
        {"pairs of timestamps, the last one single",
         {t(0), 1, 2, t(1.2), t(1.2), 3, t(2.5)},
         30,
         false,
         {{0, 1.2, {1, 2}}, {1.2, 2.5, {3}}},
         30},
        {"an unfinished last segment is left to the next window",
         {t(0), 1, t(1), t(1), 2, 3},
         30,
         false,
         {{0, 1, {1}}},
         1},
        {"a final pair moves the next window to it",
         {t(0), 1, t(4), t(4)},
         30,
         false,
         {{0, 4, {1}}},
         4},
        {"no closing timestamp: one segment over the window",
         {t(0), 1, 2, 3},
         12.5,
         true,
         {{0, 12.5, {1, 2, 3}}},
         12.5},
        {"only a start: nothing", {t(0)}, 30, true, {}, 30},
        {"nothing at all", {}, 30, true, {}, 30},
        {"a segment near the end of a window that does not end the chunk",
         {t(0), 1, t(20), t(29.5), 2, t(30)},
         30,
         false,
         {{0, 20, {1}}},
         29.5},
        {"the same in the chunk's last window is kept",
         {t(0), 1, t(20), t(29.5), 2, t(30)},
         30,
         true,
         {{0, 20, {1}}, {29.5, 30, {2}}},
         30},
        {"times beyond the audio are cut to the window",
         {t(0), 1, t(3), t(3), 2, t(8)},
         5,
         true,
         {{0, 3, {1}}, {3, 5, {2}}},
         5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const auto split = splitWindow(c.tokens, special(), c.windowSeconds, c.lastWindow, 1.0);
        // Stops here on a mismatch, since the loop indexes both lists.
        ASSERT_EQ(split.segments.size(), c.segments.size());
        for (std::size_t i = 0; i < c.segments.size(); ++i) {
            EXPECT_NEAR(split.segments[i].start, c.segments[i].start, 1e-9);
            EXPECT_NEAR(split.segments[i].end, c.segments[i].end, 1e-9);
            EXPECT_EQ(split.segments[i].textTokens, c.segments[i].text);
        }
        EXPECT_NEAR(split.advanceSeconds, c.advance, 1e-9);
    }
}

} // namespace
} // namespace quillon::whisper
