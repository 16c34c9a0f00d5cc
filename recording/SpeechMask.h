#pragma once
// Which 30 ms frames of 16 kHz mono audio hold speech, the gain that brings quiet speech up to a
// target level, and the queries the recognisers ask of the mask. Pure functions.

#include <optional>
#include <utility>
#include <vector>

namespace quillon {

struct SpeechMask
{
    static constexpr int kFrameLength = 480; // 30 ms at 16 kHz
    static constexpr double kRate = 16000;

    int frameLen = kFrameLength;
    std::vector<bool> speech;  // one per whole frame, after widening
    std::vector<float> levels; // each frame's RMS after the 200 Hz high-pass
    double rate = kRate;

    std::size_t frameCount() const { return speech.size(); }
};

// A time range in seconds.
struct TimeRange
{
    double start = 0;
    double end = 0;
    friend bool operator==(const TimeRange&, const TimeRange&) = default;
};

// A frame counts as speech when its level is above the larger of this and 3 × the noise floor.
inline constexpr float kSpeechLevelMinimum = 0.004f;
// Speech frames mark this many frames on each side as speech too.
inline constexpr int kSpeechWidening = 7;

SpeechMask speechMask(const std::vector<float>& samples, std::optional<float> levelCap = {});
// 0.1 ÷ the median speech level, within 1 ... 60; 1 without speech.
float speechGain(const SpeechMask& mask);
// tanh(gain × x) for every sample; the samples unchanged when the gain is at most 1.05.
std::vector<float> applyGain(std::vector<float> samples, float gain);
TimeRange trimToSpeech(const SpeechMask& mask, TimeRange range);
double speechFraction(const SpeechMask& mask, TimeRange range);
std::vector<TimeRange> speechSpans(const SpeechMask& mask);

// The samples through the 200 Hz high-pass, from a cleared state.
std::vector<float> highPassed(const std::vector<float>& samples);

} // namespace quillon
