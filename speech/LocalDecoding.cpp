/*
 * Chooses a decoding language, builds a vocabulary prompt, runs the recogniser and filters what it
 * returns. A caller first gathers voiced audio and detects the language from it, then passes the
 * chosen language and prompt to decodeAudio with the full samples and their speech mask. Decoding
 * retries once without the prompt if the prompted result holds no text. Each segment then has to
 * pass checks on confidence, position, speech content and known phrases before its span is
 * narrowed and moved to the recording's time line. Samples and mask must describe the same audio,
 * because times and frame positions are compared directly.
 */
#include "speech/LocalDecoding.h"

#include "core/Text.h"
#include "platform/Defaults.h"
#include "services/L.h"
#include "speech/ChineseScript.h"
#include "speech/DebugLine.h"
#include "speech/SpeechText.h"

#include <algorithm>
#include <cmath>
#include <set>

namespace quillon {

namespace {

constexpr double kDefaultLanguageConfidence = 0.7;
constexpr int kSampleRate = 16000;
// Language detection and a streamed segment read at most thirty seconds of voiced audio.
constexpr std::size_t kMaximumVoicedSamples = 480000;

constexpr int kMinimumTermCharacters = 2;
constexpr int kMaximumTermCharacters = 40;
constexpr int kMaximumPromptCharacters = 300;
constexpr int kTermSeparatorCharacters = 2;
constexpr std::size_t kMaximumPromptTokens = 150;

constexpr float kMinimumAverageLogProb = -1.2f;
constexpr double kEndMargin = 0.1;
constexpr double kMinimumSingleCharacterSeconds = 0.25;
constexpr double kMinimumSingleCharacterSpeech = 0.5;
constexpr double kMinimumSpeechFraction = 0.15;
constexpr int kMinimumEchoCharacters = 7;

// Matched anywhere in the lowercased text, so one hit drops the whole segment; entries must be
// lowercase.
const std::vector<QString>& creditPhrases()
{
    static const std::vector<QString> phrases{"thank you for watching",
                                              "thanks for watching",
                                              "please subscribe",
                                              "subtitles by",
                                              "字幕由",
                                              "请不吝点赞",
                                              "感谢观看",
                                              "謝謝觀看",
                                              "ご視聴ありがとう",
                                              "amara.org"};
    return phrases;
}

// Matched only at the start of the lowercased text, since these words can also occur inside an
// ordinary sentence.
const std::vector<QString>& creditPrefixes()
{
    static const std::vector<QString> prefixes{"字幕:", "字幕：", "字幕by"};
    return prefixes;
}

// Compared with the whole text after lowercasing, reduction to letters and conversion to
// simplified characters. Entries therefore have no spaces or punctuation: "Thank you." is looked
// up as "thankyou", while a longer sentence containing those words stays.
const std::set<QString>& closingPhrases()
{
    static const std::set<QString> phrases{"谢谢大家", "谢谢",   "谢谢观看", "感谢收看",
                                           "thankyou", "thanks", "bye",      "you"};
    return phrases;
}

// Removes markers of the form <|...|>, so "<|en|> Hello" becomes "Hello" and a text of markers
// alone becomes empty.
QString withoutSpecialTokens(const QString& text)
{
    static const text::Regex specialToken(QStringLiteral("<\\|[^|]*\\|>"));
    return specialToken.replaceAll(text, u"").trimmed();
}

std::optional<double> logProbOf(const whisper::LanguageDetection& detection, const QString& code)
{
    const std::string key = code.toStdString();
    for (const auto& [language, logProb] : detection.logProbs) {
        if (language == key)
            return logProb;
    }
    return std::nullopt;
}

void printLanguageLine(const whisper::LanguageDetection& detection,
                       const std::optional<QString>& forced)
{
    if (!debugLinesEnabled())
        return;
    // Sorted as a copy, because the detection result is const and its order belongs to the caller.
    auto ranked = detection.logProbs;
    std::sort(ranked.begin(), ranked.end(),
              [](const auto& a, const auto& b) { return a.second > b.second; });
    QStringList top;
    for (std::size_t i = 0; i < std::min<std::size_t>(3, ranked.size()); ++i) {
        top << QStringLiteral("\"%1=%2\"")
                   .arg(QString::fromStdString(ranked[i].first))
                   .arg(std::exp(double(ranked[i].second)), 0, 'f', 2);
    }
    debugLine(QStringLiteral("[debug] language: %1 [%2] forced: %3")
                  .arg(QString::fromStdString(detection.language), top.join(", "),
                       forced.value_or(QStringLiteral("no"))));
}

bool hasAnyText(const std::vector<whisper::TranscriptionResult>& results)
{
    return std::any_of(results.begin(), results.end(), [](const auto& result) {
        return !withoutSpecialTokens(QString::fromStdString(result.text)).isEmpty();
    });
}

LocalResult<std::vector<whisper::TranscriptionResult>>
transcribe(const LocalRecognizer& recognizer, const std::vector<float>& samples,
           const whisper::DecodingOptions& options)
{
    auto results = recognizer.transcribe(samples, options);
    if (!results)
        return LocalRecognitionError(results.error().message);
    return std::move(*results);
}

// The segment's text when it survives the filters, with its span narrowed to speech.
struct Kept
{
    QString text;
    TimeRange span;
};

// Works in seconds from the start of the decoded samples, as the mask does; the caller adds the
// time offset afterwards. `promptInForce` must describe the run that produced this segment, not
// whether a prompt was asked for.
std::optional<Kept> filterSegment(const whisper::TranscriptionSegment& segment,
                                  const SpeechMask& mask, double duration, const QString& language,
                                  const QString& prompt, bool promptInForce)
{
    if (segment.averageLogProb < kMinimumAverageLogProb)
        return std::nullopt;
    const QString text = withoutSpecialTokens(QString::fromStdString(segment.text));
    TimeRange span{segment.start, segment.end};
    // A segment starting in the last tenth of a second is dropped: with 10 s of audio, that is a
    // start of 9.9 s or later. An end beyond the audio is merely cut back below.
    if (span.start >= duration - kEndMargin)
        return std::nullopt;
    const QString key = lettersAndDigits(text);
    if (key.isEmpty())
        return std::nullopt;
    span.end = std::min(span.end, duration);

    // Counted in code points, so a rare Chinese character stored as two UTF-16 units still counts
    // as one.
    const auto keyScalars = key.toUcs4();
    if (keyScalars.size() == 1) {
        if (hesitationCharacters().contains(keyScalars.front()))
            return std::nullopt;
        // A lone character needs stronger evidence than longer text: at least 0.25 s after
        // narrowing, with at least half of that marked as speech.
        const TimeRange narrowed = trimToSpeech(mask, span);
        if (narrowed.end - narrowed.start < kMinimumSingleCharacterSeconds ||
            speechFraction(mask, narrowed) < kMinimumSingleCharacterSpeech)
            return std::nullopt;
    }
    // Measured on the span before narrowing. Trimming the silence first would raise the fraction
    // and let mostly silent segments through.
    if (speechFraction(mask, span) < kMinimumSpeechFraction)
        return std::nullopt;

    const QString lower = text::rootLower(text);
    for (const QString& phrase : creditPhrases()) {
        if (lower.contains(phrase))
            return std::nullopt;
    }
    for (const QString& prefix : creditPrefixes()) {
        if (lower.startsWith(prefix))
            return std::nullopt;
    }
    if (closingPhrases().contains(toSimplified(lettersOnly(lower))))
        return std::nullopt;
    // A verbatim piece of the prompt is taken for an echo. The seven-character minimum lets short
    // vocabulary terms through, since the speaker may really have said them; without a prompt in
    // force the check does not apply.
    if (promptInForce && text::graphemeCount(text) >= kMinimumEchoCharacters &&
        prompt.contains(text))
        return std::nullopt;

    span = trimToSpeech(mask, span);
    // Japanese shares characters with Chinese, so text with kana, or decoded as Japanese, must
    // skip the script conversion, which could replace its kanji.
    const bool keepsScript = containsKana(text) || language == u"ja";
    return Kept{keepsScript ? text : applyChineseScript(text, currentUILanguage()), span};
}

} // namespace

double languageConfidenceThreshold()
{
    const QVariant value = platform::settings()->object(QStringLiteral("minLanguageConfidence"));
    return platform::Defaults::isNumber(value) ? value.toDouble() : kDefaultLanguageConfidence;
}

SpokenLanguageChoice detectSpokenLanguage(const LocalRecognizer& recognizer,
                                          const std::vector<float>& samples,
                                          whisper::AudioContext context)
{
    const QStringList spoken = platform::settings()
                                   ->stringArray(QStringLiteral("spokenLanguages"))
                                   .value_or(QStringList{});
    // With one listed language there is nothing to choose, so detection is skipped and that
    // language is reported as both forced and detected.
    if (spoken.size() == 1)
        return {spoken.front(), spoken.front()};
    const auto detection = recognizer.detectLanguage(samples, context);
    // A failed detection is not an error here: both fields stay empty and decoding runs without a
    // set language.
    if (!detection)
        return {};
    const QString detected = QString::fromStdString(detection->language);
    std::optional<QString> forced;
    if (spoken.isEmpty() || spoken.contains(detected)) {
        const auto logProb = logProbOf(*detection, detected);
        // The score is a natural logarithm. At the default threshold of 0.7, a score of -0.22
        // (about 0.80) forces the language; -0.69 (about 0.50) leaves it open, though it is still
        // returned as detected.
        if (logProb && std::exp(*logProb) >= languageConfidenceThreshold())
            forced = detected;
    } else {
        // The listed language the recogniser finds likeliest; the first one when it knows none.
        QString best = spoken.front();
        std::optional<double> bestLogProb = logProbOf(*detection, best);
        for (qsizetype i = 1; i < spoken.size(); ++i) {
            const auto logProb = logProbOf(*detection, spoken[i]);
            // No confidence threshold applies in this branch, so one of the listed languages is
            // always forced. The strict comparison keeps the earlier entry on a tie.
            if (logProb && (!bestLogProb || *logProb > *bestLogProb)) {
                best = spoken[i];
                bestLogProb = logProb;
            }
        }
        forced = best;
    }
    printLanguageLine(*detection, forced);
    return {forced, detected};
}

QString promptText(const std::vector<QString>& terms)
{
    QStringList taken;
    std::set<QString> seen;
    qsizetype used = 0;
    for (const QString& term : terms) {
        const QString trimmed = term.trimmed();
        const qsizetype length = text::graphemeCount(trimmed);
        if (length < kMinimumTermCharacters || length > kMaximumTermCharacters)
            continue;
        // Uniqueness is judged on the lowercased term, but the first spelling met is the one kept.
        if (!seen.insert(text::rootLower(trimmed)).second)
            continue;
        // Stops at the first term that does not fit instead of trying shorter ones, so the order
        // of the terms sets their priority. Seven terms of 40 characters use 7 × 42 = 294; a
        // further term of 6 still fits at exactly 300, one of 7 ends the list.
        if (used + length > kMaximumPromptCharacters)
            break;
        used += length + kTermSeparatorCharacters;
        taken << trimmed;
    }
    return taken.join(QStringLiteral(", "));
}

whisper::DecodingOptions localDecodingOptions(const std::optional<QString>& language,
                                              std::optional<std::vector<int>> promptTokens)
{
    whisper::DecodingOptions options;
    if (language)
        options.language = language->toStdString();
    // Decoding starts at temperature 0 and may fall back five times in steps of 0.2, so it reaches
    // 1.0 at most.
    options.temperature = 0;
    options.temperatureIncrement = 0.2f;
    options.temperatureFallbackCount = 5;
    options.sampleLength = 224;
    options.topK = 5;
    // The filters and the narrowing to speech depend on segment times, so timestamps must stay on.
    options.timestamps = true;
    options.promptTokens = std::move(promptTokens);
    options.compressionRatioThreshold = 2.4f;
    options.logProbThreshold = -1.0f;
    options.windowClipTime = 1.0f;
    options.voiceActivityChunking = true;
    return options;
}

std::vector<float> voicedAudio(const std::vector<float>& samples, const SpeechMask& mask)
{
    std::vector<float> voiced;
    // The limit is tested before a whole frame is appended, so the last frame may carry the result
    // slightly past it. Pauses are cut out, which makes positions in the result useless as
    // recording times.
    for (std::size_t frame = 0; frame < mask.speech.size() && voiced.size() < kMaximumVoicedSamples;
         ++frame) {
        if (!mask.speech[frame])
            continue;
        // The frame number gives the sample offset directly: with 320-sample frames, frame 3
        // covers samples 960 to 1279. `samples` must reach the end of each frame marked as speech.
        const auto begin = samples.begin() + long(frame * std::size_t(mask.frameLen));
        voiced.insert(voiced.end(), begin, begin + mask.frameLen);
    }
    return voiced;
}

LocalResult<DecodedAudio> decodeAudio(const LocalRecognizer& recognizer,
                                      const std::vector<float>& samples, const SpeechMask& mask,
                                      const std::optional<QString>& language, const QString& prompt,
                                      double timeOffset, const std::atomic<bool>* cancel)
{
    // Only the caller's prompt conditions the decoder: the engine never feeds an earlier
    // window's text into a later one, which keeps one wrong window from repeating itself.
    std::optional<std::vector<int>> promptTokens;
    if (!prompt.isEmpty())
        promptTokens = recognizer.promptTokens(prompt, kMaximumPromptTokens);
    whisper::DecodingOptions options = localDecodingOptions(language, promptTokens);
    options.cancel = cancel;
    auto transcribed = transcribe(recognizer, samples, options);
    if (!transcribed)
        return transcribed.error();
    bool promptInForce = options.promptTokens.has_value();
    // A prompt can leave the decoder with nothing but special tokens. The second run reuses the
    // same options, including the cancel flag, and clearing `promptInForce` also turns off the
    // echo filter and reports the prompt as unused.
    if (promptInForce && !hasAnyText(*transcribed)) {
        debugLine(QStringLiteral("[debug] 带提示词的结果为空，改为无提示词重试"));
        options.promptTokens.reset();
        promptInForce = false;
        transcribed = transcribe(recognizer, samples, options);
        if (!transcribed)
            return transcribed.error();
    }
    const std::vector<whisper::TranscriptionResult>& results = *transcribed;

    const double duration = double(samples.size()) / kSampleRate;
    DecodedAudio decoded;
    decoded.promptUsed = promptInForce;
    if (!results.empty())
        decoded.language = QString::fromStdString(results.front().language);
    for (const auto& result : results) {
        // The caller's language wins over the one the result names; it decides whether the Chinese
        // script conversion is skipped.
        const QString resultLanguage = language.value_or(QString::fromStdString(result.language));
        for (const auto& segment : result.segments) {
            debugLine(QStringLiteral("[debug] seg %1 %2 logprob=%3 %4")
                          .arg(segment.start + timeOffset)
                          .arg(segment.end + timeOffset)
                          .arg(segment.averageLogProb)
                          .arg(QString::fromStdString(segment.text)));
            const auto kept =
                filterSegment(segment, mask, duration, resultLanguage, prompt, promptInForce);
            if (kept) {
                // The offset is added only after filtering: with an offset of 12 s, a kept span of
                // 1.5 to 3 s is stored as 13.5 to 15 s.
                decoded.segments.push_back({.start = kept->span.start + timeOffset,
                                            .end = kept->span.end + timeOffset,
                                            .text = kept->text});
            }
        }
    }
    // Narrowing can move a segment's start, so order is restored here; segments with equal starts
    // keep the recogniser's order.
    std::stable_sort(decoded.segments.begin(), decoded.segments.end(),
                     [](const auto& a, const auto& b) { return a.start < b.start; });
    return decoded;
}

} // namespace quillon
