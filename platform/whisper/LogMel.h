#pragma once

#include <cstddef>
#include <vector>

namespace quillon::whisper {

class ComputePool;

// The front end: the log-mel spectrogram of one 30 s window of 16 kHz audio. The window's
// samples (zero-padded or trimmed to 30 s) are framed with a 400-point periodic Hann window
// every 160 samples, centred with reflection at the edges; the power spectrum goes through the
// mel filters; log10 is floored at 1e-10 and at the window's maximum minus 8, then mapped by
// (x + 4) / 4. The 3001st frame is dropped, leaving 3000 frames.
class LogMel
{
public:
    static constexpr int sampleRate = 16000;
    static constexpr int fftSize = 400;
    static constexpr int hopLength = 160;
    static constexpr int frames = 3000;
    static constexpr int windowSamples = frames * hopLength;

    explicit LogMel(int melBins);

    int melBins() const { return melBins_; }

    // Fills `out` with frames × melBins values, time-major (one row per frame).
    void compute(const float* samples, std::size_t count, std::vector<float>& out,
                 ComputePool& pool) const;

private:
    int melBins_;
    std::vector<float> window_;
    std::vector<float> basis_; // cosine rows then sine rows, (fftSize/2 + 1) each
    std::vector<float> filters_;
};

} // namespace quillon::whisper
