#include "platform/whisper/DecodingState.h"

#include "platform/whisper/Decoder.h"
#include "platform/whisper/Encoder.h"
#include "platform/whisper/LogMel.h"
#include "platform/whisper/WhisperModel.h"

#include <algorithm>
#include <chrono>

namespace quillon::whisper {

namespace {

double secondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

} // namespace

DecodingState::DecodingState(const WhisperModel& model)
    : cache(model.config(), decoder::crossAttentionType(model))
{
}

void DecodingState::prepareWindow(const WhisperModel& model, const float* samples,
                                  std::size_t count, ComputePool& pool)
{
    count = std::min<std::size_t>(count, LogMel::kWindowSamples);
    ++timings.windows;
    cache.length = 0;
    if (count == windowSamples.size() &&
        std::equal(samples, samples + count, windowSamples.begin())) {
        ++timings.reusedEncodings;
        return;
    }
    windowSamples.assign(samples, samples + count);
    cache.releaseWindow();
    auto start = std::chrono::steady_clock::now();
    model.logMel().compute(samples, count, mel, pool);
    timings.melSeconds += secondsSince(start);
    start = std::chrono::steady_clock::now();
    encoder::encode(model, mel, encoded, pool);
    timings.encoderSeconds += secondsSince(start);
    start = std::chrono::steady_clock::now();
    decoder::prepareCrossAttention(model, encoded, cache, pool);
    timings.decoderSeconds += secondsSince(start);
}

} // namespace quillon::whisper
