#include "speech/LocalStreamTranscriber.h"

#include "core/ScopedInstance.h"
#include "core/ScopedOverride.h"
#include "core/VirtualTime.h"
#include "platform/MemoryDefaults.h"
#include "platform/whisper/ComputePool.h"
#include "platform/whisper/SyntheticModel.h"
#include "platform/whisper/WhisperModel.h"
#include "platform/whisper/WhisperRecognizer.h"
#include "speech/LocalDecoding.h"
#include "tests/speech/TinyModel.h"
#include "tests/support/RunTask.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <future>
#include <optional>
#include <thread>

namespace quillon {
namespace {

using quillon::testing::runInVirtualTime;

// The real engine on the tiny model, with a record of the decodes it was asked for and of the
// windows, and encoder positions, each language detection encoded.
class ObservedRecognizer : public LocalRecognizer
{
public:
    // `tokenLimit`, when given, caps each window's tokens and leaves out the temperature fallback
    // (random weights fail every quality check), for tests that only count the work.
    ObservedRecognizer(std::shared_ptr<whisper::WhisperRecognizer> engine,
                       std::optional<int> tokenLimit)
        : m_whisper(engine)
        , m_engine(engineRecognizer(std::move(engine)))
        , m_tokenLimit(tokenLimit)
    {
    }
    Result<whisper::LanguageDetection> detectLanguage(const std::vector<float>& samples,
                                                      whisper::AudioContext context) const override
    {
        const std::uint64_t before = m_whisper->encodedWindows();
        const std::uint64_t positionsBefore = m_whisper->encodedPositions();
        auto detection = m_engine->detectLanguage(samples, context);
        std::lock_guard guard(lock);
        detectionEncodings.push_back(m_whisper->encodedWindows() - before);
        detectionPositions.push_back(m_whisper->encodedPositions() - positionsBefore);
        detectedSamples.push_back(samples);
        detectedLanguages.push_back(detection ? QString::fromStdString(detection->language)
                                              : QString());
        return detection;
    }
    std::optional<std::vector<int>> promptTokens(const QString& prompt,
                                                 std::size_t limit) const override
    {
        return m_engine->promptTokens(prompt, limit);
    }
    Result<std::vector<whisper::TranscriptionResult>>
    transcribe(const std::vector<float>& samples,
               const whisper::DecodingOptions& options) const override
    {
        {
            std::lock_guard guard(lock);
            mostAtOnce = std::max(mostAtOnce, ++running);
        }
        whisper::DecodingOptions limited = options;
        if (m_tokenLimit) {
            limited.sampleLength = *m_tokenLimit;
            limited.temperatureFallbackCount = 0;
        }
        const int threads = whisper::ComputePool::shared().threadCount();
        auto result = m_engine->transcribe(samples, limited);
        std::lock_guard guard(lock);
        --running;
        decodedSeconds.push_back(double(samples.size()) / 16000);
        decodedLanguages.push_back(options.language);
        decodeThreads.push_back(threads);
        return result;
    }
    void unload() override { m_engine->unload(); }
    std::uint64_t encodedWindows() const { return m_whisper->encodedWindows(); }
    std::uint64_t encodedPositions() const { return m_whisper->encodedPositions(); }
    const LocalRecognizer& engine() const { return *m_engine; }

    mutable std::mutex lock;
    mutable std::vector<double> decodedSeconds;            // guarded by lock
    mutable std::vector<std::uint64_t> detectionEncodings; // guarded by lock
    mutable std::vector<std::uint64_t> detectionPositions; // guarded by lock
    mutable std::vector<std::vector<float>> detectedSamples; // guarded by lock
    mutable std::vector<QString> detectedLanguages;        // guarded by lock
    // Each decode's language and the compute pool's threads when it began; guarded by lock.
    mutable std::vector<std::optional<std::string>> decodedLanguages;
    mutable std::vector<int> decodeThreads;
    mutable int running = 0;
    mutable int mostAtOnce = 0;

private:
    std::shared_ptr<whisper::WhisperRecognizer> m_whisper;
    LocalRecognizerPtr m_engine;
    std::optional<int> m_tokenLimit;
};

class LocalStreamTest : public ::testing::Test
{
protected:
    LocalStreamTest()
    {
        m_store->setStringArray(QStringLiteral("spokenLanguages"), {QStringLiteral("en")});
    }

