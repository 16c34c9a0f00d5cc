/*
 * Marks which 30 ms frames of a recording hold speech, by comparing each frame's level after a
 * high-pass with a threshold drawn from the recording's own quiet part. speechMask does the
 * measuring; the functions that take the mask choose a gain, list the runs of speech, trim a span
 * or tell how much of it is voiced. frameRange turns seconds into frame indices and frameTime
 * turns them back. Fewer than 480 samples give an empty mask, which each of these functions
 * handles.
 */
#include "speech/StandInSpeechMask.h"

#include <algorithm>
#include <cmath>

namespace quillon {

namespace {

constexpr float kHighPassCutoff = 200;
constexpr float kMinimumSpeechLevel = 0.004f;
constexpr float kFloorFactor = 3;
constexpr int kSpeechHangFrames = 7;
constexpr float kTargetSpeechLevel = 0.1f;
constexpr float kMaximumGain = 60;
constexpr float kGainThreshold = 1.05f;

struct FrameRange
{
    std::size_t first = 0;
    std::size_t last = 0;
};

// Both ends round down to a frame and the end is exclusive: 0.05 to 0.10 s gives first 1 and last
// 3, so frames 1 and 2. Only the end is clamped to the mask, so a span past the recording has
// first >= last, which callers must test before indexing.
FrameRange frameRange(const SpeechMask& mask, SpeechSpan span)
{
    const auto index = [&](double seconds) {
        return std::max<long long>(0,
                                   (long long)std::floor(seconds * mask.rate) / mask.frameLength);
    };
    return {std::size_t(index(span.first)),
            std::min<std::size_t>(mask.speech.size(), std::size_t(index(span.second)))};
}

double frameTime(const SpeechMask& mask, std::size_t frame)
{
    return double(frame) * mask.frameLength / mask.rate;
}

} // namespace

HighPass::HighPass(float cutoff, float sampleRate)
{
    const float w = 6.283185f * cutoff / sampleRate;
    const float alpha = std::sin(w) / 1.4142f;
    const float a0 = 1 + alpha;
    const float cosW = std::cos(w);
    // Each coefficient is divided by a0 here, which is why step has no a0 term.
    b0 = (1 + cosW) / 2 / a0;
    b2 = b0;
    b1 = -(1 + cosW) / a0;
    a1 = -2 * cosW / a0;
    a2 = (1 - alpha) / a0;
}

SpeechMask speechMask(const std::vector<float>& samples, std::optional<float> floorCap)
{
    SpeechMask mask;
    // A trailing partial frame is ignored: 1000 samples make 2 frames and the last 40 are not
    // measured.
    const std::size_t frames = samples.size() / std::size_t(mask.frameLength);
    if (frames == 0)
        return mask;
    // One filter runs through all frames in order, because step carries its history from sample to
    // sample; a new one per frame would start each from silence.
    HighPass filter(kHighPassCutoff, float(mask.rate));
    mask.levels.reserve(frames);
    for (std::size_t frame = 0; frame < frames; ++frame) {
        float sum = 0;
        for (int i = 0; i < mask.frameLength; ++i) {
            const float y = filter.step(samples[frame * mask.frameLength + i]);
            sum += y * y;
        }
        mask.levels.push_back(std::sqrt(sum / float(mask.frameLength)));
    }
    std::vector<float> sorted = mask.levels;
    std::sort(sorted.begin(), sorted.end());
    // The level a tenth of the way up the sorted list stands for the background, so a few very
    // quiet frames do not set it.
    float floor = sorted[sorted.size() / 10];
    // The cap can only lower the floor. It matters when speech fills the recording, since even the
    // quiet tenth is then speech and would push the threshold up.
    if (floorCap && *floorCap < floor)
        floor = *floorCap;
    // A floor of 0.002 gives a threshold of 0.006; a floor of 0.001 would give 0.003, so the
    // minimum of 0.004 applies.
    const float threshold = std::max(kMinimumSpeechLevel, kFloorFactor * floor);
    mask.speech.assign(frames, false);
    for (std::size_t frame = 0; frame < frames; ++frame) {
        if (mask.levels[frame] <= threshold)
            continue;
        // Each loud frame also marks 7 frames on either side, which keeps soft starts and endings:
        // frame 3 marks 0 to 10. The test comes before the subtraction because the index is
        // unsigned and would wrap.
        const std::size_t from = frame >= kSpeechHangFrames ? frame - kSpeechHangFrames : 0;
        const std::size_t to = std::min(frames, frame + kSpeechHangFrames + 1);
        std::fill(mask.speech.begin() + long(from), mask.speech.begin() + long(to), true);
    }
    return mask;
}

float speechGain(const SpeechMask& mask)
{
    std::vector<float> speechLevels;
    for (std::size_t frame = 0; frame < mask.speech.size(); ++frame) {
        if (mask.speech[frame])
            speechLevels.push_back(mask.levels[frame]);
    }
    if (speechLevels.empty())
        return 1;
    std::sort(speechLevels.begin(), speechLevels.end());
    // The median of the marked frames, quiet neighbours included. A median of 0.02 gives a gain of
    // 5; one of 0.2 would give 0.5 and is raised to 1, so speech is never turned down.
    const float middle = speechLevels[speechLevels.size() / 2];
    if (middle <= 0)
        return 1;
    return std::clamp(kTargetSpeechLevel / middle, 1.0f, kMaximumGain);
}

std::vector<float> applyGain(const std::vector<float>& samples, float gain)
{
    if (gain <= kGainThreshold)
        return samples;
    std::vector<float> gained(samples.size());
    // tanh bends loud samples towards 1 instead of cutting them off: 0.5 at a gain of 4 becomes
    // about 0.96.
    std::transform(samples.begin(), samples.end(), gained.begin(),
                   [gain](float sample) { return std::tanh(sample * gain); });
    return gained;
}

std::vector<SpeechSpan> speechSpans(const SpeechMask& mask)
{
    std::vector<SpeechSpan> spans;
    std::optional<std::size_t> runStart;
    // Goes one step past the last frame, which counts as silence, so that a run reaching the end
    // is closed too. Frames 2 to 4 become 0.06 to 0.15 s.
    for (std::size_t frame = 0; frame <= mask.speech.size(); ++frame) {
        const bool speech = frame < mask.speech.size() && mask.speech[frame];
        if (speech && !runStart)
            runStart = frame;
        if (!speech && runStart) {
            spans.emplace_back(frameTime(mask, *runStart), frameTime(mask, frame));
            runStart.reset();
        }
    }
    return spans;
}

// A span without speech, or outside the mask, comes back unchanged and not empty.
SpeechSpan trimToSpeech(const SpeechMask& mask, SpeechSpan span)
{
    const FrameRange range = frameRange(mask, span);
    if (mask.speech.empty() || range.first >= range.last)
        return span;
    std::optional<std::size_t> firstSpeech, lastSpeech;
    for (std::size_t frame = range.first; frame < range.last; ++frame) {
        if (!mask.speech[frame])
            continue;
        if (!firstSpeech)
            firstSpeech = frame;
        lastSpeech = frame;
    }
    if (!firstSpeech)
        return span;
    std::size_t start = *firstSpeech;
    // A range that begins inside a run of speech from before it starts at its own next run.
    if (range.first > 0 && mask.speech[range.first] && mask.speech[range.first - 1]) {
        // For frames 10 to 19 with speech in 8 to 12 and 15 to 17, the start moves to 15. Without
        // a second run it stays at 10, so the tail of the earlier run is kept.
        start = range.first;
        bool pastGap = false;
        for (std::size_t frame = range.first; frame < range.last; ++frame) {
            if (!mask.speech[frame]) {
                pastGap = true;
            } else if (pastGap) {
                start = frame;
                break;
            }
        }
    }
    return {frameTime(mask, start), frameTime(mask, *lastSpeech + 1)};
}

double speechFraction(const SpeechMask& mask, SpeechSpan span)
{
    // Without a mask nothing was measured and the span counts as fully voiced; a span that covers
    // no frame counts as unvoiced.
    if (mask.speech.empty())
        return 1;
    const FrameRange range = frameRange(mask, span);
    if (range.first >= range.last)
        return 0;
    const auto voiced = std::count(mask.speech.begin() + long(range.first),
                                   mask.speech.begin() + long(range.last), true);
    return double(voiced) / double(range.last - range.first);
}

} // namespace quillon
