/*
 * Runs transcribeFile on real WAV files with a scripted recogniser in place of the engine, and
 * checks the transcript, the progress texts, the error texts and the width of the compute pool.
 * The fixture lays out a small model that counts as downloaded and verified, then gives a
 * WhisperHost a factory that returns the scripted recogniser. Each transcription runs as a task on
 * a virtual clock, and the shared recogniser records the calls that the tests read afterwards.
 * Sandbox, settings, model list and pool are scoped members, so they must be in place before a
 * transcription starts. The last test stands apart and covers reading a model manifest.
 */
#include "speech/FileTranscription.h"

#include "speech/LocalModel.h"

#include "core/Files.h"
#include "core/ScopedInstance.h"
#include "core/ScopedOverride.h"
#include "core/VirtualTime.h"
#include "platform/MemoryDefaults.h"
#include "platform/Paths.h"
#include "platform/whisper/ComputePool.h"
#include "recording/AudioLoading.h"
#include "services/L.h"
#include "speech/ModelManifest.h"
#include "tests/recording/AudioSignals.h"
#include "tests/speech/ScriptedRecognizer.h"
#include "tests/speech/TinyModel.h"
#include "tests/support/RunTask.h"
#include "tests/support/ScopedEnvironment.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace quillon {
namespace {

using quillon::testing::resultWith;
using quillon::testing::ScriptedRecognizer;

// A variant whose one file is on disk, so the model counts as ready.
ModelVariant placedVariant()
{
    // The size and the digest are computed from these seven bytes, and the fixture writes the same
    // text to disk. Change one without the other and the file no longer matches its entry.
    const QByteArray bytes("weights");
    return {.name = "placed",
            .owner = "quillon-test",
            .repository = "placed",
            .revision = "main",
            .files = {{"model.safetensors", bytes.size(),
                       QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex()}}};
}

// The compute pool's width when the language detection and the transcription began.
class WidthObservingRecognizer : public ScriptedRecognizer
{
public:
    // The width is noted before the scripted answer is given, so it is the width at the moment the
    // engine's step begins.
    Result<whisper::LanguageDetection> detectLanguage(const std::vector<float>& samples,
                                                      whisper::AudioContext context) const override
    {
        note(detectionThreads);
        return ScriptedRecognizer::detectLanguage(samples, context);
    }
    Result<std::vector<whisper::TranscriptionResult>>
    transcribe(const std::vector<float>& samples,
               const whisper::DecodingOptions& options) const override
    {
        note(transcriptionThreads);
        return ScriptedRecognizer::transcribe(samples, options);
    }

    // Mutable because the recogniser's methods are const and still have to record.
    mutable std::vector<int> detectionThreads;     // guarded by lock
    mutable std::vector<int> transcriptionThreads; // guarded by lock

private:
    // The lock is the base class's, and it is released on return, before the scripted method runs.
    // The width is read from the shared pool, so a pool put in place by an override is the one
    // observed.
    void note(std::vector<int>& threads) const
    {
        std::lock_guard guard(lock);
        threads.push_back(whisper::ComputePool::shared().threadCount());
    }
};

// The constructor's body runs after all members are built, so the sandbox, the settings and the
// variant list already apply when it asks for the model's folder and writes into it.
class FileTranscriptionTest : public ::testing::Test
{
protected:
    FileTranscriptionTest()
    {
        // Selects the variant that m_variants supplies under the same name.
        m_store->setString(QStringLiteral("whisperModel"), QStringLiteral("placed"));
        const QString folder = *modelFolder(placedVariant());
        QDir().mkpath(folder);
        const QString weights = folder + QStringLiteral("/model.safetensors");
        writeAtomically(weights, "weights");
        recordVerified(weights, placedVariant().files.front()); // as its download leaves it
        // A log probability of -0.05 is about 0.95, high enough for the detected language to be
        // used.
        m_recognizer->detection = whisper::LanguageDetection{"en", {{"en", -0.05f}}};
        // The decoder's language differs from the detected "en" on purpose, so that a test can
        // tell which of the two reached the output.
        m_recognizer->results.push_back(
            {resultWith("de", {{.start = 0.2f,
                                .end = 2.0f,
                                .text = "Please open the settings window",
                                .averageLogProb = -0.2f}})});
    }

    // Gives null when the task has not ended in the time allowed. The tests use it where a
    // transcript is expected; failures are run with a host of their own.
    std::shared_ptr<TranscriptOutput> transcribe(const QString& file,
                                                 std::vector<QString> words = {})
    {
        auto outcome = quillon::testing::runInVirtualTime(
            m_time, transcribeFile(
                        file, std::move(words),
                        [this](const QString& text) { m_progress.push_back(text); }, m_host));
        if (!outcome->done)
            return nullptr;
        return std::make_shared<TranscriptOutput>(outcome->get().value());
    }

