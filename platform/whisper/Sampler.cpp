/*
 * Turns one step's logits into a token number. applyRules first sets to −infinity whatever may not
 * follow the tokens sampled so far; choose then takes the best remaining token or draws among the
 * best few. logSumExp serves both the timestamp rule and logProbability, which normalises a single
 * token. The logits vector is changed in place, so a probability read after applyRules is relative
 * to the tokens still allowed. The one state kept between calls is the generator the caller passes
 * in.
 */
#include "platform/whisper/Sampler.h"

#include "platform/whisper/Kernels.h"
#include "platform/whisper/SpecialTokens.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace quillon::whisper {

namespace {

constexpr float kNegativeInfinity = -std::numeric_limits<float>::infinity();

// Both ends are clamped to the vector, and an end below its beginning becomes an empty range, so
// callers may pass bounds that cross or lie past the vocabulary.
void mask(std::vector<float>& logits, int begin, int end)
{
    begin = std::clamp(begin, 0, int(logits.size()));
    end = std::clamp(end, begin, int(logits.size()));
    std::fill(logits.begin() + begin, logits.begin() + end, kNegativeInfinity);
}

} // namespace

std::uint64_t Random::next()
{
    // The state moves on before it is mixed, and unsigned overflow simply wraps, so a seed of zero
    // works like any other.
    std::uint64_t z = (m_state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

double Random::uniform()
{
    // The top 53 bits fill a double's precision exactly; the largest result is 1 − 2^-53, so 1
    // itself never appears.
    return double(next() >> 11) * 0x1.0p-53;
}

namespace sampler {

void applyRules(std::vector<float>& logits, const std::vector<int>& sampled,
                const SpecialTokens& special, bool timestamps)
{
    const int vocabulary = int(logits.size());
    const int textEnd = special.endOfText; // tokens below it are text
    const int timestampEnd = special.timestampBegin + SpecialTokens::kTimestampCount;
    // End of text itself stays possible: the masked range begins one above it.
    mask(logits, special.endOfText + 1, special.timestampBegin);
    mask(logits, timestampEnd, vocabulary);
    if (!timestamps) {
        mask(logits, special.timestampBegin, vocabulary);
        return;
    }
    if (sampled.empty()) {
        mask(logits, 0, special.timestampBegin);
        return;
    }

    const bool lastWasTimestamp = special.isTimestamp(sampled.back());
    // A lone first token counts as a completed pair, because the opening timestamp has no partner:
    // text or end of text has to come next.
    const bool penultimateWasTimestamp =
        sampled.size() < 2 || special.isTimestamp(sampled[sampled.size() - 2]);
    if (lastWasTimestamp) {
        if (penultimateWasTimestamp)
            mask(logits, special.timestampBegin, vocabulary); // a pair: text must follow
        else
            mask(logits, 0, textEnd); // a segment's end: its pair or end of text follows
    }

    const auto lastTimestamp = std::find_if(sampled.rbegin(), sampled.rend(),
                                            [&](int token) { return special.isTimestamp(token); });
    if (lastTimestamp != sampled.rend()) {
        // An end may repeat its segment's start only as the pair that closes it.
        const bool closing = lastWasTimestamp && !penultimateWasTimestamp;
        // With a last timestamp of 50414 and text after it, the lowest one left is 50415; directly
        // after text and 50414, 50414 itself stays open as the start of the next segment.
        mask(logits, special.timestampBegin, *lastTimestamp + (closing ? 0 : 1));
    }

    // Force a timestamp when all of them together are likelier than the best text token.
    const float timestampMass = logSumExp(logits.data(), special.timestampBegin, vocabulary);
    // Raw logits can be compared here because both sides lack the same normalising term. The range
    // includes end of text, so that can be the token the timestamps have to beat.
    const float bestText =
        *std::max_element(logits.begin(), logits.begin() + special.timestampBegin);
    if (timestampMass > bestText)
        mask(logits, 0, special.timestampBegin);
}

float logSumExp(const float* logits, int begin, int end)
{
    float highest = kNegativeInfinity;
    for (int i = begin; i < end; ++i)
        highest = std::max(highest, logits[i]);
    // An empty or fully masked range ends here; going on would subtract −infinity from itself and
    // give NaN.
    if (highest == kNegativeInfinity)
        return kNegativeInfinity;
    // Taking out the highest logit keeps each exponent at or below zero, so nothing overflows: two
    // logits of 1000 sum to 2 and give about 1000.69.
    float sum = 0;
    for (int i = begin; i < end; ++i)
        sum += kernels::fastExp(logits[i] - highest);
    return highest + std::log(sum);
}

float logProbability(const std::vector<float>& logits, int token)
{
    return logits[token] - logSumExp(logits.data(), 0, int(logits.size()));
}

int choose(const std::vector<float>& logits, float temperature, int topK, Random& random)
{
    // The greedy path draws nothing, so it leaves the generator's sequence where it was.
    if (temperature <= 0 || topK <= 1)
        return int(std::max_element(logits.begin(), logits.end()) - logits.begin());
    // The topK best in one pass, best first; equal logits keep the lower number first.
    const int keep = std::min<int>(topK, int(logits.size()));
    std::vector<int> order;
    order.reserve(keep + 1);
    for (int i = 0; i < int(logits.size()); ++i) {
        if (int(order.size()) == keep && logits[i] <= logits[order.back()])
            continue;
        // upper_bound puts a newcomer behind its equals. With logits 2, 5, 5, 1 and topK 2, the
        // order grows from 0 to 1, 0, then to 1, 2 once 0 drops off; 3 is skipped.
        auto at = std::upper_bound(order.begin(), order.end(), i,
                                   [&](int a, int b) { return logits[a] > logits[b]; });
        order.insert(at, i);
        if (int(order.size()) > keep)
            order.pop_back();
    }
    std::vector<double> weights(keep);
    double total = 0;
    for (int i = 0; i < keep; ++i) {
        const float logit = logits[order[i]];
        // Weights are relative to the best logit, which gets 1. Logits 2 and 1 at temperature 0.5
        // weigh 1 and 0.135, so a uniform value of 0.9 gives a target of 1.02 and picks the
        // second.
        weights[i] = logit == kNegativeInfinity
                         ? 0.0
                         : std::exp((double(logit) - logits[order[0]]) / temperature);
        total += weights[i];
    }
    const double target = random.uniform() * total;
    double running = 0;
    for (int i = 0; i < keep; ++i) {
        running += weights[i];
        if (target < running)
            return order[i];
    }
    // Reached when every kept token is masked, as the total is then 0 and no running sum exceeds
    // the target.
    return order[0];
}

} // namespace sampler
} // namespace quillon::whisper
