/*
 * Turns audio into timed text by cutting it into stretches and walking each stretch window by
 * window. transcribe takes the stretches from chunksOf and hands them in order to
 * ChunkDecode::run, which prepares a window in the shared DecodingState, decodes its tokens,
 * splits them into segments and moves on by the distance the split reports. Detection and decoding
 * both read the window last prepared in the state, so prepareWindow has to come before either. The
 * first error ends the whole call, and the results gathered before it are dropped.
 */
#include "platform/whisper/Transcriber.h"

#include "platform/whisper/DecodingState.h"
#include "platform/whisper/EngineError.h"
#include "platform/whisper/LogMel.h"
#include "platform/whisper/WhisperModel.h"
#include "platform/whisper/WindowDecoder.h"
#include "platform/whisper/WindowSegments.h"

#include <algorithm>
#include <cmath>

namespace quillon::whisper::transcriber {

namespace {

// A window after the first of a chunk is decoded only when this much audio is left.
constexpr std::size_t kMinimumLaterWindow = LogMel::kSampleRate * 3 / 10;

// One object serves every chunk of a transcribe call and holds only references, so the call's
// arguments must outlive it. `samples` points at the start of the whole input, and chunk positions
// index into that.
struct ChunkDecode
{
    const WhisperModel& model;
    const float* samples;
    const DecodingOptions& options;
    DecodingState& state;
    ComputePool& pool;
    // Runs on across chunks, so that each window of a call gets its own seed: from seed 5 come 5,
    // 1000008, 2000011.
    std::uint64_t windowIndex = 0;

    Result<TranscriptionResult> run(const VoiceChunk& chunk);
};

Result<TranscriptionResult> ChunkDecode::run(const VoiceChunk& chunk)
{
    const SpecialTokens& special = model.specialTokens();
    TranscriptionResult result;
    // A local copy, so a language detected in one chunk does not carry over to the next.
    std::optional<std::string> language = options.language;
    int languageToken = -1;
    if (language) {
        languageToken = special.languageToken(*language);
        if (languageToken < 0)
            return engineError(ErrorKind::Unsupported,
                               "the model does not know the language \"" + *language + "\"");
    }

    std::size_t seek = chunk.begin;
    // The first window is decoded however short it is. The test seek < chunk.end comes first
    // because the sizes are unsigned and chunk.end - seek would wrap once seek had passed the end.
    while (seek < chunk.end && (seek == chunk.begin || chunk.end - seek >= kMinimumLaterWindow)) {
        // Cancelling gives an error in place of the result, so segments already collected for this
        // chunk are lost too.
        if (options.cancel && options.cancel->load())
            return engineError(ErrorKind::Cancelled, "decoding was cancelled");
        const std::size_t windowCount =
            std::min<std::size_t>(LogMel::kWindowSamples, chunk.end - seek);
        state.prepareWindow(model, samples + seek, windowCount, pool);
        // Reads the window prepared just above, and runs at most once per chunk because it fills
        // `language`.
        if (!language) {
            const LanguageDetection detection = window::detectLanguage(model, state, pool);
            language = detection.language;
            languageToken = special.languageToken(*language);
        }
        const auto attempt =
            window::decode(model, state, window::prefix(model, options, languageToken), options,
                           options.seed + 1000003ull * windowIndex++, pool);
        if (!attempt)
            return attempt.error();

        const double windowSeconds = double(windowCount) / LogMel::kSampleRate;
        const bool lastWindow = seek + windowCount >= chunk.end;
        const WindowSegments split = splitWindow(attempt->tokens, special, windowSeconds,
                                                 lastWindow, options.windowClipTime);
        // seek counts from the start of the input, not of the chunk: in a window that starts at 45
        // s, a piece at 2.5 s is reported at 47.5 s.
        const double offset = double(seek) / LogMel::kSampleRate;
        for (const WindowSegment& piece : split.segments) {
            TranscriptionSegment segment;
            segment.start = float(offset + piece.start);
            segment.end = float(offset + piece.end);
            segment.text = model.tokenizer().decode(piece.textTokens);
            segment.tokens = piece.textTokens;
            // These three figures belong to the decoding attempt, so all segments of one window
            // carry the same values.
            segment.averageLogProb = attempt->averageLogProb;
            segment.temperature = attempt->temperature;
            segment.compressionRatio = attempt->compressionRatio;
            result.text += segment.text;
            result.segments.push_back(std::move(segment));
        }
        // Rounded to whole hops, which keeps seek a whole number of hops away from chunk.begin.
        const auto advance = static_cast<std::size_t>(
            std::llround(split.advanceSeconds * LogMel::kSampleRate / LogMel::kHopLength) *
            LogMel::kHopLength);
        // Moves at least one hop, so the loop still ends when the split reports no advance.
        seek += std::max<std::size_t>(advance, LogMel::kHopLength);
    }
    result.language = language.value_or("");
    return result;
}

// The stretches a transcription decodes, in order.
std::vector<VoiceChunk> chunksOf(const float* samples, std::size_t count,
                                 const DecodingOptions& options)
{
    if (options.voiceActivityChunking)
        return voiceChunks(samples, count);
    // Empty input gives no chunk at all, so transcribe returns an empty list and not one empty
    // result.
    if (count == 0)
        return {};
    return {{0, count}};
}

} // namespace

Result<std::vector<TranscriptionResult>> transcribe(const WhisperModel& model, const float* samples,
                                                    std::size_t count,
                                                    const DecodingOptions& options,
                                                    DecodingState& state, ComputePool& pool)
{
    ChunkDecode decode{model, samples, options, state, pool};
    std::vector<TranscriptionResult> results;
    for (const VoiceChunk& chunk : chunksOf(samples, count, options)) {
        auto result = decode.run(chunk);
        if (!result)
            return result.error();
        results.push_back(std::move(*result));
    }
    return results;
}

// Goes through the same chunksOf as transcribe, so both start at the same sample. The end is cut
// to one window because without voice-activity chunking the only chunk is the whole audio. For a
// count of 0 it returns {0, 0}, which detectLanguage refuses when given that length.
VoiceChunk detectionWindow(const float* samples, std::size_t count, const DecodingOptions& options)
{
    const std::vector<VoiceChunk> chunks = chunksOf(samples, count, options);
    const VoiceChunk first = chunks.empty() ? VoiceChunk{0, count} : chunks.front();
    return {first.begin, std::min(first.end, first.begin + LogMel::kWindowSamples)};
}

Result<LanguageDetection> detectLanguage(const WhisperModel& model, const float* window,
                                         std::size_t count, DecodingState& state, ComputePool& pool,
                                         AudioContext context)
{
    if (count == 0)
        return engineError(ErrorKind::Malformed, "no audio to detect the language of");
    state.prepareWindow(model, window, count, pool, context);
    return window::detectLanguage(model, state, pool);
}

} // namespace quillon::whisper::transcriber
