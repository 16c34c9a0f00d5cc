#pragma once

#include "core/Result.h"
#include "platform/whisper/DecodingOptions.h"

#include <cstdint>
#include <string>
#include <vector>

namespace quillon::whisper {

class ComputePool;
class DecodingState;
class WhisperModel;

// The tokens one window produced at one temperature.
struct WindowAttempt
{
    std::vector<int> tokens; // sampled, without the closing end of text
    float sumLogProb = 0;
    float averageLogProb = 0; // over every sampled token, the end of text included
    float compressionRatio = 0;
    float temperature = 0;
};

// Decoding of one prepared window (see DecodingState::prepareWindow).
namespace window {

// The forced prefix: <|startofprev|> and the prompt (its last tokens, when too many), then
// <|startoftranscript|>, the language and <|transcribe|>, plus <|notimestamps|> without
// timestamps.
std::vector<int> prefix(const WhisperModel& model, const DecodingOptions& options,
                        int languageToken);

// Decodes at the options' temperature and, while an attempt fails the compression-ratio or
// log-probability threshold, again at each higher temperature; the last attempt stands.
// The prefix is run once and its cache kept for every attempt. `seed` picks the random draws.
Result<WindowAttempt> decode(const WhisperModel& model, DecodingState& state,
                             const std::vector<int>& prefix, const DecodingOptions& options,
                             std::uint64_t seed, ComputePool& pool);

// Log-probabilities of the language tokens for the window, from one decoder step after
// <|startoftranscript|>, normalised over the languages only.
LanguageDetection detectLanguage(const WhisperModel& model, DecodingState& state,
                                 ComputePool& pool);

// Bytes of the UTF-8 text over the bytes of its zlib compression.
float compressionRatio(const std::string& text);

} // namespace window
} // namespace quillon::whisper
