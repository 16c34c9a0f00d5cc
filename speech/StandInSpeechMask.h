#pragma once
// Stand-in for the recording subsystem's speech mask and high-pass filter, with the interface it
// is building (recording/): the on-device recognisers need them before that lands. Replace the
// include with the recording subsystem's header once it is on main and delete this file.

#include <optional>
#include <utility>
#include <vector>

namespace quillon {

// Second-order Butterworth high-pass in 32-bit floats; the state carries over between calls.
struct HighPass
{
    float b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0;
    float x1 = 0, x2 = 0, y1 = 0, y2 = 0;

    HighPass(float cutoff, float sampleRate);
    float step(float x)
    {
        const float y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
        x2 = x1;
        x1 = x;
        y2 = y1;
        y1 = y;
        return y;
    }
};

struct SpeechMask
{
    int frameLength = 480;
    std::vector<bool> speech;  // one flag per whole frame
    std::vector<float> levels; // RMS of each frame after a 200 Hz high-pass
    int rate = 16000;
};

using SpeechSpan = std::pair<double, double>; // [start, end] in seconds

SpeechMask speechMask(const std::vector<float>& samples, std::optional<float> floorCap = {});
float speechGain(const SpeechMask& mask);
std::vector<float> applyGain(const std::vector<float>& samples, float gain);
std::vector<SpeechSpan> speechSpans(const SpeechMask& mask);
SpeechSpan trimToSpeech(const SpeechMask& mask, SpeechSpan span);
double speechFraction(const SpeechMask& mask, SpeechSpan span);

} // namespace quillon
