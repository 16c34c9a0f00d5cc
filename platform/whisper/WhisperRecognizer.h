#pragma once

#include "core/Result.h"
#include "platform/whisper/DecodingOptions.h"

#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace quillon::whisper {

class ComputePool;
class DecodingState;
class Tokenizer;
class WhisperModel;

// The on-device recogniser: a loaded model and the operations the application asks of it.
// Every call takes its own reference to the model, so unload() frees the weights only when the
// last running decode has finished; calls after unload() fail. All calls block the calling
// thread and may run concurrently from several threads. The state of the last call is kept
// until the next one (or unload()), so that transcribing the audio whose language was just
// detected encodes its first window once.
class WhisperRecognizer
{
public:
    static Result<std::shared_ptr<WhisperRecognizer>> create(const std::string& modelFolder);
    explicit WhisperRecognizer(std::shared_ptr<const WhisperModel> model,
                               ComputePool* pool = nullptr);
    ~WhisperRecognizer();

    void unload();
    bool isLoaded() const;
    std::shared_ptr<const WhisperModel> model() const;
    // Absent once unloaded.
    std::shared_ptr<const Tokenizer> tokenizer() const;

    // The language of the first window a transcription with the default options decodes (its
    // encoding is kept for it), with log-probabilities over every language of the model.
    Result<LanguageDetection> detectLanguage(const std::vector<float>& samples,
                                             const std::atomic<bool>* cancel = nullptr) const;

    // 16 kHz mono samples of any length; one result per voice-activity chunk.
    Result<std::vector<TranscriptionResult>> transcribe(const std::vector<float>& samples,
                                                        const DecodingOptions& options,
                                                        DecodingTimings* timings = nullptr) const;

private:
    Result<std::shared_ptr<const WhisperModel>> loadedModel() const;
    // The kept state when it belongs to this model, else a new one; a call owns it meanwhile.
    std::unique_ptr<DecodingState>
    takeState(const std::shared_ptr<const WhisperModel>& model) const;
    void keepState(const std::shared_ptr<const WhisperModel>& model,
                   std::unique_ptr<DecodingState> state) const;

    mutable std::mutex m_mutex;
    std::shared_ptr<const WhisperModel> m_model;        // guarded by m_mutex
    mutable std::unique_ptr<DecodingState> m_keptState; // guarded by m_mutex; of m_model
    ComputePool& m_pool;
};

} // namespace quillon::whisper
