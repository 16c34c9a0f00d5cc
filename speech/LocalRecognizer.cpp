/*
 * Adapts the whisper engine to the LocalRecognizer interface: detection, transcription and
 * unloading pass straight through, while prompt tokens go by way of the engine's tokenizer. A load
 * either yields a wrapped engine or hands back the engine's own error.
 */
#include "speech/LocalRecognizer.h"

#include "platform/whisper/Tokenizer.h"
#include "platform/whisper/WhisperRecognizer.h"

namespace quillon {

namespace {

class EngineRecognizer : public LocalRecognizer
{
public:
    explicit EngineRecognizer(std::shared_ptr<whisper::WhisperRecognizer> engine)
        : m_engine(std::move(engine))
    {
    }

    Result<whisper::LanguageDetection> detectLanguage(const std::vector<float>& samples,
                                                      whisper::AudioContext context) const override
    {
        return m_engine->detectLanguage(samples, context);
    }

    std::optional<std::vector<int>> promptTokens(const QString& prompt,
                                                 std::size_t limit) const override
    {
        const auto tokenizer = m_engine->tokenizer();
        // A missing tokenizer gives nullopt, which a caller can tell apart from an empty token
        // list.
        if (!tokenizer)
            return std::nullopt;
        return tokenizer->promptTokens(prompt.toStdString(), limit);
    }

    Result<std::vector<whisper::TranscriptionResult>>
    transcribe(const std::vector<float>& samples,
               const whisper::DecodingOptions& options) const override
    {
        return m_engine->transcribe(samples, options);
    }

    void unload() override { m_engine->unload(); }

private:
    // Shared ownership: whoever passed the engine in may still hold it, so an unload through this
    // object acts on their engine too.
    std::shared_ptr<whisper::WhisperRecognizer> m_engine;
};

} // namespace

LocalRecognizerPtr engineRecognizer(std::shared_ptr<whisper::WhisperRecognizer> engine)
{
    return std::make_shared<EngineRecognizer>(std::move(engine));
}

Result<LocalRecognizerPtr> loadEngineRecognizer(const QString& modelFolder,
                                                const whisper::LoadOptions& options)
{
    auto engine = whisper::WhisperRecognizer::create(modelFolder.toStdString(), options);
    // The error is returned before the engine is dereferenced, so a wrapper is built only around
    // an engine that was created.
    if (!engine)
        return engine.error();
    return engineRecognizer(std::move(*engine));
}

} // namespace quillon
