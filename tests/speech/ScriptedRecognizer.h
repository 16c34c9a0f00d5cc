#pragma once
// A recogniser whose answers a test scripts: language detections and transcription results in
// call order, and a record of the options each transcription was given.

#include "speech/LocalRecognizer.h"

#include <deque>
#include <mutex>

namespace quillon::testing {

class ScriptedRecognizer : public LocalRecognizer
{
public:
    std::optional<whisper::LanguageDetection> detection;           // absent: detection fails
    std::deque<std::vector<whisper::TranscriptionResult>> results; // one entry per call
    bool hasTokenizer = true;

    mutable std::mutex lock;
    mutable std::vector<whisper::DecodingOptions> calls;

    Result<whisper::LanguageDetection> detectLanguage(const std::vector<float>&,
                                                      whisper::AudioContext) const override
    {
        if (!detection)
            return Error{ErrorKind::Malformed, QStringLiteral("no detection")};
        return *detection;
    }
    // One token per character, numbered from 100; ≥ 50257 would be special.
    std::optional<std::vector<int>> promptTokens(const QString& prompt,
                                                 std::size_t limit) const override
    {
        if (!hasTokenizer)
            return std::nullopt;
        std::vector<int> tokens;
        for (qsizetype i = 0; i <= prompt.size() && tokens.size() < limit; ++i)
            tokens.push_back(100 + int(i));
        return tokens;
    }
    Result<std::vector<whisper::TranscriptionResult>>
    transcribe(const std::vector<float>&, const whisper::DecodingOptions& options) const override
    {
        std::lock_guard guard(lock);
        calls.push_back(options);
        auto& queue = const_cast<std::deque<std::vector<whisper::TranscriptionResult>>&>(results);
        if (queue.empty())
            return std::vector<whisper::TranscriptionResult>{};
        auto next = queue.front();
        queue.pop_front();
        return next;
    }
    void unload() override {}
};

inline whisper::TranscriptionResult resultWith(std::string language,
                                               std::vector<whisper::TranscriptionSegment> segments)
{
    whisper::TranscriptionResult result;
    result.language = std::move(language);
    for (const auto& segment : segments)
        result.text += segment.text;
    result.segments = std::move(segments);
    return result;
}

} // namespace quillon::testing
