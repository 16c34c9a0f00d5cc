#pragma once
// What the on-device transcription asks of a loaded recogniser. The engine in platform/whisper
// answers it; tests script it to drive the decoding rules with chosen engine results.

#include "core/Result.h"
#include "platform/whisper/DecodingOptions.h"
#include "platform/whisper/LoadOptions.h"

#include <QString>

#include <memory>
#include <optional>
#include <vector>

namespace quillon {

namespace whisper {
class WhisperRecognizer;
}

class LocalRecognizer
{
public:
    virtual ~LocalRecognizer() = default;

    // Over the whole 30-s window, as a transcription encodes it, or over the audio heard only.
    virtual Result<whisper::LanguageDetection>
    detectLanguage(const std::vector<float>& samples, whisper::AudioContext context) const = 0;
    // The ordinary text tokens of one space and the prompt, at most `limit` of them; none when
    // the recogniser has no tokenizer.
    virtual std::optional<std::vector<int>> promptTokens(const QString& prompt,
                                                         std::size_t limit) const = 0;
    virtual Result<std::vector<whisper::TranscriptionResult>>
    transcribe(const std::vector<float>& samples,
               const whisper::DecodingOptions& options) const = 0;
    // Frees the model once no running call holds it any more.
    virtual void unload() = 0;
};

using LocalRecognizerPtr = std::shared_ptr<LocalRecognizer>;

// The engine's recogniser behind this interface.
LocalRecognizerPtr engineRecognizer(std::shared_ptr<whisper::WhisperRecognizer> engine);

// The engine's recogniser for a model folder (config.json, model.safetensors, tokenizer.json).
Result<LocalRecognizerPtr> loadEngineRecognizer(const QString& modelFolder,
                                                const whisper::LoadOptions& options);

} // namespace quillon
