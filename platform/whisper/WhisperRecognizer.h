#pragma once

#include "platform/whisper/DecodingOptions.h"
#include "platform/whisper/WhisperResult.h"

#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace quillon::whisper {

class ComputePool;
class Tokenizer;
class WhisperModel;

// The on-device recogniser: a loaded model and the operations the application asks of it.
// Every call takes its own reference to the model, so unload() frees the weights only when the
// last running decode has finished; calls after unload() fail. All calls block the calling
// thread and may run concurrently from several threads.
class WhisperRecognizer
{
public:
    static Result<std::shared_ptr<WhisperRecognizer>> create(const std::string& modelFolder);
    explicit WhisperRecognizer(std::shared_ptr<const WhisperModel> model,
                               ComputePool* pool = nullptr);

    void unload();
    bool isLoaded() const;
    std::shared_ptr<const WhisperModel> model() const;
    // Absent once unloaded.
    std::shared_ptr<const Tokenizer> tokenizer() const;

    // The language of the first 30 s, with log-probabilities over every language of the model.
    Result<LanguageDetection> detectLanguage(const std::vector<float>& samples,
                                             const std::atomic<bool>* cancel = nullptr) const;

    // 16 kHz mono samples of any length; one result per voice-activity chunk.
    Result<std::vector<TranscriptionResult>> transcribe(const std::vector<float>& samples,
                                                        const DecodingOptions& options,
                                                        DecodingTimings* timings = nullptr) const;

private:
    Result<std::shared_ptr<const WhisperModel>> loadedModel() const;

    mutable std::mutex mutex_;
    std::shared_ptr<const WhisperModel> model_;
    ComputePool& pool_;
};

} // namespace quillon::whisper
