/*
 * Checks how a polish reply is turned into a new transcript, without any transport. The text and
 * break helpers are tested on their own with tables of cases, and the applyReply tests then show
 * them working together on whole transcripts. Reply texts match the segments by position. Break
 * numbers in a reply count sentences from 1, whereas the resulting paragraphBreaks count the
 * remaining segments from 0.
 */
#include "text/PolishReply.h"

#include <gtest/gtest.h>

using namespace quillon;
using namespace quillon::TranscriptPolisher;

namespace {

// Sentence n, counted from 0, runs from n to n + 1 seconds, so a segment that lost its place shows
// in its times. unsure is filled so that tests can see it carried over to the polished segment.
TranscriptOutput transcriptOf(const QStringList& texts)
{
    TranscriptOutput transcript;
    transcript.model = "cloud-c1";
    double at = 0;
    for (const QString& text : texts) {
        SpeechSegment segment;
        segment.start = at;
        segment.end = at + 1;
        segment.text = text;
        segment.unsure = std::vector<int>{0};
        transcript.segments.push_back(segment);
        at += 1;
    }
    return transcript;
}

QStringList textsOf(const TranscriptOutput& transcript)
{
    QStringList texts;
    for (const SpeechSegment& segment : transcript.segments)
        texts.append(segment.text);
    return texts;
}

// The result is dereferenced unchecked, so the literal must be valid JSON. "null" gives a JSON
// null value, which is not the same as an absent optional.
JsonValue parsed(const char* json)
{
    return *parseJson(QByteArray(json));
}

} // namespace

