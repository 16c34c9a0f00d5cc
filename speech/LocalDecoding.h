#pragma once
// Turning 16 kHz audio into transcript segments with a loaded on-device recogniser: the language
// to decode in, the prompt from vocabulary terms, and the filters against text the recogniser
// invents (credits, closing thanks, lone hesitations, prompt echoes, unsure or silent spans).
// Everything runs on the caller's thread and blocks it while the recogniser works.

#include "recording/SpeechMask.h"
#include "speech/LocalRecognitionError.h"
#include "speech/LocalRecognizer.h"
#include "speech/TranscriptOutput.h"

#include <atomic>

namespace quillon {

// "minLanguageConfidence", 0.7 when absent or not a number.
double languageConfidenceThreshold();

struct SpokenLanguageChoice
{
    std::optional<QString> forced;
    std::optional<QString> detected;
};
SpokenLanguageChoice
detectSpokenLanguage(const LocalRecognizer& recognizer, const std::vector<float>& samples,
                     whisper::AudioContext context = whisper::AudioContext::wholeWindow);

// Vocabulary terms as a prompt: trimmed, 2 to 40 characters, case-insensitively unique, at most
// 300 characters with separators, joined by ", ".
QString promptText(const std::vector<QString>& terms);

struct DecodedAudio
{
    std::vector<SpeechSegment> segments; // by start time, on the recording's time line
    std::optional<QString> language;     // of the recogniser's first result
    bool promptUsed = false;
};

// LocalRecognitionError with the recogniser's text when it fails.
LocalResult<DecodedAudio> decodeAudio(const LocalRecognizer& recognizer,
                                      const std::vector<float>& samples, const SpeechMask& mask,
                                      const std::optional<QString>& language, const QString& prompt,
                                      double timeOffset, const std::atomic<bool>* cancel = nullptr);

// The samples of the frames the mask marks as speech, in order, stopping once thirty seconds
// (480000 samples) are gathered.
std::vector<float> voicedAudio(const std::vector<float>& samples, const SpeechMask& mask);

// The decoding options of every call.
whisper::DecodingOptions localDecodingOptions(const std::optional<QString>& language,
                                              std::optional<std::vector<int>> promptTokens);

} // namespace quillon
