/*
 * Checks which tokens may follow the ones already sampled, and how one is picked from the logits.
 * The rule tests hand a vocabulary-sized vector to sampler::applyRules, which overwrites barred
 * entries in place with minus infinity, and read the result through allowed(). The choice tests
 * call sampler::choose and sampler::logProbability on small handmade vectors, so no decoder runs.
 * Token numbers come from the tiny-128 model, except where tiny-80 is compared with it.
 */
#include "TestModels.h"

#include "platform/whisper/Sampler.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>

namespace quillon::whisper {
namespace {

const SpecialTokens& special()
{
    return testing::syntheticModel("tiny-128")->specialTokens();
}

// Timestamps step by 0.02 s: 1.5 s is 75 steps, token 50440, and 30 s is 1500 steps, token 51865,
// the last one. Rounding matters because the quotient may fall just below a whole number, and
// truncating would then give the token before.
int timestamp(double seconds)
{
    return special().timestampBegin + int(std::lround(seconds / 0.02));
}

// Only minus infinity counts as barred; a very low but finite logit is still allowed.
bool allowed(const std::vector<float>& logits, int token)
{
    return logits[token] != -std::numeric_limits<float>::infinity();
}

// Flat logits, so that only the rules decide; text token 100 a little likelier than the rest.
std::vector<float> flatLogits()
{
    std::vector<float> logits(51866, 0.0f);
    logits[100] = 2.0f;
    return logits;
}

// The newer family has one more language, which moves the later tokens up by one: 50364 is
// noTimestamps there but the first timestamp in tiny-80.
TEST(Sampler, SpecialTokenNumbersSitWhereWhispersDo)
{
    EXPECT_EQ(special().endOfText, 50257);
    EXPECT_EQ(special().startOfTranscript, 50258);
    EXPECT_EQ(special().languageToken("en"), 50259);
    EXPECT_EQ(special().languageToken("yue"), 50358);
    EXPECT_EQ(special().transcribe, 50360);
    EXPECT_EQ(special().startOfPrevious, 50362);
    EXPECT_EQ(special().noTimestamps, 50364);
    EXPECT_EQ(special().timestampBegin, 50365);
    EXPECT_EQ(special().languages.size(), 100u);
    const auto& older = testing::syntheticModel("tiny-80")->specialTokens();
    EXPECT_EQ(older.languages.size(), 99u);
    EXPECT_EQ(older.languageToken("yue"), -1);
    EXPECT_EQ(older.timestampBegin, 50364);
}

TEST(Sampler, TimestampRules)
{
    struct Case
    {
        const char* label;
        std::vector<int> sampled;
        bool text, endOfText;
        double firstTimestamp; // the lowest timestamp allowed; negative: none allowed
    };
    const Case cases[] = {
        {"first token is a timestamp", {}, false, false, 0.0},
        {"text follows a lone opening timestamp", {timestamp(0.4)}, true, true, -1},
        {"a segment's end or its pair follows text", {timestamp(0.4), 100}, true, true, 0.42},
        {"after text, timestamps must move on", {timestamp(0.4), 100, 101}, true, true, 0.42},
        {"after an end, its pair or end of text",
         {timestamp(0), 100, timestamp(1.5)},
         false,
         true,
         1.5},
        {"after a pair, text", {timestamp(0), 100, timestamp(1.5), timestamp(1.5)}, true, true, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        auto logits = flatLogits();
        logits[timestamp(0)] = -1.0f; // keep the timestamps from being forced
        // At -30 the 1501 timestamps together weigh about 1.4e-10 against e^2, about 7.4, for
        // token 100, so the rule that forces probable timestamps stays out of these cases.
        for (int t = special().timestampBegin; t < 51866; ++t)
            logits[t] = -30.0f;
        sampler::applyRules(logits, c.sampled, special(), true);
        EXPECT_EQ(allowed(logits, 100), c.text);
        EXPECT_EQ(allowed(logits, special().endOfText), c.endOfText);
        for (int control = special().endOfText + 1; control < special().timestampBegin; ++control)
            ASSERT_FALSE(allowed(logits, control)) << control;
        if (c.firstTimestamp < 0) {
            // The last timestamp is probed because a mere lower bound would still leave it open.
            EXPECT_FALSE(allowed(logits, timestamp(30.0)));
        } else {
            EXPECT_TRUE(allowed(logits, timestamp(c.firstTimestamp)));
            if (c.firstTimestamp > 0) {
                // For 0.42 s, token 50386 must be open and 50385, which is 0.4 s, barred. At zero
                // the token before is a control token, covered by the loop above.
                EXPECT_FALSE(allowed(logits, timestamp(c.firstTimestamp) - 1));
            }
        }
    }
}

TEST(Sampler, ProbableTimestampsAreForced)
{
    // Each timestamp weighs 1, so together they come to about 1500 against 7.4, although token 100
    // beats any single one.
    auto logits = flatLogits(); // all 1501 timestamps together outweigh token 100
    sampler::applyRules(logits, {timestamp(0), 100}, special(), true);
    EXPECT_FALSE(allowed(logits, 100));
    EXPECT_TRUE(allowed(logits, timestamp(2.0)));
}

TEST(Sampler, WithoutTimestampsNoneIsAllowed)
{
    // The same flat logits would force a timestamp if the flag were ignored, so text staying open
    // shows that forcing is off too.
    auto logits = flatLogits();
    sampler::applyRules(logits, {}, special(), false);
    EXPECT_TRUE(allowed(logits, 100));
    EXPECT_FALSE(allowed(logits, timestamp(0)));
}

TEST(Sampler, GreedyAndTopKChoices)
{
    std::vector<float> logits(1000, -5.0f);
    const int best[] = {7, 3, 900, 42, 500};
    for (int i = 0; i < 5; ++i)
        logits[best[i]] = 4.0f - i;
    logits[999] = -std::numeric_limits<float>::infinity();
    Random random(1);
    EXPECT_EQ(sampler::choose(logits, 0.0f, 5, random), 7);

    std::set<int> seen;
    // The weakest of the five has a chance of about 1.2%, some 23 hits in 2000 draws, so all five
    // turn up. Without the cut to five, the other tokens would take about 7% of the draws and
    // appear in the set.
    for (int i = 0; i < 2000; ++i)
        seen.insert(sampler::choose(logits, 1.0f, 5, random));
    EXPECT_EQ(seen, std::set<int>(std::begin(best), std::end(best)));

    Random again(99), same(99);
    for (int i = 0; i < 50; ++i)
        EXPECT_EQ(sampler::choose(logits, 0.6f, 5, again), sampler::choose(logits, 0.6f, 5, same));

    // On a tie the lowest index wins.
    std::vector<float> tie(10, 1.0f);
    EXPECT_EQ(sampler::choose(tie, 0.0f, 5, random), 0);
}

TEST(Sampler, LogProbabilityIsNormalised)
{
    // The barred entry must add nothing to the sum; token 2 then comes to 3 - ln(30.19), about
    // -0.408.
    std::vector<float> logits = {1.0f, 2.0f, 3.0f, -std::numeric_limits<float>::infinity()};
    double total = 0;
    for (int i = 0; i < 3; ++i)
        total += std::exp(sampler::logProbability(logits, i));
    EXPECT_NEAR(total, 1.0, 1e-6);
    EXPECT_NEAR(sampler::logProbability(logits, 2),
                3.0 - std::log(std::exp(1.0) + std::exp(2.0) + std::exp(3.0)), 1e-6);
}

} // namespace
} // namespace quillon::whisper