    WhisperHost::Factory factory()
    {
        return [this](const QString&) -> Result<LocalRecognizerPtr> {
            ++m_loads;
            if (m_failLoads)
                return Error{ErrorKind::NotFound, QStringLiteral("no model here")};
            auto engine = whisper::WhisperRecognizer::create(m_modelFolder.toStdString());
            if (!engine)
                return engine.error();
            m_observed.push_back(std::make_shared<ObservedRecognizer>(*engine, m_tokenLimit));
            return LocalRecognizerPtr(m_observed.back());
        };
    }

    // Pushes samples [from, to) of `speech` in 100 ms pieces at real-time pace in virtual time.
    void stream(LocalStreamTranscriber& transcriber, std::size_t from, std::size_t to,
                const std::vector<float>& speech)
    {
        for (std::size_t at = from; at < to; at += 1600) {
            const std::size_t end = std::min(to, at + 1600);
            transcriber.push(
                std::vector<float>(speech.begin() + long(at), speech.begin() + long(end)),
                double(at) / 16000);
            m_time.advance(0.1);
        }
    }
    void stream(LocalStreamTranscriber& transcriber, std::size_t from, std::size_t to)
    {
        stream(transcriber, from, to, m_speech);
    }

    // Frees the host's model, as the pipeline does once the transcript is in.
    void unload(WhisperHost& host)
    {
        runInVirtualTime(m_time, [](WhisperHost& host) -> Task<int> {
            co_await host.unload();
            co_return 0;
        }(host));
    }

    // The fixture's speech streamed whole and its audio ended, on a pool of one light and three
    // full threads put in place, with a host of its own whose recognisers take that pool.
    struct EndedAudio
    {
        explicit EndedAudio(LocalStreamTest& test)
            : host{test.factory()}
        {
            test.m_tokenLimit = 4;
            transcriber = LocalStreamTranscriber::create(0, host);
            test.stream(*transcriber, 0, test.m_speech.size());
            transcriber->endOfAudio();
        }

        whisper::ComputePool computePool{1, 3};
        ScopedOverride<whisper::ComputePool> inPlace{computePool};
        WhisperHost host;
        std::shared_ptr<LocalStreamTranscriber> transcriber;
    };

    std::vector<double> decodes() const
    {
        std::vector<double> all;
        for (const auto& recognizer : m_observed) {
            std::lock_guard guard(recognizer->lock);
            all.insert(all.end(), recognizer->decodedSeconds.begin(),
                       recognizer->decodedSeconds.end());
        }
        return all;
    }

