#pragma once

#include "core/Result.h"
#include "platform/whisper/DecodingOptions.h"
#include "platform/whisper/LoadOptions.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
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
    static Result<std::shared_ptr<WhisperRecognizer>> create(const std::string& modelFolder,
                                                             const LoadOptions& options = {});
    explicit WhisperRecognizer(std::shared_ptr<const WhisperModel> model,
                               ComputePool* pool = nullptr);
    ~WhisperRecognizer();

    void unload();
    bool isLoaded() const;
    std::shared_ptr<const WhisperModel> model() const;
    // Absent once unloaded.
    std::shared_ptr<const Tokenizer> tokenizer() const;

    // The language of the first window a transcription with the default options decodes, with
    // log-probabilities over every language of the model. Over the whole window its encoding is
    // kept for the transcription; over the audio heard it costs a fraction of one. The window
    // and context of the last detection are answered again without encoding them: a stream
    // whose language has not locked detects on the same thirty seconds of voiced audio at every
    // segment, with transcriptions in between.
    Result<LanguageDetection> detectLanguage(const std::vector<float>& samples,
                                             AudioContext context = AudioContext::wholeWindow,
                                             const std::atomic<bool>* cancel = nullptr) const;

    // Windows put through the encoder since the recogniser was made, and their encoder
    // positions (1500 a whole window); a window whose encoding an earlier call left behind is
    // not counted.
    std::uint64_t encodedWindows() const;
    std::uint64_t encodedPositions() const;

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
    std::optional<LanguageDetection> keptDetection(const std::shared_ptr<const WhisperModel>& model,
                                                   std::span<const float> window,
                                                   AudioContext context) const;
    void keepDetection(const std::shared_ptr<const WhisperModel>& model,
                       std::span<const float> window, AudioContext context,
                       const LanguageDetection& detection) const;

    struct KeptDetection
    {
        std::vector<float> window;
        AudioContext context;
        LanguageDetection detection;
    };

    mutable std::mutex m_mutex;
    std::shared_ptr<const WhisperModel> m_model;          // guarded by m_mutex
    mutable std::unique_ptr<DecodingState> m_keptState;   // guarded by m_mutex; of m_model
    mutable std::optional<KeptDetection> m_keptDetection; // guarded by m_mutex; of m_model
    ComputePool& m_pool;
    mutable std::atomic<std::uint64_t> m_encodedWindows{0};
    mutable std::atomic<std::uint64_t> m_encodedPositions{0};
};

} // namespace quillon::whisper
