#pragma once

#include "core/Result.h"
#include "platform/whisper/ModelConfig.h"
#include "platform/whisper/SafeTensors.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quillon::whisper {

// What a speaking synthetic model writes for every window: 19 text tokens of the synthetic
// vocabulary, as about six seconds of speech give.
inline constexpr std::string_view kSpokenPhrase = " Send the report to our team before noon.";

// A Whisper-shaped model with random weights, written in the Hugging Face layout, for tests
// and benchmarks where real weights are not available. Its tokenizer is byte-level BPE with
// synthetic merges (letters, then pairs and runs of letters) and Whisper's control tokens at
// Whisper's numbers.
struct SyntheticModelSpec
{
    ModelConfig config;
    TensorType storage = TensorType::F32;
    std::uint64_t seed = 1;
    // Spread of the token embedding and of the output projection: large enough that the
    // decoder prefers some tokens clearly over others.
    float embeddingScale = 0.5f;
    // The output projection's rows of the timestamp tokens are wider still, most of all for
    // the early ones (this much at 0 s, half of it at 30 s), so that a random model emits
    // timestamps, and with them segments, in the order a real one does.
    float timestampScale = 1.8f;
    // Empty: random weights, which recognise nothing, never end a text and fail every quality
    // check. Otherwise the model speaks this phrase (platform/whisper/SpokenScript.h): English
    // beyond doubt, the phrase between timestamps, then end of text, at the random model's cost.
    std::string spokenPhrase;
};

// "tiny-80" and "tiny-128" are the small test models (80 and 128 mel bins); "tiny", "base",
// "small" and "large-v3-turbo" have the sizes of the published models.
std::optional<SyntheticModelSpec> syntheticModelSpec(std::string_view name);

Status writeSyntheticModel(const SyntheticModelSpec& design, const std::string& folder);

// Voice-like test audio at 16 kHz: harmonic tones with a moving pitch in bursts, separated by
// pauses, with a little noise; the same seed gives the same samples.
std::vector<float> syntheticAudio(double seconds, std::uint64_t seed);

} // namespace quillon::whisper