    std::shared_ptr<platform::MemoryDefaults> m_store =
        std::make_shared<platform::MemoryDefaults>();
    platform::ScopedSettings m_settings{m_store};
    VirtualTime m_time;
    QString m_modelFolder = quillon::testing::tinyModelFolder();
    int m_loads = 0;
    bool m_failLoads = false;
    std::optional<int> m_tokenLimit;
    std::vector<std::shared_ptr<ObservedRecognizer>> m_observed;
    // The engine's compute threads, as the application's services put them in place.
    ScopedInstance<whisper::ComputePool> m_computePool{whisper::ComputePool::defaultThreadCount()};
    WhisperHost m_host{factory()};
    const double m_pause = 1.5;
    const std::vector<float> m_speech =
        quillon::testing::spokenPhrases({QStringLiteral("please open the settings window"),
                                         QStringLiteral("and then close it again")},
                                        m_pause);
    // Where the pause starts: the first phrase's length.
    const std::size_t m_pauseStart =
        quillon::testing::spokenPhrases({QStringLiteral("please open the settings window")}, 0)
            .size();
};

TEST_F(LocalStreamTest, SpeechIsCutAtThePauseAndDecodedWhileTheUserSpeaks)
{
    auto transcriber = LocalStreamTranscriber::create(0, m_host);
    const std::size_t secondPhrase = m_pauseStart + std::size_t(m_pause * 16000);
    stream(*transcriber, 0, secondPhrase);
    // The pause ended the first segment, and it is decoded before the user stops speaking.
    std::vector<double> before = decodes();
    ASSERT_EQ(before.size(), 1u);
    const double firstLength = double(m_pauseStart) / 16000;
    EXPECT_GT(before[0], firstLength);
    EXPECT_LT(before[0], firstLength + m_pause);

    stream(*transcriber, secondPhrase, m_speech.size());
    std::vector<QString> progress;
    auto outcome = runInVirtualTime(
        m_time, transcriber->finish([&](const QString& text) { progress.push_back(text); }));
    ASSERT_TRUE(outcome->done);
    const auto output = outcome->get();
    ASSERT_TRUE(output);
    // Only the last segment was left at key-up; one decode at a time, in cut order.
    const std::vector<double> all = decodes();
    ASSERT_EQ(all.size(), 2u);
    EXPECT_LT(all[1], double(m_speech.size() - secondPhrase) / 16000 + m_pause);
    EXPECT_EQ(m_observed.front()->mostAtOnce, 1);
    EXPECT_EQ(m_loads, 1);
    EXPECT_TRUE(progress.empty()); // the model was loaded

    EXPECT_EQ(output->model, "local");
    EXPECT_EQ(output->language, "en");
    ASSERT_TRUE(output->speech);
    ASSERT_GE(output->speech->size(), 2u);
    EXPECT_LT(output->speech->front()[0], 0.5);
    EXPECT_GT(output->speech->back()[0], firstLength); // the second phrase, on the recording's time
    for (const auto& region : *output->speech) {
        EXPECT_LE(region[0], region[1]);
        EXPECT_EQ(region[0], roundedSpeechBound(region[0]));
    }
    // A push after finish changes nothing.
    transcriber->push(std::vector<float>(m_speech.begin(), m_speech.begin() + 48000), 20);
    m_time.advance(5);
    EXPECT_EQ(decodes().size(), 2u);
}

TEST_F(LocalStreamTest, OnceThirtySecondsAreVoicedTheLanguageIsDetectedWithoutEncodingAgain)
{
    // Automatic languages and no detection that is ever sure enough: the language never locks,
    // and every segment detects on all voiced audio so far, which stops growing at 30 s.
    m_store->setStringArray(QStringLiteral("spokenLanguages"), {});
    m_store->setDouble(QStringLiteral("minLanguageConfidence"), 1.5);
    m_tokenLimit = 4;
    std::vector<QString> sentences;
    for (int i = 0; i < 4; ++i) {
        sentences.push_back(QStringLiteral("please open the settings window and check the network "
                                           "connection before you send the weekly report"));
        sentences.push_back(QStringLiteral("then remind the whole team about the meeting tomorrow "
                                           "morning and book the large room upstairs"));
    }
    // Pauses too short to cut: the segments end at the 15 s limit.
    const std::vector<float> speech = quillon::testing::spokenPhrases(sentences, 0.3);
    ASSERT_GT(speech.size(), std::size_t(16000 * 40));

    auto transcriber = LocalStreamTranscriber::create(0, m_host);
    stream(*transcriber, 0, speech.size(), speech);
    auto outcome = runInVirtualTime(m_time, transcriber->finish([](const QString&) {}));
    ASSERT_TRUE(outcome->done);
    ASSERT_TRUE(outcome->get());

    ASSERT_EQ(m_observed.size(), 1u);
    std::lock_guard guard(m_observed.front()->lock);
    const std::vector<std::uint64_t>& encodings = m_observed.front()->detectionEncodings;
    ASSERT_GE(encodings.size(), 3u);
    EXPECT_EQ(encodings.front(), 1u);
    // Each detection encodes until the voiced audio is full; from then on none does, the one of
    // key-up included.
    EXPECT_TRUE(std::is_sorted(encodings.rbegin(), encodings.rend()));
    EXPECT_EQ(encodings.back(), 0u) << "key-up encoded the voiced audio of the segment before";
}

// Speech without a pause long enough to cut: one segment, which only key-up ends.
std::vector<float> speechWithoutAPause()
{
    return quillon::testing::spokenPhrases(
        {QStringLiteral("please open the settings window and check the network connection "
                        "before you send the weekly report to the team")},
        0);
}

struct EarlyDetectionCase
{
    const char* name;
    double confidence; // "minLanguageConfidence": 0 takes every detection, above 1 none
    bool locks;
};

TEST_F(LocalStreamTest, TheLanguageIsDetectedWhileTheUserSpeaksAndLocksBeforeKeyUp)
{
    const EarlyDetectionCase cases[] = {
        {"a sure detection locks: key-up decodes in it with one encoding", 0.0, true},
        {"no sure detection: the segment detects at key-up as before", 1.5, false},
    };
    const std::vector<float> speech = speechWithoutAPause();
    ASSERT_GT(speech.size(), std::size_t(16000 * 4));
    for (const EarlyDetectionCase& c : cases) {
        SCOPED_TRACE(c.name);
        m_store->setStringArray(QStringLiteral("spokenLanguages"), {});
        m_store->setDouble(QStringLiteral("minLanguageConfidence"), c.confidence);
        m_tokenLimit = 4;
        m_observed.clear();
        unload(m_host);
        auto transcriber = LocalStreamTranscriber::create(0, m_host);
        stream(*transcriber, 0, speech.size(), speech);
        ASSERT_EQ(m_observed.size(), 1u);
        const ObservedRecognizer& observed = *m_observed.front();
        std::vector<QString> detectedWhileSpeaking;
        {
            std::lock_guard guard(observed.lock);
            EXPECT_TRUE(observed.decodedSeconds.empty()) << "the speech was cut";
            // One detection, not one per push once three seconds are voiced.
            EXPECT_EQ(observed.detectionEncodings.size(), 1u);
            detectedWhileSpeaking = observed.detectedLanguages;
        }
        const std::uint64_t encodedAtKeyUp = observed.encodedWindows();
        auto outcome = runInVirtualTime(m_time, transcriber->finish([](const QString&) {}));
        ASSERT_TRUE(outcome->done);
        const auto output = outcome->get();
        ASSERT_TRUE(output);
        ASSERT_EQ(detectedWhileSpeaking.size(), 1u);
        std::lock_guard guard(observed.lock);
        ASSERT_EQ(observed.decodedLanguages.size(), 1u);
        if (c.locks) {
            EXPECT_EQ(observed.detectionEncodings.size(), 1u) << "key-up detected again";
            EXPECT_EQ(observed.decodedLanguages.front(), detectedWhileSpeaking.front().toStdString());
            EXPECT_EQ(output->language, detectedWhileSpeaking.front());
            EXPECT_EQ(observed.encodedWindows() - encodedAtKeyUp, 1u);
        } else {
            EXPECT_EQ(observed.detectionEncodings.size(), 2u);
            EXPECT_FALSE(observed.decodedLanguages.front());
        }
    }
}

// With the program's own confidence rule and decoding (no token cap, the fallback on), a model
// that speaks locks English while the user speaks and writes its phrase at key-up.
TEST_F(LocalStreamTest, ASpeakingModelLocksEnglishWhileTheUserSpeaksAndWritesItsPhrase)
{
    m_store->setStringArray(QStringLiteral("spokenLanguages"), {});
    m_modelFolder = quillon::testing::speakingTinyModelFolder();
    const std::vector<float> speech = speechWithoutAPause();
    auto transcriber = LocalStreamTranscriber::create(0, m_host);
    stream(*transcriber, 0, speech.size(), speech);
    ASSERT_EQ(m_observed.size(), 1u);
    const ObservedRecognizer& observed = *m_observed.front();
    {
        std::lock_guard guard(observed.lock);
        EXPECT_TRUE(observed.decodedSeconds.empty()) << "the speech was cut";
        EXPECT_EQ(observed.detectedLanguages, std::vector<QString>{QStringLiteral("en")});
    }
    const std::uint64_t encodedAtKeyUp = observed.encodedWindows();
    auto outcome = runInVirtualTime(m_time, transcriber->finish([](const QString&) {}));
    ASSERT_TRUE(outcome->done);
    const auto output = outcome->get();
    ASSERT_TRUE(output);
    EXPECT_EQ(output->language, "en");
    ASSERT_FALSE(output->segments.empty());
    const QString phrase =
        QString::fromUtf8(whisper::kSpokenPhrase.data(), qsizetype(whisper::kSpokenPhrase.size()));
    for (const SpeechSegment& segment : output->segments)
        EXPECT_EQ(segment.text, phrase.trimmed());
    std::lock_guard guard(observed.lock);
    EXPECT_EQ(observed.detectionEncodings.size(), 1u) << "key-up detected again";
    EXPECT_EQ(observed.decodedLanguages, std::vector<std::optional<std::string>>{"en"});
    EXPECT_EQ(observed.encodedWindows() - encodedAtKeyUp, 1u);
}

// On a large model a whole window's encoding takes longer than the speech left after three voiced
// seconds: the detection while speaking encodes only the audio heard, so that it ends before
// key-up, and key-up has one window to encode, in the language that detection locked. A
// detection over the whole window of the same audio chooses that language too.
TEST_F(LocalStreamTest, TheDetectionWhileSpeakingEncodesOnlyTheAudioHeardAndLocksBeforeKeyUp)
{
    constexpr std::uint64_t kWholeWindow = 1500; // encoder positions
    m_store->setStringArray(QStringLiteral("spokenLanguages"), {});
    m_store->setDouble(QStringLiteral("minLanguageConfidence"), 0.0);
    m_tokenLimit = 4;
    const std::vector<float> speech = speechWithoutAPause();
    auto transcriber = LocalStreamTranscriber::create(0, m_host);
    stream(*transcriber, 0, speech.size(), speech);
    ASSERT_EQ(m_observed.size(), 1u);
    const ObservedRecognizer& observed = *m_observed.front();
    std::vector<float> detected;
    QString lockedLanguage;
    {
        std::lock_guard guard(observed.lock);
        EXPECT_TRUE(observed.decodedSeconds.empty()) << "the speech was cut";
        ASSERT_EQ(observed.detectionPositions.size(), 1u);
        detected = observed.detectedSamples.front();
        lockedLanguage = observed.detectedLanguages.front();
        // Three voiced seconds and a little more, rounded up to whole seconds of positions.
        EXPECT_GE(detected.size(), std::size_t(48000));
        const std::uint64_t heardPositions = (detected.size() + 15999) / 16000 * 50;
        EXPECT_EQ(observed.detectionPositions.front(), heardPositions);
        EXPECT_LT(observed.detectionPositions.front(), kWholeWindow / 5);
    }
    EXPECT_EQ(observed.encodedWindows(), 1u) << "something else was encoded while speaking";
    const std::uint64_t positionsAtKeyUp = observed.encodedPositions();

    auto outcome = runInVirtualTime(m_time, transcriber->finish([](const QString&) {}));
    ASSERT_TRUE(outcome->done);
    const auto output = outcome->get();
    ASSERT_TRUE(output);
    EXPECT_EQ(observed.encodedWindows(), 2u) << "key-up encoded more than one window";
    EXPECT_EQ(observed.encodedPositions() - positionsAtKeyUp, kWholeWindow);
    {
        std::lock_guard guard(observed.lock);
        EXPECT_EQ(observed.detectionEncodings.size(), 1u) << "key-up detected again";
        ASSERT_EQ(observed.decodedLanguages.size(), 1u);
        EXPECT_EQ(observed.decodedLanguages.front(), lockedLanguage.toStdString());
    }
    EXPECT_EQ(output->language, lockedLanguage);
    const auto whole =
        observed.engine().detectLanguage(detected, whisper::AudioContext::wholeWindow);
    ASSERT_TRUE(whole.ok());
    EXPECT_EQ(QString::fromStdString(whole->language), lockedLanguage);
}

// A detection that found an unlisted language and so only ranks the listed ones is no sure one:
// the encoding of the audio heard does not lock it, and the segment detects over the whole
// window at key-up, as it would have without the detection while speaking.
TEST_F(LocalStreamTest, ALanguageOnlyRankedAmongTheListedOnesLocksNotWhileSpeaking)
{
    const QStringList listed{QStringLiteral("de"), QStringLiteral("fr")};
    m_store->setStringArray(QStringLiteral("spokenLanguages"), listed);
    m_tokenLimit = 4;
    const std::vector<float> speech = speechWithoutAPause();
    auto transcriber = LocalStreamTranscriber::create(0, m_host);
    stream(*transcriber, 0, speech.size(), speech);
    ASSERT_EQ(m_observed.size(), 1u);
    const ObservedRecognizer& observed = *m_observed.front();
    {
        std::lock_guard guard(observed.lock);
        ASSERT_EQ(observed.detectedLanguages.size(), 1u);
        ASSERT_FALSE(listed.contains(observed.detectedLanguages.front()))
            << "the model's detection must find an unlisted language for this case";
        EXPECT_LT(observed.detectionPositions.front(), 1500u);
    }
    auto outcome = runInVirtualTime(m_time, transcriber->finish([](const QString&) {}));
    ASSERT_TRUE(outcome->done);
    ASSERT_TRUE(outcome->get());
    std::lock_guard guard(observed.lock);
    ASSERT_EQ(observed.detectionPositions.size(), 2u) << "the language locked while speaking";
    EXPECT_EQ(observed.detectionPositions.back(), 1500u);
    ASSERT_EQ(observed.decodedLanguages.size(), 1u);
    ASSERT_TRUE(observed.decodedLanguages.front());
    EXPECT_TRUE(listed.contains(QString::fromStdString(*observed.decodedLanguages.front())));
}

TEST_F(LocalStreamTest, LessThanThreeSecondsVoicedDetectNothingWhileSpeaking)
{
    m_store->setStringArray(QStringLiteral("spokenLanguages"), {});
    m_store->setDouble(QStringLiteral("minLanguageConfidence"), 0.0);
    m_tokenLimit = 4;
    const std::vector<float> speech =
        quillon::testing::spokenPhrases({QStringLiteral("open the window")}, 0);
    ASSERT_LT(speech.size(), std::size_t(16000 * 2.5));
    auto transcriber = LocalStreamTranscriber::create(0, m_host);
    stream(*transcriber, 0, speech.size(), speech);
    for (const auto& observed : m_observed) {
        std::lock_guard guard(observed->lock);
        EXPECT_TRUE(observed->detectionEncodings.empty());
    }
    auto outcome = runInVirtualTime(m_time, transcriber->finish([](const QString&) {}));
    ASSERT_TRUE(outcome->done);
    ASSERT_TRUE(outcome->get());
    ASSERT_EQ(m_observed.size(), 1u);
    std::lock_guard guard(m_observed.front()->lock);
    EXPECT_EQ(m_observed.front()->detectionEncodings.size(), 1u) << "the segment's own detection";
}

TEST_F(LocalStreamTest, ACancelledStreamDetectsNoLanguage)
{
    m_store->setStringArray(QStringLiteral("spokenLanguages"), {});
    m_store->setDouble(QStringLiteral("minLanguageConfidence"), 0.0);
    const std::vector<float> speech = speechWithoutAPause();
    auto transcriber = LocalStreamTranscriber::create(0, m_host);
    // Every piece is queued before any is analysed, the cancel after them.
    for (std::size_t at = 0; at < speech.size(); at += 1600)
        transcriber->push(std::vector<float>(speech.begin() + long(at),
                                             speech.begin() + long(std::min(speech.size(), at + 1600))),
                          double(at) / 16000);
    transcriber->cancel();
    m_time.advance(10);
    EXPECT_EQ(m_loads, 0) << "a cancelled stream loaded the model to detect its language";
}

TEST_F(LocalStreamTest, FromKeyUpToTheTextTheEngineUsesEveryThreadOfItsPool)
{
    whisper::ComputePool computePool(1, 3);
    ScopedOverride<whisper::ComputePool> inPlace(computePool);
    WhisperHost host{factory()}; // its recognisers take the pool in place
    m_tokenLimit = 4;
    auto transcriber = LocalStreamTranscriber::create(0, host);
    stream(*transcriber, 0, m_speech.size());
    auto outcome = runInVirtualTime(m_time, transcriber->finish([](const QString&) {}));
    ASSERT_TRUE(outcome->done);
    ASSERT_TRUE(outcome->get());
    EXPECT_EQ(computePool.threadCount(), 1) << "the pool stayed wide after the text";
    ASSERT_EQ(m_observed.size(), 1u);
    std::vector<int> decodeThreads;
    {
        std::lock_guard guard(m_observed.front()->lock);
        decodeThreads = m_observed.front()->decodeThreads;
    }
    EXPECT_EQ(decodeThreads, (std::vector<int>{1, 3}))
        << "the segment of the pause while speaking, the last one after key-up";
    m_observed.clear();
    unload(host);
}

std::vector<int> decodeThreads(const ObservedRecognizer& recognizer)
{
    std::lock_guard guard(recognizer.lock);
    return recognizer.decodeThreads;
}

// The recorder's end comes before the recording's files are written and read back: the segment
// left then decodes at once, on every thread, with no finish asked for yet.
TEST_F(LocalStreamTest, AtTheEndOfTheAudioTheLastSegmentDecodesOnEveryThreadBeforeTheFinish)
{
    EndedAudio ended(*this);
    m_time.advance(3);
    ASSERT_EQ(m_observed.size(), 1u);
    EXPECT_EQ(decodeThreads(*m_observed.front()), (std::vector<int>{1, 3}))
        << "the segment of the pause while speaking, the last one at the end of the audio";
    EXPECT_EQ(ended.computePool.threadCount(), 3) << "the pool went light before the transcript";

    auto outcome = runInVirtualTime(m_time, ended.transcriber->finish([](const QString&) {}));
    ASSERT_TRUE(outcome->done);
    const auto output = outcome->get();
    ASSERT_TRUE(output);
    EXPECT_EQ(decodeThreads(*m_observed.front()).size(), 2u) << "the finish decoded again";
    EXPECT_EQ(ended.computePool.threadCount(), 1) << "the pool stayed wide after the text";
    m_observed.clear();
    unload(ended.host);
}

// Whichever way the pipeline ends a stream whose audio has ended, the pool goes back to its light
// share; a transcript comes only from the finish.
TEST_F(LocalStreamTest, AStreamEndedAfterItsAudioLeavesThePoolLight)
{
    enum class Ending { finish, cancel };
    for (const Ending ending : {Ending::finish, Ending::cancel}) {
        SCOPED_TRACE(ending == Ending::finish ? "finish" : "cancel");
        EndedAudio ended(*this);
        m_time.runPending();
        EXPECT_EQ(ended.computePool.threadCount(), 3);
        if (ending == Ending::finish) {
            auto outcome = runInVirtualTime(m_time, ended.transcriber->finish([](const QString&) {}));
            ASSERT_TRUE(outcome->done);
            EXPECT_TRUE(outcome->get());
        } else {
            ended.transcriber->cancel();
            m_time.advance(3);
        }
        EXPECT_EQ(ended.computePool.threadCount(), 1);
        m_observed.clear();
        unload(ended.host);
    }
}

TEST_F(LocalStreamTest, ACancelledStreamTakesNoMoreAudio)
{
    auto transcriber = LocalStreamTranscriber::create(0, m_host);
    const std::size_t secondPhrase = m_pauseStart + std::size_t(m_pause * 16000);
    stream(*transcriber, 0, secondPhrase);
    ASSERT_EQ(decodes().size(), 1u);
    transcriber->cancel();
    stream(*transcriber, secondPhrase, m_speech.size());
    m_time.advance(3);
    EXPECT_EQ(decodes().size(), 1u);
}

TEST_F(LocalStreamTest, AFailedLoadOfALaterSegmentGivesNoTranscript)
{
    auto transcriber = LocalStreamTranscriber::create(0, m_host);
    const std::size_t secondPhrase = m_pauseStart + std::size_t(m_pause * 16000);
    stream(*transcriber, 0, secondPhrase);
    ASSERT_EQ(decodes().size(), 1u);
    unload(m_host);
    EXPECT_FALSE(m_host.hasRecognizer());
    m_failLoads = true;
    stream(*transcriber, secondPhrase, m_speech.size());
    std::vector<QString> progress;
    auto outcome = runInVirtualTime(
        m_time, transcriber->finish([&](const QString& text) { progress.push_back(text); }));
    ASSERT_TRUE(outcome->done);
    EXPECT_FALSE(outcome->get());
    EXPECT_EQ(progress.size(), 1u); // the host's text, once, as no model was loaded
    EXPECT_EQ(m_loads, 2);
}

TEST_F(LocalStreamTest, FinishWithoutAudioGivesNothingAtOnce)
{
    auto transcriber = LocalStreamTranscriber::create(0, m_host);
    bool progressed = false;
    auto outcome =
        runInVirtualTime(m_time, transcriber->finish([&](const QString&) { progressed = true; }));
    ASSERT_TRUE(outcome->done);
    EXPECT_FALSE(outcome->get());
    EXPECT_FALSE(progressed);
    EXPECT_EQ(m_loads, 0);
}

TEST_F(LocalStreamTest, SilenceAloneGivesAnEmptyTranscript)
{
    auto transcriber = LocalStreamTranscriber::create(0, m_host);
    for (int piece = 0; piece < 100; ++piece) {
        transcriber->push(std::vector<float>(1600, 0.0f), piece * 0.1);
        m_time.advance(0.1);
    }
    auto outcome = runInVirtualTime(m_time, transcriber->finish([](const QString&) {}));
    const auto output = outcome->get();
    ASSERT_TRUE(output);
    EXPECT_TRUE(output->segments.empty());
    EXPECT_EQ(output->speech, std::vector<std::vector<double>>{});
    EXPECT_FALSE(output->language);
    EXPECT_EQ(m_loads, 0);
}

TEST(LocalStreamPcm, SixteenBitSamplesBecomeFloats)
{
    const QByteArray bytes("\x00\x80\xff\x7f\x01", 5); // -32768, 32767 and an odd byte
    const auto samples = LocalStreamTranscriber::toFloats(bytes);
    ASSERT_EQ(samples.size(), 2u);
    EXPECT_EQ(samples[0], -1.0f);
    EXPECT_EQ(samples[1], 32767.0f / 32768.0f);
    EXPECT_TRUE(LocalStreamTranscriber::toFloats(QByteArray("\x01", 1)).empty());
}

// Spins until `done` or a hang guard's time has passed (another thread's progress, not a timing
// rule); true when it was done.
template<typename Done> bool spinUntil(Done done)
{
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!done()) {
        if (std::chrono::steady_clock::now() > giveUp)
            return false;
        std::this_thread::yield();
    }
    return true;
}

// Holds the engine's compute pool with a job of its own, so that a decode, once it holds its
// model, waits at its first parallel step until let go.
class ComputeHold
{
public:
    ComputeHold()
        : m_holder([this] {
            whisper::ComputePool::shared().parallelFor(2, [this](std::size_t) {
                m_holding = true;
                m_letGo.wait();
            });
        })
    {
    }
    ~ComputeHold()
    {
        letGo();
        m_holder.join();
    }
    bool holding() const { return m_holding; }
    void letGo()
    {
        if (!m_released.exchange(true))
            m_release.set_value();
    }

private:
    std::atomic<bool> m_holding{false};
    std::atomic<bool> m_released{false};
    std::promise<void> m_release;
    std::shared_future<void> m_letGo = m_release.get_future().share();
    std::thread m_holder; // last: it uses the members above
};

// Without virtual time: a decode on another thread keeps its model through the host's unload.
TEST(WhisperHostUnload, ADecodeInProgressSurvivesTheUnload)
{
    const ScopedInstance<whisper::ComputePool> computePool(
        whisper::ComputePool::defaultThreadCount());
    if (whisper::ComputePool::shared().threadCount() < 2)
        GTEST_SKIP() << "a pool without workers runs each step on its caller and cannot be held";
    std::weak_ptr<const whisper::WhisperModel> weights;
    WhisperHost host([&](const QString&) -> Result<LocalRecognizerPtr> {
        auto engine =
            whisper::WhisperRecognizer::create(quillon::testing::tinyModelFolder().toStdString());
        if (!engine)
            return engine.error();
        weights = (*engine)->model();
        return engineRecognizer(*engine);
    });
    const LocalRecognizerPtr recognizer =
        quillon::testing::runOnMainLoop(host.load(), 30)->get().value();
    const std::vector<float> samples = whisper::syntheticAudio(8, 3);
    const SpeechMask mask = speechMask(samples);
    std::optional<DecodedAudio> decoded;
    QString failure;
    std::atomic<bool> decodeEnded{false};
    {
        ComputeHold hold;
        ASSERT_TRUE(spinUntil([&] { return hold.holding(); }));
        std::thread decode([&] {
            LocalResult<DecodedAudio> result =
                decodeAudio(*recognizer, samples, mask, QStringLiteral("en"), {}, 0);
            if (result)
                decoded = std::move(*result);
            else
                failure = result.error().description();
            decodeEnded = true;
        });
        // The decode holds the weights itself (the recogniser's reference plus its own) and
        // waits for the pool: the unload comes in the middle of it.
        EXPECT_TRUE(spinUntil([&] { return weights.use_count() >= 2; }));
        EXPECT_FALSE(decodeEnded);
        quillon::testing::runOnMainLoop(
            [](WhisperHost& host) -> Task<int> {
                co_await host.unload();
                co_return 0;
            }(host),
            30);
        EXPECT_FALSE(host.hasRecognizer());
        EXPECT_FALSE(weights.expired()) << "the unload freed the weights of a running decode";
        hold.letGo();
        decode.join();
    }
    EXPECT_TRUE(decoded) << failure.toStdString();
    EXPECT_TRUE(weights.expired());
}

} // namespace
} // namespace quillon
