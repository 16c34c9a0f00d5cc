#pragma once
// The microphone meter's reading of one buffer: its level in dB over a noise floor that follows
// every quieter buffer at once and creeps up slowly otherwise, so steady noise reads 0 and a
// voice above it moves the meter. The smoothing between buffers is the caller's, and so is the
// cutting of the capture into buffers of kBufferFrames, which the creep and the smoothing assume.

#include <span>

namespace quillon::onboarding {

class MeterLevel
{
public:
    static constexpr int kBufferFrames = 1024;
    static constexpr double kSilenceDb = -60;
    static constexpr double kFloorCreepDb = 0.02;  // per buffer
    static constexpr double kZeroAboveFloorDb = 8; // reads 0
    static constexpr double kRangeDb = 26;         // 8 + 26 dB above the floor reads 1
    static constexpr double kSmoothing = 0.5;      // weight of the new reading

    // The raw level of one buffer of mono samples, 0 to 1.
    double read(std::span<const float> samples);

    // The smoothed meter value from the previous one and a new raw level.
    static double smooth(double previous, double raw)
    {
        return raw * kSmoothing + previous * (1 - kSmoothing);
    }

private:
    double m_floor = 0;
    bool m_first = true;
};

} // namespace quillon::onboarding
