/*
 * Prepares one audio window for decoding and remembers its samples, so that a repeat with the same
 * context skips the mel, the encoder and the cross-attention. On a miss these three stages run in
 * that order, each reading the previous one's output. Timings accumulate across windows.
 */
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

// An encoder position covers two mel frames: 20 ms.
constexpr std::size_t kSamplesPerPosition = 2 * LogMel::kHopLength;
constexpr int kPositionsPerSecond = LogMel::kSampleRate / int(kSamplesPerPosition);

int encoderPositions(const ModelConfig& config, std::size_t count, AudioContext context)
{
    if (context == AudioContext::wholeWindow)
        return config.audioPositions;
    // Part seconds round up: 2.3 s of audio becomes 3 s, or 150 positions. The clamp gives empty
    // input one second and stops at the model's full window.
    const std::size_t seconds = (count + LogMel::kSampleRate - 1) / LogMel::kSampleRate;
    return std::clamp(int(seconds) * kPositionsPerSecond, kPositionsPerSecond,
                      config.audioPositions);
}

} // namespace

DecodingState::DecodingState(const WhisperModel& model)
    : cache(model.config(), decoder::crossAttentionType(model))
{
}

void DecodingState::prepareWindow(const WhisperModel& model, const float* samples,
                                  std::size_t count, ComputePool& pool, AudioContext context)
{
    // Clipping before the comparison lets longer input match on its first 30 s.
    count = std::min<std::size_t>(count, LogMel::kWindowSamples);
    const int positions = encoderPositions(model.config(), count, context);
    ++timings.windows;
    // Tokens of the previous decode are dropped even when the encoding is reused.
    cache.length = 0;
    // The size test comes first and keeps std::equal within windowSamples.
    if (count == windowSamples.size() && positions == windowPositions &&
        std::equal(samples, samples + count, windowSamples.begin())) {
        ++timings.reusedEncodings;
        return;
    }
    windowSamples.assign(samples, samples + count);
    windowPositions = positions;
    timings.encodedPositions += positions;
    cache.releaseWindow();
    auto start = std::chrono::steady_clock::now();
    model.logMel().compute(samples, count, mel, pool);
    timings.melSeconds += secondsSince(start);
    start = std::chrono::steady_clock::now();
    encoder::encode(model, mel, positions, encoded, pool);
    timings.encoderSeconds += secondsSince(start);
    start = std::chrono::steady_clock::now();
    decoder::prepareCrossAttention(model, encoded, cache, pool);
    timings.decoderSeconds += secondsSince(start);
}

} // namespace quillon::whisper
