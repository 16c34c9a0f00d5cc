#pragma once

#include "core/Result.h"
#include "platform/whisper/DecodingOptions.h"
#include "platform/whisper/VoiceChunker.h"

#include <cstddef>
#include <vector>

namespace quillon::whisper {

class ComputePool;
class DecodingState;
class WhisperModel;

// Transcription of audio of any length: voice-activity chunks of at most 30 s, each decoded
// window by window (seeking by the last timestamp), with times global to the input.
namespace transcriber {

// One result per chunk that holds sound. Without a language in the options each chunk's
// language is detected on its first window. The prompt, when given, conditions every window;
// earlier windows' text does not, which keeps one bad window from repeating itself.
Result<std::vector<TranscriptionResult>> transcribe(const WhisperModel& model, const float* samples,
                                                    std::size_t count,
                                                    const DecodingOptions& options,
                                                    DecodingState& state, ComputePool& pool);

// The window that a transcription with these options decodes first: the first 30 s of the
// first chunk that holds sound, or of the audio when all of it is silence.
VoiceChunk detectionWindow(const float* samples, std::size_t count, const DecodingOptions& options);

// The language of that window (samples [begin, end) of the audio), encoded over `context`. The
// whole window's encoding is left in the state for the transcription.
Result<LanguageDetection> detectLanguage(const WhisperModel& model, const float* window,
                                         std::size_t count, DecodingState& state, ComputePool& pool,
                                         AudioContext context);

} // namespace transcriber
} // namespace quillon::whisper
