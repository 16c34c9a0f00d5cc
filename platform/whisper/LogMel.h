#pragma once

#include <cstddef>
#include <vector>

namespace quillon::whisper {

class ComputePool;

// The front end: the log-mel spectrogram of one 30 s window of 16 kHz audio. The window's
// samples (zero-padded or trimmed to 30 s) are framed with a 400-point periodic Hann window
// every 160 samples, centred with reflection at the edges; the power spectrum goes through the
// mel filters; log10 is floored at 1e-10 and at the window's maximum minus 8, then mapped by
// (x + 4) / 4. The 3001st frame is dropped, leaving 3000 kFrames.
class LogMel
{
public:
    static constexpr int kSampleRate = 16000;
    static constexpr int kFftSize = 400;
    static constexpr int kHopLength = 160;
    static constexpr int kFrames = 3000;
    static constexpr int kWindowSamples = kFrames * kHopLength;

    explicit LogMel(int melBins);

    int melBins() const { return m_melBins; }

    // Fills `out` with kFrames × melBins values, time-major (one row per frame).
    void compute(const float* samples, std::size_t count, std::vector<float>& out,
                 ComputePool& pool) const;

private:
    int m_melBins;
    std::vector<float> m_window;
    std::vector<float> m_basis; // cosine rows then sine rows, (kFftSize/2 + 1) each
    std::vector<float> m_filters;
};

} // namespace quillon::whisper
