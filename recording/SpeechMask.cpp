/*
 * Finds speech by comparing the level of each high-passed frame with a threshold derived from the
 * recording's own noise floor, then widens each hit to its neighbours. The resulting mask is the
 * input of everything else: the gain takes the median level of its speech frames, and the range
 * queries turn seconds into frame indices and back. Queries therefore answer in whole frames, so a
 * returned edge can lie up to a frame outside the range asked for. No state outlives a call.
 */
#include "recording/SpeechMask.h"

#include "recording/HighPass.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace quillon {

namespace {

constexpr float kTargetLevel = 0.1f;
constexpr float kLargestGain = 60;
constexpr float kSmallestGainApplied = 1.05f;
// The noise floor is the level at this fraction of the sorted frames (n ÷ 4800 of n ÷ 480).
constexpr std::int64_t kFloorDivisor = 4800;

struct FrameRange
{
    std::int64_t first = 0;
    std::int64_t last = 0; // exclusive
};

// Rounds both ends down to a frame: 0.05 to 0.10 s is samples 800 to 1600, so frames 1 and 2. The
// frame holding the end is left out, and a range shorter than a frame can give first >= last,
// which callers must check.
FrameRange framesOf(const SpeechMask& mask, TimeRange range)
{
    const auto startIndex = std::int64_t(range.start * mask.rate);
    const auto endIndex = std::int64_t(range.end * mask.rate);
    return {std::max<std::int64_t>(0, startIndex / mask.frameLen),
            std::min<std::int64_t>(endIndex / mask.frameLen, std::int64_t(mask.frameCount()))};
}

double frameTime(const SpeechMask& mask, std::int64_t frame)
{
    return double(frame * mask.frameLen) / mask.rate;
}

// Must come before framesOf(), since converting a NaN, an infinity or too large a double to an
// integer is undefined. It does not check that start comes before end.
bool usable(TimeRange range)
{
    // Sample indices must fit 64 bits; callers never pass more than hours.
    constexpr double kLongest = 1e12;
    return std::isfinite(range.start) && std::isfinite(range.end) && std::abs(range.start) < kLongest
           && std::abs(range.end) < kLongest;
}

} // namespace

std::vector<float> highPassed(const std::vector<float>& samples)
{
    HighPass filter(HighPass::kSpeechCutoff, HighPass::kSpeechRate);
    std::vector<float> output(samples.size());
    for (std::size_t i = 0; i < samples.size(); ++i)
        output[i] = filter.step(samples[i]);
    return output;
}

// Audio shorter than one frame gives an empty mask, and samples after the last whole frame get no
// entry. levelCap limits the noise floor, so that a recording with hardly any pauses does not
// raise the threshold to the level of its own speech.
SpeechMask speechMask(const std::vector<float>& samples, std::optional<float> levelCap)
{
    SpeechMask mask;
    const std::size_t n = samples.size();
    if (n < std::size_t(mask.frameLen))
        return mask;
    const std::size_t frames = n / mask.frameLen;
    const std::vector<float> filtered = highPassed(samples);
    mask.levels.resize(frames);
    for (std::size_t f = 0; f < frames; ++f) {
        double sum = 0;
        for (int i = 0; i < mask.frameLen; ++i) {
            const float x = filtered[f * mask.frameLen + i];
            sum += double(x) * x;
        }
        mask.levels[f] = float(std::sqrt(sum / mask.frameLen));
    }
    std::vector<float> sorted = mask.levels;
    std::sort(sorted.begin(), sorted.end());
    // With 48000 samples there are 100 frames and the floor is sorted entry 10, so about a tenth
    // of the frames are quieter.
    float floor = sorted[std::min<std::size_t>(n / kFloorDivisor, frames - 1)];
    if (levelCap)
        floor = std::min(floor, *levelCap);
    // A floor of 0.002 gives a threshold of 0.006; a floor of 0.001 would give 0.003, so the
    // minimum of 0.004 applies.
    const float threshold = std::max(kSpeechLevelMinimum, 3 * floor);
    std::vector<bool> raw(frames);
    for (std::size_t f = 0; f < frames; ++f)
        raw[f] = mask.levels[f] > threshold;
    // Widening reads raw and writes speech; done in place, each marked frame would widen again and
    // speech would spread to the end. One lone hit marks up to 15 frames.
    mask.speech.assign(frames, false);
    for (std::size_t f = 0; f < frames; ++f) {
        if (!raw[f])
            continue;
        const std::size_t from = f >= std::size_t(kSpeechWidening) ? f - kSpeechWidening : 0;
        const std::size_t to = std::min(frames - 1, f + kSpeechWidening);
        for (std::size_t g = from; g <= to; ++g)
            mask.speech[g] = true;
    }
    return mask;
}

