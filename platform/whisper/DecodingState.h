#pragma once

#include "platform/whisper/DecodingOptions.h"
#include "platform/whisper/KvCache.h"

#include <vector>

namespace quillon::whisper {

class ComputePool;
class WhisperModel;

// Everything one decode changes, kept apart from the shared model so that streams decode
// concurrently: the window's mel and encoder output, the key/value caches and the timings.
class DecodingState
{
public:
    explicit DecodingState(const WhisperModel& model);

    // Computes the mel of one window (samples beyond 30 s are ignored, missing ones are
    // silence), encodes it over the audio context asked for and fills the cross-attention
    // caches; when the window holds the very samples of the last one prepared, and the same
    // context, its encoding is kept. A new window's encoding starts by handing back the last
    // one's caches, so the two never take memory together.
    void prepareWindow(const WhisperModel& model, const float* samples, std::size_t count,
                       ComputePool& pool, AudioContext context = AudioContext::wholeWindow);

    std::vector<float> windowSamples; // of the window prepared last
    int windowPositions = 0;          // its encoder positions
    std::vector<float> mel;
    std::vector<float> encoded;
    std::vector<float> logits;
    KvCache cache;
    DecodingTimings timings;
};

} // namespace quillon::whisper