    // Each call writes the same path, so a second call in a test replaces the first file. The
    // check is an EXPECT because gtest's ASSERT cannot be used in a function that returns a value.
    QString wav(const std::vector<float>& samples)
    {
        const QString path = m_scratch.filePath(QStringLiteral("audio.wav"));
        EXPECT_TRUE(testing::writeWav(path, samples, 16000));
        return path;
    }

    // The first member, so it is destroyed last and the folder outlives everything that works
    // inside it.
    QTemporaryDir m_scratch{privateTempRoot() + QStringLiteral("/file-transcription-XXXXXX")};
    platform::paths::ScopedSandbox m_sandbox{m_scratch.path()};
    std::shared_ptr<platform::MemoryDefaults> m_store =
        std::make_shared<platform::MemoryDefaults>();
    platform::ScopedSettings m_settings{m_store};
    ScopedModelVariants m_variants{{placedVariant()}};
    VirtualTime m_time;
    std::shared_ptr<WidthObservingRecognizer> m_recognizer =
        std::make_shared<WidthObservingRecognizer>();
    // Counts the factory's calls, which shows whether a transcription got as far as loading a
    // model.
    int m_loads = 0;
    // Each load hands out the same recogniser, so the tests can read its recorded calls after the
    // transcription.
    WhisperHost m_host{[this](const QString&) -> Result<LocalRecognizerPtr> {
        ++m_loads;
        return LocalRecognizerPtr(m_recognizer);
    }};
    std::vector<QString> m_progress;
    const std::vector<float> m_speech =
        quillon::testing::spokenPhrases({QStringLiteral("please open the settings window")}, 0);
    // The model's download a transcription without the model starts and the engine's compute
    // threads, as the application's services put them in place.
    ScopedInstance<LocalModel> m_localModel;
    ScopedInstance<whisper::ComputePool> m_computePool{whisper::ComputePool::defaultThreadCount()};
};

TEST_F(FileTranscriptionTest, TranscribesTheFileWithTheProgressTexts)
{
    // The word is passed although hints are off, to show that it reaches neither the output nor
    // the decoder.
    const auto output = transcribe(wav(m_speech), {QStringLiteral("Kubernetes")});
    ASSERT_TRUE(output);
    EXPECT_EQ(output->model, "local");
    EXPECT_EQ(output->language, "en"); // detected with confidence, not the decoder's "de"
    ASSERT_EQ(output->segments.size(), 1u);
    EXPECT_EQ(output->segments[0].text, "Please open the settings window");
    EXPECT_FALSE(output->prompt); // usePromptHints is off
    EXPECT_FALSE(m_recognizer->calls.at(0).promptTokens);
    ASSERT_TRUE(output->speech);
    ASSERT_FALSE(output->speech->empty());
    // A bound that equals its own rounding has already been rounded, so this holds without fixing
    // the times themselves.
    for (const auto& span : *output->speech)
        EXPECT_EQ(span[0], roundedSpeechBound(span[0]));
    EXPECT_EQ(m_progress, (std::vector<QString>{"Loading the on-device model for the first time; "
                                                "this can take a minute…",
                                                "Detecting the language…", "Transcribing…"}));
}

// The recogniser would detect "en" and its result says "de", yet the single listed language wins,
// both in the output and in what the decoder is asked for.
TEST_F(FileTranscriptionTest, PromptHintsOnlyWithTheSettingAndOneSpokenLanguageWins)
{
    m_store->setBool(QStringLiteral("usePromptHints"), true);
    m_store->setStringArray(QStringLiteral("spokenLanguages"), {QStringLiteral("fr")});
    const auto output = transcribe(wav(m_speech), {QStringLiteral("Kubernetes")});
    ASSERT_TRUE(output);
    EXPECT_EQ(output->prompt, "Kubernetes");
    EXPECT_EQ(output->language, "fr");
    EXPECT_EQ(m_recognizer->calls.at(0).language, "fr");
}

TEST_F(FileTranscriptionTest, TooLittleAudioOrSpeechGivesTheEmptyResult)
{
    const auto shortFile = transcribe(wav(std::vector<float>(6400, 0.1f))); // 0.4 s
    ASSERT_TRUE(shortFile);
    // The whole value is compared, so every field other than the model must still have its
    // default.
    EXPECT_EQ(*shortFile, TranscriptOutput{.model = "local"});
    // The short file is turned away before the model is loaded.
    EXPECT_EQ(m_loads, 0);

    // Ten seconds at 16 kHz: long enough, but without any speech.
    const auto silence = transcribe(wav(std::vector<float>(160000, 0.0f)));
    ASSERT_TRUE(silence);
    EXPECT_EQ(*silence, TranscriptOutput{.model = "local"});
}

// A recogniser that detects the language and then fails every transcription.
class FailingDecoder : public ScriptedRecognizer
{
public:
    Result<std::vector<whisper::TranscriptionResult>>
    transcribe(const std::vector<float>&, const whisper::DecodingOptions&) const override
    {
        return Error{ErrorKind::Unreadable, QStringLiteral("the decoder gave up")};
    }
};

// Breaks one step at a time, reading, loading, then decoding, and expects the step's own
// description to come through unchanged.
TEST_F(FileTranscriptionTest, EachFailingStepGivesItsOwnText)
{
    const QString notMedia = m_scratch.filePath(QStringLiteral("notes.wav"));
    ASSERT_TRUE(writeAtomically(notMedia, "these are not media bytes"));
    // The expected text is taken from the loader itself, so the test does not repeat its wording.
    const AudioSamples unreadable = loadAudioSamples(notMedia);
    ASSERT_FALSE(unreadable);
    const auto failingDecoder = std::make_shared<FailingDecoder>();
    // With the same detection in place, the language step succeeds and the failure comes from the
    // decoding.
    failingDecoder->detection = m_recognizer->detection;
    const WhisperHost::Factory working = [this](const QString&) -> Result<LocalRecognizerPtr> {
        return LocalRecognizerPtr(m_recognizer);
    };
    struct Case
    {
        const char* name;
        QString file;
        WhisperHost::Factory factory;
        QString text;
    };
    const std::vector<Case> cases{
        {"audio that cannot be read", notMedia, working, unreadable.error().description()},
        {"a recogniser that cannot be made", wav(m_speech),
         [](const QString&) -> Result<LocalRecognizerPtr> {
             return Error{ErrorKind::Unreadable, QStringLiteral("the weights cannot be mapped")};
         },
         QStringLiteral("the weights cannot be mapped")},
        {"a transcription that fails", wav(m_speech),
         [failingDecoder](const QString&) -> Result<LocalRecognizerPtr> {
             return LocalRecognizerPtr(failingDecoder);
         },
         QStringLiteral("the decoder gave up")},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        // A new host for each row, so a recogniser made for one row cannot serve the next.
        WhisperHost host(test.factory);
        auto outcome = quillon::testing::runInVirtualTime(
            m_time, transcribeFile(
                        test.file, {}, [](const QString&) {}, host));
        ASSERT_TRUE(outcome->done);
        const LocalResult<TranscriptOutput> transcript = outcome->get();
        ASSERT_FALSE(transcript);
        EXPECT_EQ(transcript.error().description(), test.text);
    }
}

// The fallback after key-up and the diagnostic both have a user waiting for nothing else.
TEST_F(FileTranscriptionTest, TheEngineUsesEveryThreadOfItsPoolUntilTheText)
{
    // A pool that rests at one thread and widens to three. Both steps must see 3, and the count
    // must be back at 1 once the text is there.
    whisper::ComputePool computePool(1, 3);
    // Declared after the pool, so the override is lifted before the pool is destroyed.
    ScopedOverride<whisper::ComputePool> inPlace(computePool);
    ASSERT_TRUE(transcribe(wav(m_speech)));
    EXPECT_EQ(computePool.threadCount(), 1) << "the pool stayed wide after the text";
    std::lock_guard guard(m_recognizer->lock);
    // One entry in each list also shows that each step ran once.
    EXPECT_EQ(m_recognizer->detectionThreads, std::vector<int>{3});
    EXPECT_EQ(m_recognizer->transcriptionThreads, std::vector<int>{3});
}

// The entry leaves out the revision, which becomes "main". The second file has its size as a
// string and is dropped, while the first stays in spite of its two-character digest but cannot be
// verified.
TEST(ModelManifestFile, VariantsFromTheNamedFileComeFirst)
{
    QTemporaryDir folder(privateTempRoot() + QStringLiteral("/manifest-XXXXXX"));
    const QString path = folder.filePath(QStringLiteral("manifest.json"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(R"({"variants": [{"name": "openai_whisper-base", "owner": "me", "repository": "r",
                   "files": [{"path": "model.safetensors", "size": 3, "sha256": "ab"},
                             {"path": "broken", "size": "3"}]}]})");
    // Closing writes out the buffered bytes before the manifest is looked up by its path.
    file.close();
    quillon::testing::ScopedEnvironment manifest{"QUILLON_MODEL_MANIFEST", path.toUtf8()};
    const auto variant = findModelVariant(QStringLiteral("openai_whisper-base"));
    ASSERT_TRUE(variant);
    EXPECT_EQ(variant->owner, "me");
    EXPECT_EQ(variant->revision, "main");
    ASSERT_EQ(variant->files.size(), 1u);
    EXPECT_FALSE(variant->isVerifiable()); // a digest that is not 64 characters
}

} // namespace
} // namespace quillon