// The median covers the widened frames too, quiet margins included. A median of 0.02 gives a gain
// of 5; one of 0.2 would give 0.5 and is held at 1, so speech is never turned down.
float speechGain(const SpeechMask& mask)
{
    std::vector<float> speaking;
    const std::size_t frames = std::min(mask.speech.size(), mask.levels.size());
    for (std::size_t f = 0; f < frames; ++f)
        if (mask.speech[f])
            speaking.push_back(mask.levels[f]);
    if (speaking.empty())
        return 1;
    std::sort(speaking.begin(), speaking.end());
    const float median = speaking[speaking.size() / 2];
    if (median <= 0)
        return 1;
    return std::clamp(kTargetLevel / median, 1.0f, kLargestGain);
}

std::vector<float> applyGain(std::vector<float> samples, float gain)
{
    // The negated test also returns the samples unchanged for a NaN gain.
    if (!(gain > kSmallestGainApplied))
        return samples;
    for (float& x : samples)
        x = std::tanh(gain * x);
    return samples;
}

// Returns the range unchanged when there is nothing to trim by: an empty mask, an unusable or too
// short range, or no speech inside it.
TimeRange trimToSpeech(const SpeechMask& mask, TimeRange range)
{
    if (mask.frameCount() == 0 || !usable(range))
        return range;
    const FrameRange frames = framesOf(mask, range);
    if (frames.first >= frames.last)
        return range;
    std::int64_t firstSpeech = -1, lastSpeech = -1;
    for (std::int64_t f = frames.first; f < frames.last; ++f) {
        if (!mask.speech[f])
            continue;
        if (firstSpeech < 0)
            firstSpeech = f;
        lastSpeech = f;
    }
    if (firstSpeech < 0)
        return range;
    std::int64_t begin = firstSpeech;
    const bool runFromBefore = std::int64_t(range.start * mask.rate) / mask.frameLen > 0
                               && begin == frames.first && frames.first > 0
                               && mask.speech[frames.first - 1];
    // Speech already running at the range's start belongs to what came before, so the start moves
    // to the next run. With speech in frames 8–12 and 20–25 and a range of frames 10–30, the
    // result is 0.6 to 0.78 s. If no later run follows, the start stays where it was.
    if (runFromBefore) {
        std::int64_t f = frames.first;
        while (f < frames.last && mask.speech[f])
            ++f;
        while (f < frames.last && !mask.speech[f])
            ++f;
        if (f < frames.last)
            begin = f;
    }
    return {frameTime(mask, begin), frameTime(mask, lastSpeech + 1)};
}

double speechFraction(const SpeechMask& mask, TimeRange range)
{
    // Without a mask the answer is all speech, whereas an unusable or too short range counts as
    // none.
    if (mask.frameCount() == 0)
        return 1;
    if (!usable(range))
        return 0;
    const FrameRange frames = framesOf(mask, range);
    if (frames.first >= frames.last)
        return 0;
    std::int64_t speaking = 0;
    for (std::int64_t f = frames.first; f < frames.last; ++f)
        speaking += mask.speech[f] ? 1 : 0;
    return double(speaking) / double(frames.last - frames.first);
}

std::vector<TimeRange> speechSpans(const SpeechMask& mask)
{
    std::vector<TimeRange> spans;
    std::int64_t runStart = -1;
    const auto frames = std::int64_t(mask.frameCount());
    // Runs one step past the last frame, so that speech lasting to the end is closed as well.
    for (std::int64_t f = 0; f <= frames; ++f) {
        const bool speaking = f < frames && mask.speech[f];
        if (speaking && runStart < 0)
            runStart = f;
        if (!speaking && runStart >= 0) {
            spans.push_back({frameTime(mask, runStart), frameTime(mask, f)});
            runStart = -1;
        }
    }
    return spans;
}

} // namespace quillon