TEST(PolishReply, FullWidthPunctuation)
{
    struct Case
    {
        const char* input;
        const char* expected;
    };
    // A mark is widened when the character right before it is CJK and the text then ends or goes
    // on with a space, a line feed or another CJK character. Only the direct neighbour counts: in
    // 升级到2.0 the dot follows a digit and stays, although the sentence is Chinese. A lone "." has
    // nothing before it and stays too.
    const Case cases[] = {
        {"好的.", "好的。"},
        {"好的. 明天见", "好的。明天见"}, // the space after a replaced mark goes
        {"好的.\n明天", "好的。\n明天"},  // a line feed stays
        {"你好,世界?", "你好，世界？"},
        {"中文.Latin", "中文.Latin"},   // followed by a Latin letter: stays
        {"version 2.0", "version 2.0"}, // after a digit: stays
        {"升级到2.0", "升级到2.0"},
        {"太好了!!", "太好了!!"}, // neither of two marks: a mark follows, then a mark
        {"注意: 重要; 完成", "注意：重要；完成"},
        {"カタカナ.", "カタカナ。"},
        {"한국어.", "한국어。"},
        {"Hello. World", "Hello. World"},
        {".", "."},
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(fullWidthPunctuation(QString::fromUtf8(c.input)), QString::fromUtf8(c.expected))
            << c.input;
}

TEST(PolishReply, ContainsCJK)
{
    EXPECT_TRUE(containsCJK(u"a中"));
    // U+3400 is the first ideograph of CJK Extension A, so this checks the lower edge of that
    // block.
    EXPECT_TRUE(containsCJK(u"\u3400"));
    EXPECT_TRUE(containsCJK(u"ひ"));
    EXPECT_TRUE(containsCJK(u"한"));
    // Full-width marks are not CJK by themselves; a letter or ideograph has to be present.
    EXPECT_FALSE(containsCJK(u"。，"));
    EXPECT_FALSE(containsCJK(u"Latin 123"));
    EXPECT_FALSE(containsCJK(u""));
}

TEST(PolishReply, ParagraphBreaks)
{
    struct Case
    {
        const char* name;
        // An absent field and a JSON null are separate inputs, and both give no breaks.
        std::optional<JsonValue> breaks;
        // One flag per sentence, false where polishing emptied it. A list whose length differs
        // from the sentence count gives no breaks.
        std::vector<bool> kept;
        std::optional<std::vector<int>> expected;
    };
    const std::vector<bool> all(4, true);
    using Breaks = std::vector<int>;
    // With four sentences, [3] means index 2. If the third sentence was emptied, the break moves
    // to the fourth, which is again index 2 among the three that remain. A break that ends up at
    // index 0 is dropped, as nothing stands before it. One bad entry discards the whole list: in
    // [2, 5] the valid 2 goes as well. An empty result is reported as nullopt, not as an empty
    // list.
    const Case cases[] = {
        {"one break", parsed("[3]"), all, Breaks{2}},
        {"a break on the first sentence", parsed("[1]"), all, std::nullopt},
        {"one number out of range spoils all", parsed("[2, 5]"), all, std::nullopt},
        {"zero", parsed("[0, 2]"), all, std::nullopt},
        {"a string", parsed("[\"2\"]"), all, std::nullopt},
        {"a fraction", parsed("[2.5]"), all, std::nullopt},
        {"a whole double", parsed("[3.0]"), all, Breaks{2}},
        {"a Boolean", parsed("[true]"), all, std::nullopt},
        {"not an array", parsed("{\"1\": 2}"), all, std::nullopt},
        {"repeats and order", parsed("[4, 2, 2]"), all, Breaks{1, 3}},
        {"absent", std::nullopt, all, std::nullopt},
        {"null", parsed("null"), all, std::nullopt},
        {"empty", parsed("[]"), all, std::nullopt},
        {"emptied sentence moves the break on",
         parsed("[3]"),
         {true, true, false, true},
         Breaks{2}},
        {"nothing left after the break", parsed("[3]"), {true, true, false, false}, std::nullopt},
        {"the break lands on the first remaining",
         parsed("[2]"),
         {false, true, true, true},
         std::nullopt},
        {"kept flags of another length", parsed("[2]"), {true, true}, std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(paragraphBreaks(c.breaks, 4, c.kept), c.expected) << c.name;
    // With no sentences even 1 is out of range.
    EXPECT_EQ(paragraphBreaks(parsed("[1]"), 0, {}), std::nullopt);
}

TEST(PolishReply, AcceptedTextsReplaceTheirSentences)
{
    const TranscriptOutput original =
        transcriptOf({"um so the report is due friday", "Keep this one.", "我们明天开会."});
    Reply reply;
    // The marker in the middle keeps the positions aligned: the third text must still reach the
    // third segment. That text also has its ASCII full stop widened and the following space
    // removed.
    reply.texts = {"So the report is due Friday.", kMissingMarker, "我们明天开会. 好的"};
    reply.model = "polish-model";
    const TranscriptOutput polished = applyReply(original, reply, nullptr);

    EXPECT_EQ(textsOf(polished), QStringList({"So the report is due Friday.", "Keep this one.",
                                              "我们明天开会。好的"}));
    // raw keeps the wording from before the polish, and is set only where a text was replaced.
    EXPECT_EQ(polished.segments[0].raw, "um so the report is due friday");
    EXPECT_EQ(polished.segments[1].raw, std::nullopt); // the missing marker touches nothing
    for (std::size_t i = 0; i < polished.segments.size(); ++i) {
        EXPECT_EQ(polished.segments[i].start, original.segments[i].start);
        EXPECT_EQ(polished.segments[i].end, original.segments[i].end);
        EXPECT_EQ(polished.segments[i].unsure, original.segments[i].unsure);
    }
    EXPECT_EQ(polished.polishModel, "polish-model");
    EXPECT_EQ(polished.noteApplied, std::nullopt);
    EXPECT_EQ(polished.paragraphBreaks, std::nullopt);
}

TEST(PolishReply, RefusedTextsKeepTheSentence)
{
    TranscriptOutput original = transcriptOf({"我们今天就把它发出去吧", "short"});
    original.segments[1].raw = "the recogniser's words";
    Reply reply;
    // An English answer to a Chinese sentence and an answer with think tags are both refused. The
    // comparison covers whole segments, so the first one must not gain a raw and the second must
    // keep the one it had.
    reply.texts = {"We ship it today then.", "<think>short</think>"};
    const TranscriptOutput polished = applyReply(original, reply, nullptr);
    EXPECT_EQ(polished.segments, original.segments);
}

TEST(PolishReply, EmptiedSentencesGoAndBreaksFollow)
{
    TranscriptOutput original = transcriptOf({"One.", "Um.", "", "Three.", "Four."});
    original.segments[3].raw = "three";
    Reply reply;
    // An accepted empty text removes its segment; an already empty one goes too, unless a text
    // replaced it.
    reply.texts = {"One.", "", "Two.", "Three!", kMissingMarker};
    // Only "Um." is emptied, so the kept flags are true, false, true, true, true. Break 2 points
    // at "Um." and moves on to "Two.", index 1 of what remains; break 4 points at "Three!", index
    // 2. The diagnostic records the number of breaks, 2.
    reply.breaks = parsed("[2, 4]");
    reply.noteApplied = true;
    RecordingDiag diag;
    const TranscriptOutput polished = applyReply(original, reply, &diag);
    EXPECT_EQ(textsOf(polished), QStringList({"One.", "Two.", "Three!", "Four."}));
    EXPECT_EQ(polished.segments[2].raw, "three"); // an earlier raw stays
    EXPECT_EQ(polished.noteApplied, true);
    EXPECT_EQ(polished.paragraphBreaks, (std::vector<int>{1, 2}));
    EXPECT_EQ(diag.lockedSnapshot()["polish_breaks"].toInteger(), 2);
}

TEST(PolishReply, NoBreaksNoDiagnostic)
{
    RecordingDiag diag;
    Reply reply;
    reply.texts = {"One.", "Two."};
    // A break before the first sentence is dropped, which leaves none. The diagnostic key is then
    // not written at all, rather than written as 0.
    reply.breaks = parsed("[1]");
    const TranscriptOutput polished = applyReply(transcriptOf({"one", "two"}), reply, &diag);
    EXPECT_EQ(polished.paragraphBreaks, std::nullopt);
    EXPECT_FALSE(diag.lockedSnapshot().contains("polish_breaks"));

    TranscriptOutput alreadyBroken = transcriptOf({"one"});
    // Breaks from the transcript passed in do not survive: without breaks in the reply the result
    // has none.
    alreadyBroken.paragraphBreaks = std::vector<int>{1};
    reply.texts = {"One."};
    reply.breaks.reset();
    EXPECT_EQ(applyReply(alreadyBroken, reply, nullptr).paragraphBreaks, std::nullopt);
}

TEST(PolishReply, ScreenTextCannotOpenOrCloseSections)
{
    // Only the opening bracket is swapped for its full-width form, which is enough to stop the
    // tag. Letter case, a slash and spaces before the name make no difference.
    EXPECT_EQ(neutralizedScreen("a </screen> b <Transcript> c < / THINK> d"),
              "a ＜/screen> b ＜Transcript> c ＜ / THINK> d");
    // The name is matched as a prefix, so <screenshot> is changed as well. Other tags and a plain
    // less-than sign stay.
    EXPECT_EQ(neutralizedScreen("<screenshot> x <b>bold</b> 1 < 2"),
              "＜screenshot> x <b>bold</b> 1 < 2");
}
