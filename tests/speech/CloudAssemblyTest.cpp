/*
 * Feeds hand-made recogniser replies to CloudAssembly and checks the segments that come out, with
 * their times, unsure positions, counts and language. Soniox replies arrive as JSON tokens that
 * may be pieces of words, ElevenLabs ones as timed words, and each kind has its own entry point.
 * The last test covers StreamTimeline, which turns times in the sent audio back into times in the
 * recording.
 */
#include "speech/CloudAssembly.h"

#include "platform/MemoryDefaults.h"

#include <gtest/gtest.h>

namespace quillon {
namespace {

// A token lasts 100 ms. A missing confidence or language leaves its key out of the object instead
// of storing null.
JsonValue token(const QString& text, std::optional<double> confidence = 0.99, int startMs = 0,
                std::optional<QString> language = {})
{
    JsonObject object{{"text", text}, {"start_ms", startMs}, {"end_ms", startMs + 100}};
    if (confidence)
        object.insert("confidence", *confidence);
    if (language)
        object.insert("language", *language);
    return object;
}

CloudWord word(const QString& text, double start, double end)
{
    return {.text = text, .type = "word", .start = start, .end = end};
}

std::vector<QString> texts(const CloudAssembly& assembly)
{
    std::vector<QString> all;
    for (const SpeechSegment& segment : assembly.segments())
        all.push_back(segment.text);
    return all;
}

class CloudAssemblyTest : public ::testing::Test
{
protected:
    // Starts empty, so the script conversion runs on default settings. It is declared before
    // m_settings, which is initialised from it.
    std::shared_ptr<platform::MemoryDefaults> m_store =
        std::make_shared<platform::MemoryDefaults>();
    platform::ScopedSettings m_settings{m_store};
};

struct SonioxCase
{
    const char* name;
    JsonArray tokens;
    std::vector<QString> segments;
};

TEST_F(CloudAssemblyTest, SonioxTokensBecomeWordsAndSegments)
{
    // A leading space starts a new word, so " Hel" and "lo" join into one. The full stop 。 closes
    // a segment, while a hesitation is dropped only when nothing else is said. The tokens all
    // start at 0 here, so no cut can come from a pause.
    const std::vector<SonioxCase> cases{
        {"pieces, punctuation and spaces",
         {token(" Hel"), token("lo"), token(","), token(" world"), token(".")},
         {"Hello, world."}},
        {"each CJK character its own word",
         {token("你"), token("好"), token("。"), token("再"), token("见")},
         {"你好。", "再见"}},
        {"a hesitation alone", {token(" Um"), token(".")}, {}},
        {"doubled hesitation characters", {token("嗯"), token("嗯")}, {}},
        {"a hesitation in a sentence", {token(" um"), token(" yes")}, {"um yes"}},
        {"punctuation first", {token("¿"), token("Qué"), token("?")}, {"¿Qué?"}},
        {"blank tokens before any word", {token(" "), token(" ok")}, {"ok"}},
    };
    for (const SonioxCase& row : cases) {
        SCOPED_TRACE(row.name);
        CloudAssembly assembly;
        assembly.assembleSonioxFinal(row.tokens);
        EXPECT_EQ(texts(assembly), row.segments);
    }
}

TEST_F(CloudAssemblyTest, UnsureTokensAndCounts)
{
    CloudAssembly assembly;
    // The limit for an unsure token lies above 0.79 and no higher than 0.8. A token without
    // confidence is counted but not marked, and the blank one leaves no trace: 4 tokens, 3 with a
    // confidence, 5 + 3 unsure characters, and an end at 0.4 s, not 0.5.
    assembly.assembleSonioxFinal({token(" Kuber", 0.79, 0, "en"), token("netes", 0.8, 100, "en"),
                                  token(" is", std::nullopt, 200, "en"),
                                  token(" fun", 0.5, 300, "de"), token(" ", 0.1, 400)});
    ASSERT_EQ(assembly.segments().size(), 1u);
    const SpeechSegment& segment = assembly.segments().front();
    EXPECT_EQ(segment.text, "Kubernetes is fun");
    // " Kuber" marks K-u-b-e-r (positions 1-5 of the untrimmed text, 0-4 once trimmed); " fun"
    // marks f-u-n.
    EXPECT_EQ(segment.unsure, (std::vector<int>{0, 1, 2, 3, 4, 14, 15, 16}));
    EXPECT_EQ(assembly.counts().tokens, 4);
    EXPECT_EQ(assembly.counts().withConfidence, 3);
    EXPECT_EQ(assembly.counts().unsureChars, 8);
    EXPECT_EQ(assembly.language(), "en"); // three tokens against one
    EXPECT_DOUBLE_EQ(segment.start, 0);
    EXPECT_DOUBLE_EQ(segment.end, 0.4);
}

TEST_F(CloudAssemblyTest, UnsureMarksSurviveAConversionToSimplified)
{
    CloudAssembly assembly;
    assembly.assembleSonioxFinal({token("這", 0.5), token("是", 0.99)});
    ASSERT_EQ(assembly.segments().size(), 1u);
    EXPECT_EQ(assembly.segments()[0].text, "这是");
    EXPECT_EQ(assembly.segments()[0].unsure, (std::vector<int>{0}));
}

struct WordCase
{
    const char* name;
    std::vector<CloudWord> words;
    std::vector<QString> segments;
};

TEST_F(CloudAssemblyTest, ElevenLabsWordsAreCutAtStopsAndPauses)
{
    // Pauses run from one word's end to the next one's start: 1.5 - 0.3 = 1.2 s cuts, 1.5 - 0.5 =
    // 1.0 s does not. The spacing entry claims 5 to 6 s; if its times counted, the gap after "one"
    // would cut the segment.
    const std::vector<WordCase> cases{
        {"a leading question mark closes the segment",
         {word("Really", 0, 0.4), word("?Yes", 0.5, 0.8)},
         {"Really?", "Yes"}},
        {"a lone full stop closes nothing",
         {word("one", 0, 0.3), word(".", 0.3, 0.4), word(" two", 0.5, 0.8)},
         {"one. two"}},
        {"ok. closes", {word("ok.", 0, 0.3), word(" then", 0.4, 0.6)}, {"ok.", "then"}},
        {"a pause of 1.2 s", {word("one", 0, 0.3), word(" two", 1.5, 1.8)}, {"one", "two"}},
        {"a pause of 1.0 s", {word("one", 0, 0.5), word(" two", 1.5, 1.8)}, {"one two"}},
        {"spacing carries its text only",
         {word("one", 0, 0.3),
          {.text = " ", .type = "spacing", .start = 5, .end = 6},
          word("two", 0.4, 0.6)},
         {"one two"}},
    };
    for (const WordCase& row : cases) {
        SCOPED_TRACE(row.name);
        CloudAssembly assembly;
        assembly.ingestWords(row.words, std::nullopt);
        EXPECT_EQ(texts(assembly), row.segments);
    }
}

TEST_F(CloudAssemblyTest, ALongWordIsClampedToItsLetters)
{
    CloudAssembly assembly;
    assembly.ingestWords({word("hi", 0, 5)}, QStringLiteral("en"));
    ASSERT_EQ(assembly.segments().size(), 1u);
    // The start moves up to 0.6 s before the word's end at 5 s, which is what two letters are
    // allowed.
    EXPECT_DOUBLE_EQ(assembly.segments()[0].start, 4.4);
    EXPECT_EQ(assembly.language(), "en");
}

TEST_F(CloudAssemblyTest, RepliesOfTheWrongShapeCloseNothing)
{
    CloudAssembly assembly;
    // The language is taken even though words is not an array. The second reply names no language
    // and no word type, yet "fr" stays and the word is kept.
    assembly.ingestReply(JsonObject{{"words", "nope"}, {"language_code", "fr"}});
    assembly.ingestReply(JsonObject{
        {"words", JsonArray{JsonObject{{"text", "Bonjour"}, {"start", 0.1}, {"end", 0.5}}}}});
    EXPECT_EQ(texts(assembly), std::vector<QString>{"Bonjour"});
    EXPECT_EQ(assembly.language(), "fr");
}

TEST(StreamTimeline, MapsStreamTimeThroughTheLatestAnchor)
{
    // Each anchor pairs a stream time with a recording time. 4.0 lies 1.0 past the anchor at 3.0,
    // giving 7.5 + 1.0 = 8.5, while 1.0 still belongs to the first anchor. In late, 5.0 + (1.0 -
    // 2.0) = 4.0.
    const StreamTimeline timeline{.anchors = {{0, 0}, {3.0, 7.5}}};
    EXPECT_DOUBLE_EQ(timeline.toRecording(4.0), 8.5);
    EXPECT_DOUBLE_EQ(timeline.toRecording(1.0), 1.0);
    const StreamTimeline late{.anchors = {{2.0, 5.0}}};
    EXPECT_DOUBLE_EQ(late.toRecording(1.0), 4.0); // before the first anchor: the first anchor
    EXPECT_DOUBLE_EQ(StreamTimeline{.firstAudioT = 0.25}.toRecording(1.0), 1.25);
}

} // namespace
} // namespace quillon
