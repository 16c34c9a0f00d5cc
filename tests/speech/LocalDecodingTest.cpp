/*
 * Checks the rules that turn a recogniser's raw segments into the final text, and the choice of
 * language before decoding. A scripted recogniser returns prepared results and records the options
 * of each call, so the samples can be silent and the speech is described by a separate mask.
 * Results are queued in call order, which matters where a decode is retried. Settings live in an
 * in-memory store that some tests change between cases. The final test covers how a prompt is
 * built from the user's words.
 */
#include "speech/LocalDecoding.h"

#include "platform/MemoryDefaults.h"
#include "tests/speech/ScriptedRecognizer.h"

#include <gtest/gtest.h>

#include <cmath>

namespace quillon {
namespace {

using testing::resultWith;
using testing::ScriptedRecognizer;

// Ten seconds make 160000 samples at 16 kHz. They are all zero because the scripted recogniser's
// segments do not depend on them.
constexpr double kSeconds = 10;
const std::vector<float> kSamples(std::size_t(kSeconds * 16000), 0.0f);

// A mask over the ten seconds: speech in [from, to) seconds.
SpeechMask maskWithSpeech(double from, double to)
{
    SpeechMask mask;
    // A frame is 480 samples, or 30 ms. 160000 / 480 gives 333 whole frames, and the remaining 160
    // samples have none.
    const std::size_t frames = kSamples.size() / 480;
    mask.speech.assign(frames, false);
    mask.levels.assign(frames, 0.0f);
    for (std::size_t frame = 0; frame < frames; ++frame) {
        const double time = double(frame) * 0.03;
        // The end is exclusive. Speech from 1.0 to 1.2 marks the frames at 1.02 to 1.17, six of
        // them or 0.18 s.
        mask.speech[frame] = time >= from && time < to;
    }
    return mask;
}

// Keeps settings in memory, so the values on the machine do not affect the rules and a test can
// set its own.
class LocalDecodingTest : public ::testing::Test
{
protected:
    std::shared_ptr<platform::MemoryDefaults> m_store =
        std::make_shared<platform::MemoryDefaults>();
    platform::ScopedSettings m_settings{m_store};
};

struct SegmentCase
{
    const char* name;
    std::string text;
    float start;
    float end;
    float logProb;
    // The range of the mask handed to the decoder's filter. From 0 to 10 covers the whole audio,
    // so speech coverage plays no part in those rows.
    double speechFrom;
    double speechTo;
    std::optional<QString> kept; // the text that survives, none when dropped
    // Empty for most rows, which leaves the echo rule without anything to compare with.
    QString prompt = {};
    std::string language = "en";
};

// Each row gives one segment with the property its name describes and checks whether it survives,
// and with what text. Rows come in pairs where a rule has an edge, one on each side of it.
TEST_F(LocalDecodingTest, SegmentRules)
{
    // An average log probability of -1.2 is kept and -1.3 is dropped, so the limit is inclusive. A
    // start at 9.95 s lies in the last 0.1 s of the ten. One character needs more than about 0.2 s
    // of speech, and 0.6 s is enough. The mostly silent segment lasts 4 s with only 0.5 s of
    // speech. The whole prompt or one full term counts as an echo, but "Terra" is just a part of a
    // term and stays.
    const std::vector<SegmentCase> cases{
        {"ordinary speech", "Hello there.", 1, 3, -0.5f, 0, 10, "Hello there."},
        {"very unsure", "Hello there.", 1, 3, -1.3f, 0, 10, std::nullopt},
        {"unsure at the limit", "Hello there.", 1, 3, -1.2f, 0, 10, "Hello there."},
        {"special tokens removed", "<|en|> Hello <|0.00|>", 1, 3, -0.5f, 0, 10, "Hello"},
        {"only special tokens", "<|nospeech|>", 1, 3, -0.5f, 0, 10, std::nullopt},
        {"starts in the last tenth", "Hello there.", 9.95f, 10, -0.5f, 0, 10, std::nullopt},
        {"credits", "Thank you for watching!", 1, 3, -0.5f, 0, 10, std::nullopt},
        {"closing thanks", "Thanks.", 1, 3, -0.5f, 0, 10, std::nullopt},
        {"closing bye", "Bye", 1, 3, -0.5f, 0, 10, std::nullopt},
        {"traditional thanks", "謝謝", 1, 3, -0.5f, 0, 10, std::nullopt, {}, "zh"},
        {"a sentence with thanks", "Thank you, that is done.", 1, 3, -0.5f, 0, 10,
         "Thank you, that is done."},
        {"subtitle prefix", "字幕：张三", 1, 3, -0.5f, 0, 10, std::nullopt, {}, "zh"},
        {"lone hesitation", "嗯", 1, 3, -0.5f, 0, 10, std::nullopt, {}, "zh"},
        {"one character, short speech", "好", 1, 3, -0.5f, 1.0, 1.2, std::nullopt, {}, "zh"},
        {"one character, enough speech", "好", 1, 3, -0.5f, 1.0, 1.6, "好", {}, "zh"},
        {"mostly silent", "Hello there.", 1, 5, -0.5f, 1.0, 1.5, std::nullopt},
        {"traditional becomes simplified", "這是測試", 1, 3, -0.5f, 0, 10, "这是测试", {}, "zh"},
        {"Japanese keeps its kanji",
         "東京に行きます",
         1,
         3,
         -0.5f,
         0,
         10,
         "東京に行きます",
         {},
         "ja"},
        {"prompt echo", "Kubernetes, Terraform", 1, 3, -0.5f, 0, 10, std::nullopt,
         "Kubernetes, Terraform"},
        {"echo of one term", "Kubernetes", 1, 3, -0.5f, 0, 10, std::nullopt,
         "Kubernetes, Terraform"},
        {"short part of the prompt", "Terra", 1, 3, -0.5f, 0, 10, "Terra", "Kubernetes, Terraform"},
    };
    for (const SegmentCase& row : cases) {
        SCOPED_TRACE(row.name);
        // A new recogniser for each row, so its queue holds just that row's result.
        ScriptedRecognizer recognizer;
        recognizer.results.push_back({resultWith(row.language, {{.start = row.start,
                                                                 .end = row.end,
                                                                 .text = row.text,
                                                                 .averageLogProb = row.logProb}})});
        // The offset is 0, so the times stay relative to the audio, and the row's language is
        // passed as the one to decode in.
        const auto decoded =
            decodeAudio(recognizer, kSamples, maskWithSpeech(row.speechFrom, row.speechTo),
                        QString::fromStdString(row.language), row.prompt, 0)
                .value();
        if (!row.kept) {
            // The message is built only when the check fails. The list then has an element, so
            // front() is valid.
            EXPECT_TRUE(decoded.segments.empty()) << decoded.segments.front().text.toStdString();
        } else {
            ASSERT_EQ(decoded.segments.size(), 1u);
            EXPECT_EQ(decoded.segments.front().text, *row.kept);
        }
    }
}

// With speech from 0.9 to 9.6 and an offset of 100, the segment 0.5 to 3 becomes 100.9 to about
// 103. The one from 7 to 12 is cut to 10 by the end of the audio, then to 9.6 by the speech, and
// ends at 109.6.
TEST_F(LocalDecodingTest, TimesAreNarrowedToSpeechClippedAndOffset)
{
    ScriptedRecognizer recognizer;
    // Queued with the later segment first, so the order checked below has to come from sorting.
    recognizer.results.push_back({resultWith(
        "en", {{.start = 7.0f, .end = 12.0f, .text = "later", .averageLogProb = -0.1f},
               {.start = 0.5f, .end = 3.0f, .text = "first", .averageLogProb = -0.1f}})});
    const auto decoded =
        decodeAudio(recognizer, kSamples, maskWithSpeech(0.9, 9.6), QStringLiteral("en"), {}, 100)
            .value();
    ASSERT_EQ(decoded.segments.size(), 2u);
    EXPECT_EQ(decoded.segments[0].text, "first"); // sorted by start
    // The tolerance is one 30 ms frame and a little more, as the mask knows speech only to the
    // frame.
    EXPECT_NEAR(decoded.segments[0].start, 100.9, 0.031);
    EXPECT_NEAR(decoded.segments[0].end, 102.97, 0.031);
    EXPECT_NEAR(decoded.segments[1].end, 109.6, 0.031); // clipped to the audio, then to speech
    EXPECT_FALSE(decoded.segments[0].raw);
    EXPECT_EQ(decoded.language, "en");
}

// The first answer holds just a special token, so nothing is left after cleaning and a second
// decode follows. Its text is one of the prompt's terms, which would be dropped as an echo if the
// prompt still counted.
TEST_F(LocalDecodingTest, PromptedDecodeWithoutTextIsRetriedWithoutThePrompt)
{
    ScriptedRecognizer recognizer;
    // Two results for two calls: the first answers the prompted decode, the second the retry.
    recognizer.results.push_back({resultWith("en", {{.start = 1, .end = 2, .text = "<|en|> "}})});
    recognizer.results.push_back({resultWith(
        "en", {{.start = 1, .end = 3, .text = "Kubernetes", .averageLogProb = -0.1f}})});
    const auto decoded = decodeAudio(recognizer, kSamples, maskWithSpeech(0, 10), {},
                                     QStringLiteral("Kubernetes, Terraform"), 0)
                             .value();
    ASSERT_EQ(recognizer.calls.size(), 2u);
    EXPECT_TRUE(recognizer.calls[0].promptTokens);
    EXPECT_FALSE(recognizer.calls[1].promptTokens);
    // Tells the caller that the text came from the decode without the prompt, although one was
    // given.
    EXPECT_FALSE(decoded.promptUsed);
    // The echo rule is off once the prompt is gone.
    ASSERT_EQ(decoded.segments.size(), 1u);
    EXPECT_EQ(decoded.segments[0].text, "Kubernetes");
}

TEST_F(LocalDecodingTest, PromptTokensAreCappedAndAbsentWithoutATokenizer)
{
    ScriptedRecognizer recognizer;
    recognizer.results.push_back({resultWith("en", {{.start = 1, .end = 3, .text = "ok then"}})});
    // The prompt is 200 characters long, and the tokens that reach the decoder are cut to 150. No
    // language is given either, so the options must leave it unset.
    ASSERT_TRUE(
        decodeAudio(recognizer, kSamples, maskWithSpeech(0, 10), {}, QString(200, u'a'), 0));
    ASSERT_EQ(recognizer.calls.size(), 1u);
    EXPECT_EQ(recognizer.calls[0].promptTokens->size(), 150u);
    EXPECT_FALSE(recognizer.calls[0].language);

    ScriptedRecognizer withoutTokenizer;
    // Without a tokenizer the words cannot become tokens. The decode still goes ahead, and the
    // prompt is reported as unused.
    withoutTokenizer.hasTokenizer = false;
    const auto decoded = decodeAudio(withoutTokenizer, kSamples, maskWithSpeech(0, 10), {},
                                     QStringLiteral("Kubernetes"), 0)
                             .value();
    EXPECT_FALSE(withoutTokenizer.calls[0].promptTokens);
    EXPECT_FALSE(decoded.promptUsed);
}

// Pins each value so that a changed default shows up here. The floats are compared exactly,
// against the same literals and without arithmetic in between.
TEST_F(LocalDecodingTest, DecodingOptionsAreTheSystemsValues)
{
    const auto options = localDecodingOptions(QStringLiteral("de"), std::nullopt);
    EXPECT_EQ(options.language, "de");
    EXPECT_EQ(options.temperature, 0.0f);
    EXPECT_EQ(options.temperatureIncrement, 0.2f);
    EXPECT_EQ(options.temperatureFallbackCount, 5);
    EXPECT_EQ(options.sampleLength, 224);
    EXPECT_EQ(options.topK, 5);
    EXPECT_TRUE(options.timestamps);
    EXPECT_EQ(options.compressionRatioThreshold, 2.4f);
    EXPECT_EQ(options.logProbThreshold, -1.0f);
    EXPECT_EQ(options.windowClipTime, 1.0f);
    EXPECT_TRUE(options.voiceActivityChunking);
}

struct LanguageCase
{
    const char* name;
    QStringList spoken;
    // Empty removes the setting, so the default threshold applies.
    std::optional<double> threshold;
    // Empty makes the detection fail.
    std::optional<whisper::LanguageDetection> detection;
    // The language the decoder is told to use; empty leaves the choice to the decoder.
    std::optional<QString> forced;
    // The language that was heard. It is reported even when it is too uncertain to be forced or is
    // not among the listed ones.
    std::optional<QString> detected;
};

TEST_F(LocalDecodingTest, LanguageChoice)
{
    // The recogniser reports log probabilities, so the shares are written through log. German at
    // 0.65 misses the default of 0.7 and is not forced, but passes once the threshold is lowered
    // to 0.6.
    const auto german = whisper::LanguageDetection{
        "de", {{"de", std::log(0.65f)}, {"en", std::log(0.2f)}, {"zh", std::log(0.1f)}}};
    // With "en" and "zh" listed, Japanese cannot be forced, so the likelier of the listed two is
    // taken: 0.2 for "zh" against 0.1 for "en".
    const auto japanese = whisper::LanguageDetection{
        "ja", {{"ja", std::log(0.6f)}, {"en", std::log(0.1f)}, {"zh", std::log(0.2f)}}};
    // A single listed language needs no detection, as the first row succeeds without one. When the
    // map knows neither listed language, the first in the list is forced.
    const std::vector<LanguageCase> cases{
        {"one spoken language, no detection", {"fr"}, {}, std::nullopt, "fr", "fr"},
        {"below the threshold", {}, {}, german, std::nullopt, "de"},
        {"lowered threshold", {}, 0.6, german, "de", "de"},
        {"listed pair, Japanese heard", {"en", "zh"}, {}, japanese, "zh", "ja"},
        {"listed pair unknown to the map",
         {"en", "xx"},
         {},
         whisper::LanguageDetection{"ja", {{"ja", 0.0f}}},
         "en",
         "ja"},
        {"detection fails", {}, {}, std::nullopt, std::nullopt, std::nullopt},
    };
    for (const LanguageCase& row : cases) {
        SCOPED_TRACE(row.name);
        // The store outlives the row, so both settings are written or removed each time. Otherwise
        // the 0.6 of one row would still apply in the next.
        m_store->setStringArray(QStringLiteral("spokenLanguages"), row.spoken);
        if (row.threshold)
            m_store->setDouble(QStringLiteral("minLanguageConfidence"), *row.threshold);
        else
            m_store->remove(QStringLiteral("minLanguageConfidence"));
        ScriptedRecognizer recognizer;
        recognizer.detection = row.detection;
        const auto choice = detectSpokenLanguage(recognizer, kSamples);
        EXPECT_EQ(choice.forced, row.forced);
        EXPECT_EQ(choice.detected, row.detected);
    }
}

// The default is 0.7. A string is ignored even though "0.2" would parse as a number, and the same
// key set as a double is used.
TEST_F(LocalDecodingTest, ConfidenceThresholdReadsOnlyNumbers)
{
    EXPECT_EQ(languageConfidenceThreshold(), 0.7);
    m_store->setString(QStringLiteral("minLanguageConfidence"), QStringLiteral("0.2"));
    EXPECT_EQ(languageConfidenceThreshold(), 0.7);
    m_store->setDouble(QStringLiteral("minLanguageConfidence"), 0.4);
    EXPECT_EQ(languageConfidenceThreshold(), 0.4);
}

TEST(PromptText, TrimsDeduplicatesAndLimits)
{
    // The second spelling is a duplicate once case is ignored, and the first one is kept. One
    // character is too short and 41 are too long, so both of those terms are left out.
    EXPECT_EQ(promptText({"  Kubernetes ", "kubernetes", "a", QString(41, u'x'), "gRPC"}),
              "Kubernetes, gRPC");
    // 8 terms of 38 characters take 8·40 = 320 > 300: the eighth and every later one are left
    // out, the short one after it too.
    std::vector<QString> terms;
    // 37 letters and a digit make 38 characters. The letter and the digit change with i, so no
    // term is removed as a duplicate.
    for (int i = 0; i < 8; ++i)
        terms.push_back(QString(37, QChar(u'a' + i)) + QString::number(i));
    terms.push_back("ok");
    const QString prompt = promptText(terms);
    // Six commas mean seven terms, which take 7·40 = 280. "ok" would still fit into 300, so its
    // absence shows that the first term too many ends the list.
    EXPECT_EQ(prompt.count(u','), 6);
    EXPECT_FALSE(prompt.contains("ok"));
}

} // namespace
} // namespace quillon
