/*
 * Turns one stored recording into a transcript in a single pass, as a coroutine that stops at the
 * first step that fails. The model must be on disk before the audio is read, and the audio must be
 * long enough before the recogniser is loaded, so a very short file costs no load. The speech mask
 * taken from the raw samples then drives the rest: it sets the gain, picks the voiced frames for
 * language detection, filters the decoded segments and supplies the stored speech spans. Too
 * little audio or speech is a success with an empty transcript, not an error.
 */
#include "speech/FileTranscription.h"

#include "core/Clock.h"
#include "platform/Defaults.h"
#include "platform/whisper/ComputePool.h"
#include "recording/AudioLoading.h"
#include "services/L.h"
#include "services/SessionStore.h"
#include "speech/DebugLine.h"
#include "speech/LocalDecoding.h"
#include "speech/LocalModel.h"

#include <QDir>

#include <cmath>

namespace quillon {

namespace {

constexpr std::size_t kMinimumSamples = 8000; // half a second

TranscriptOutput emptyResult()
{
    return TranscriptOutput{.model = QStringLiteral("local")};
}

} // namespace

void printStageTime(const QString& stage, double start)
{
    // The time runs from `start`, not from the previous stage: 0.4 s of audio decoding followed by
    // 2.1 s of loading prints 0.40 and then 2.50.
    debugLine(
        QStringLiteral("[time] %1s %2").arg(currentClock().uptime() - start, 0, 'f', 2).arg(stage));
}

double roundedSpeechBound(double seconds)
{
    return std::round(seconds * 100) / 100;
}

Task<LocalResult<TranscriptOutput>> transcribeFile(QString file, std::vector<QString> hintTerms,
                                                   TranscriptionProgress progress,
                                                   WhisperHost& host)
{
    if (!QDir().mkpath(modelsDir()))
        co_return LocalRecognitionError(L(QStringLiteral("error.modelWrite"), {modelsDir()}));
    if (const ModelReady ready = co_await LocalModel::waitUntilReady(progress); !ready)
        co_return ready.error();
    if (!host.hasRecognizer())
        progress(WhisperHost::progressLabel());

    // The user waits for this text and nothing else (post-processing's fallback after key-up, or
    // the diagnostic): every core until it is there.
    const whisper::ComputePool::FullWidth waiting(whisper::ComputePool::shared());
    const double start = currentClock().uptime();
    // Reading the file and the work after it block their thread, so the coroutine leaves the
    // caller's thread first.
    co_await on(pool());
    const AudioSamples loaded = loadAudioSamples(file);
    if (!loaded)
        co_return LocalRecognitionError(loaded.error().description());
    const std::vector<float>& samples = *loaded;
    printStageTime(QStringLiteral("decode audio"), start);
    if (samples.size() <= kMinimumSamples)
        co_return emptyResult();

    const LocalResult<LocalRecognizerPtr> recognizer = co_await host.load();
    if (!recognizer)
        co_return recognizer.error();
    printStageTime(QStringLiteral("load model"), start);
    // The wait for the recogniser may resume elsewhere; detection and decoding block, so they go
    // back to the pool.
    co_await on(pool());
    progress(L(QStringLiteral("progress.detectLanguage")));

    const SpeechMask mask = speechMask(samples);
    const float gain = speechGain(mask);
    const std::vector<float> gained = applyGain(samples, gain);
    debugLine(QStringLiteral("[debug] gain=%1").arg(gain));
    // The mask was made from the ungained samples and is applied here by frame position, so the
    // gain must keep the sample count.
    const std::vector<float> voiced = voicedAudio(gained, mask);
    if (voiced.size() <= kMinimumSamples)
        co_return emptyResult();
    const SpokenLanguageChoice choice = detectSpokenLanguage(**recognizer, voiced);
    printStageTime(QStringLiteral("detect language"), start);

    const bool usePrompt = platform::settings()->boolValue(QStringLiteral("usePromptHints"));
    const QString prompt = usePrompt ? promptText(hintTerms) : QString();
    progress(L(QStringLiteral("progress.transcribe")));
    // Decodes the full audio rather than `voiced`, whose removed pauses would shift the segment
    // times.
    LocalResult<DecodedAudio> decoded =
        decodeAudio(**recognizer, gained, mask, choice.forced, prompt, 0);
    if (!decoded)
        co_return decoded.error();
    printStageTime(QStringLiteral("transcribe"), start);

    TranscriptOutput output = emptyResult();
    output.language = choice.forced     ? choice.forced
                      : choice.detected ? choice.detected
                                        : decoded->language;
    // decodeAudio may have dropped the prompt and retried, so the prompt is stored only when the
    // result was made with it.
    if (decoded->promptUsed)
        output.prompt = prompt;
    output.segments = std::move(decoded->segments);
    std::vector<std::vector<double>> speech;
    for (const auto& [from, to] : speechSpans(mask))
        speech.push_back({roundedSpeechBound(from), roundedSpeechBound(to)});
    output.speech = std::move(speech);
    co_return output;
}

} // namespace quillon
