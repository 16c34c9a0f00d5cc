#include "platform/whisper/Sampler.h"

#include "platform/whisper/SpecialTokens.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>

namespace quillon::whisper {

namespace {

constexpr float negativeInfinity = -std::numeric_limits<float>::infinity();

void mask(std::vector<float>& logits, int begin, int end)
{
    begin = std::clamp(begin, 0, int(logits.size()));
    end = std::clamp(end, begin, int(logits.size()));
    std::fill(logits.begin() + begin, logits.begin() + end, negativeInfinity);
}

} // namespace

std::uint64_t Random::next()
{
    std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

double Random::uniform()
{
    return double(next() >> 11) * 0x1.0p-53;
}

namespace sampler {

void applyRules(std::vector<float>& logits, const std::vector<int>& sampled,
                const SpecialTokens& special, bool timestamps)
{
    const int vocabulary = int(logits.size());
    const int textEnd = special.endOfText; // tokens below it are text
    const int timestampEnd = special.timestampBegin + SpecialTokens::timestampCount;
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
    const bool penultimateWasTimestamp =
        sampled.size() < 2 || special.isTimestamp(sampled[sampled.size() - 2]);
    if (lastWasTimestamp) {
        if (penultimateWasTimestamp)
            mask(logits, special.timestampBegin, vocabulary); // a pair: text must follow
        else
            mask(logits, 0, textEnd); // a segment's end: its pair or end of text follows
    }

    const auto lastTimestamp =
        std::find_if(sampled.rbegin(), sampled.rend(),
                     [&](int token) { return special.isTimestamp(token); });
    if (lastTimestamp != sampled.rend()) {
        // An end may repeat its segment's start only as the pair that closes it.
        const bool closing = lastWasTimestamp && !penultimateWasTimestamp;
        mask(logits, special.timestampBegin, *lastTimestamp + (closing ? 0 : 1));
    }

    const std::vector<float> logProbabilities = logSoftmax(logits);
    float timestampMass = negativeInfinity;
    for (int t = special.timestampBegin; t < vocabulary; ++t) {
        const float value = logProbabilities[t];
        if (value == negativeInfinity)
            continue;
        const float high = std::max(timestampMass, value), low = std::min(timestampMass, value);
        timestampMass = high + std::log1p(std::exp(low - high));
    }
    const float bestText = *std::max_element(logProbabilities.begin(),
                                             logProbabilities.begin() + special.timestampBegin);
    if (timestampMass > bestText)
        mask(logits, 0, special.timestampBegin);
}

std::vector<float> logSoftmax(const std::vector<float>& logits)
{
    const float highest = *std::max_element(logits.begin(), logits.end());
    double sum = 0;
    for (float value : logits)
        sum += std::exp(double(value) - highest);
    const float logSum = highest + static_cast<float>(std::log(sum));
    std::vector<float> out(logits.size());
    for (std::size_t i = 0; i < logits.size(); ++i)
        out[i] = logits[i] - logSum;
    return out;
}

int choose(const std::vector<float>& logits, float temperature, int topK, Random& random)
{
    if (temperature <= 0 || topK <= 1)
        return int(std::max_element(logits.begin(), logits.end()) - logits.begin());
    std::vector<int> order(logits.size());
    std::iota(order.begin(), order.end(), 0);
    const int keep = std::min<int>(topK, int(order.size()));
    std::partial_sort(order.begin(), order.begin() + keep, order.end(), [&](int a, int b) {
        return logits[a] > logits[b] || (logits[a] == logits[b] && a < b);
    });
    std::vector<double> weights(keep);
    double total = 0;
    for (int i = 0; i < keep; ++i) {
        const float logit = logits[order[i]];
        weights[i] = logit == negativeInfinity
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
    return order[0];
}

} // namespace sampler
} // namespace quillon::whisper
