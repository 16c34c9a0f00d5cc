#pragma once
// A second-order high-pass (Butterworth damping); the recognisers run every incoming sample
// through one built for 200 Hz at 16 kHz before they measure loudness. Its state runs on across
// buffers; copies are independent.

#include <cmath>

namespace quillon {

struct HighPass
{
    float b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0;
    float x1 = 0, x2 = 0, y1 = 0, y2 = 0;

    static constexpr float kSpeechCutoff = 200;
    static constexpr float kSpeechRate = 16000;

    HighPass(float cutoff, float sampleRate)
    {
        const float omega = 6.283185f * cutoff / sampleRate;
        const float s = std::sin(omega);
        const float c = std::cos(omega);
        const float alpha = s / 1.4142f;
        const float a0 = 1 + alpha;
        b0 = (1 + c) / 2 / a0;
        b2 = b0;
        b1 = -(1 + c) / a0;
        a1 = -2 * c / a0;
        a2 = (1 - alpha) / a0;
    }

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

} // namespace quillon
