/*
 * Checks how timed speech pieces are grouped into paragraphs and how their text is then tidied:
 * lists, tone, the final period and line joining. The splitting cases give pauses, which timed()
 * turns into segments; splitParagraphs() groups those, and sizes() reduces the groups to counts,
 * so an expected value shows just where the cuts fall. Tests that depend on a setting install an
 * in-memory store for their own duration.
 */
#include "text/Paragraphs.h"

#include "platform/MemoryDefaults.h"

#include <gtest/gtest.h>

using namespace quillon;
using namespace quillon::SessionWriter;

namespace {

struct Piece
{
    double pauseBefore; // seconds after the previous piece
    QString text;
};

// Segments of one second each, separated by the given pauses.
std::vector<SpeechSegment> timed(const std::vector<Piece>& pieces)
{
    std::vector<SpeechSegment> segments;
    double at = 0;
    for (const Piece& piece : pieces) {
        // The pause is the gap between one segment's end and the next one's start: pauses {0, 4}
        // give segments at 0–1 s and 5–6 s.
        at += piece.pauseBefore;
        SpeechSegment segment;
        segment.start = at;
        segment.end = at + 1;
        segment.text = piece.text;
        segments.push_back(segment);
        at += 1;
    }
    return segments;
}

// A result of {2, 1} means that three pieces were cut once, before the third.
std::vector<int> sizes(const std::vector<Paragraph>& paragraphs)
{
    std::vector<int> result;
    for (const auto& paragraph : paragraphs)
        result.push_back(int(paragraph.size()));
    return result;
}

struct SplitCase
{
    const char* name;
    std::vector<Piece> pieces;
    bool punctuated;
    bool soniox;
    // Indexes of pieces that are suggested to open a new paragraph, counted from 0: {2} over four
    // pieces gives sizes {2, 2}.
    QSet<int> breaks;
    std::vector<int> expected;
};

// This piece ends in a comma and so is unfinished, while kSlow ends in a full stop. Together they
// make a finished paragraph long enough for a cue or a 2.2 s pause to end it.
const QString kFirst = "我先说一下首页的问题，";
const QString kSlow = "加载太慢了，用户等了好几秒才看到内容。";

} // namespace

TEST(SessionWriterText, EndsSentenceAndUnfinished)
{
    // A trailing line feed or closing quote is looked through to the mark before it. Two dots, the
    // full-width period and the empty string do not end a sentence, but the Devanagari danda does.
    EXPECT_TRUE(endsSentence("Hello.\n"));
    EXPECT_TRUE(endsSentence("他说“图片先压缩一下。”"));
    EXPECT_FALSE(endsSentence("他说“图片先别动”"));
    EXPECT_FALSE(endsSentence("wait.."));
    EXPECT_FALSE(endsSentence("全角．"));
    EXPECT_TRUE(endsSentence("काम पूरा कर दिया।"));
    EXPECT_FALSE(endsSentence(""));
    // A final comma is unfinished whatever the flag says. Text without any mark is unfinished only
    // when the flag says that the text is punctuated; list lines are exempt even then.
    EXPECT_TRUE(isUnfinished("我们会在后续，", false));
    EXPECT_FALSE(isUnfinished("1. 按钮太小\n2. 颜色不对", true));
    EXPECT_TRUE(isUnfinished("no punctuation", true));
    EXPECT_FALSE(isUnfinished("no punctuation", false));
}

TEST(SessionWriterText, Cues)
{
    // Leading spaces are skipped, and a space may stand before the comma.
    for (const char* cue :
         {"首先我们看", "其次是设置页", "第二，设置页", "第二段是新的", "最后是颜色",
          "Secondly, it", "Finally , done", "By the way it", "  另外，还有"})
        EXPECT_TRUE(startsWithCue(QString::fromUtf8(cue))) << cue;
    // Near misses: ordinary words that merely begin like a cue, such as 第二天 beside 第二段. English
    // cues are case-sensitive, so "secondly, no" fails where "Secondly, it" passes.
    for (const char* plain :
         {"第二天又好了", "第三方库", "最后发现", "最后是不是要重启", "另外两个按钮",
          "接下来的几天", "secondly, no", "Second time I tried", "Besidesx"})
        EXPECT_FALSE(startsWithCue(QString::fromUtf8(plain))) << plain;
}

TEST(SessionWriterText, SplitParagraphsGeneralAndSoniox)
{
    // After an unfinished piece a general pause must exceed 10 s: exactly 10 stays, 10.5 breaks. A
    // cue lifts that limit, so 5 s is enough, and unpunctuated text breaks at 5 s when the flag is
    // off. The soniox rules differ: after a sentence 5.7 s stays and 7.5 s breaks, while a list
    // line or a trailing line feed breaks sooner, at 5 s and 4 s. Suggested breaks need a finished
    // piece before them, and indexes 0 or past the end are ignored.
    const SplitCase cases[] = {
        {"cue after a long finished paragraph",
         {{0, kFirst}, {0.3, kSlow}, {1.0, "其次是设置页，按钮的位置不太对。"}, {0.3, "好的。"}},
         true,
         false,
         {},
         {2, 2}},
        {"the same with a 2.2 s pause instead of a cue",
         {{0, kFirst}, {0.3, kSlow}, {2.2, "设置页，按钮的位置不太对。"}, {0.3, "好的。"}},
         true,
         false,
         {},
         {2, 2}},
        {"comma piece then 4 s stays", {{0, kFirst}, {4, kSlow}}, true, false, {}, {2}},
        {"comma piece then 10.5 s breaks", {{0, kFirst}, {10.5, kSlow}}, false, false, {}, {1, 1}},
        {"comma piece then exactly 10 s stays", {{0, kFirst}, {10.0, kSlow}}, true, false, {}, {2}},
        {"short transcripts ignore cues",
         {{0, "好的。"}, {0.2, "其次是这个。"}, {0.2, "最后是那个。"}},
         true,
         false,
         {},
         {3}},
        {"two finished sentences 4 s apart",
         {{0, "Done."}, {4, "Next one."}},
         true,
         false,
         {},
         {1, 1}},
        {"unpunctuated pieces break at 5 s",
         {{0, "这个按钮为什么一闪一闪的？"}, {0.3, "这段没有标点"}, {5, "识别结果也不加标点"}},
         false,
         false,
         {},
         {2, 1}},
        {"with the punctuated flag the open piece holds",
         {{0, "这个按钮为什么一闪一闪的？"}, {0.3, "这段没有标点"}, {5, "识别结果也不加标点"}},
         true,
         false,
         {},
         {3}},
        {"a cue cancels the unfinished threshold",
         {{0, kFirst}, {5, "其次是设置页，按钮的位置不太对。"}},
         true,
         false,
         {},
         {1, 1}},
        {"suggested breaks on finished sentences",
         {{0, "一。"}, {0.1, "二。"}, {0.1, "三。"}},
         true,
         false,
         {1, 2},
         {1, 1, 1}},
        {"a suggestion after an unfinished piece is ignored",
         {{0, "如果配置选项不够齐全，"}, {0.1, "我们再补。"}},
         true,
         false,
         {1},
         {2}},
        {"soniox: suggested break {2}",
         {{0, "一。"}, {0.3, "二。"}, {0.3, "三。"}, {0.3, "四。"}},
         true,
         true,
         {2},
         {2, 2}},
        {"soniox: break plus an 8 s pause",
         {{0, "一。"}, {0.3, "二。"}, {8, "三。"}, {0.3, "四。"}},
         true,
         true,
         {1},
         {1, 1, 2}},
        {"soniox: out-of-range breaks", {{0, "一。"}, {0.3, "二。"}}, true, true, {0, 7}, {2}},
        {"soniox: 5.7 s after a sentence stays", {{0, "一。"}, {5.7, "二。"}}, true, true, {}, {2}},
        {"soniox: 7.5 s breaks", {{0, "一。"}, {7.5, "二。"}}, true, true, {}, {1, 1}},
        {"soniox: comma then 8 s stays", {{0, "一，"}, {8, "二。"}}, true, true, {}, {2}},
        {"soniox: list line then 5 s breaks",
         {{0, "1. 按钮太小\n2. 颜色不对"}, {5, "好。"}},
         true,
         true,
         {},
         {1, 1}},
        {"soniox: Hello. and a line feed then 4 s breaks",
         {{0, "Hello.\n"}, {4, "Hi."}},
         true,
         true,
         {},
         {1, 1}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(sizes(splitParagraphs(timed(c.pieces), c.punctuated, c.soniox, c.breaks)),
                  c.expected)
            << c.name;
    // No segments give no paragraphs, not one empty paragraph.
    EXPECT_TRUE(splitParagraphs({}, true, false, {}).empty());
}

TEST(SessionWriterText, DetectListJoinsPieces)
{
    // A line feed on either side of the joint is kept once, with no space added.
    EXPECT_EQ(detectList({"Hello.\n", "How are you?"}), "Hello.\nHow are you?");
    EXPECT_EQ(detectList({"Hello.", "\nHow are you?"}), "Hello.\nHow are you?");
    EXPECT_EQ(detectList({"你好。\n", "在吗？"}), "你好。\n在吗？");
    EXPECT_EQ(detectList({"需要改：", "1. 按钮", "2. 颜色"}), "需要改：\n1. 按钮\n2. 颜色");
    EXPECT_EQ(detectList({"- first\n- second"}), "• first\n• second");
    // Chinese pieces join directly and Latin ones with a space; blank pieces, as in the last case,
    // leave no trace.
    EXPECT_EQ(detectList({"你好", "世界"}), "你好世界");
    EXPECT_EQ(detectList({"Hello,", "world"}), "Hello, world");
    EXPECT_EQ(detectList({"", "  ", "x"}), "x");
}

TEST(SessionWriterText, LocalToneAndFinalPeriod)
{
    // The outer list holds paragraphs and the inner one the pieces of each, so this is a single
    // paragraph of one piece.
    const std::vector<Paragraph> one{{"好的，我马上到。"}};
    EXPECT_EQ(applyLocalTone({"好的，我马上到。"}, one, Tone::formal, true),
              QStringList{"好的，我马上到。"});
    EXPECT_EQ(applyLocalTone({"好的，我马上到。"}, one, Tone::casual, true),
              QStringList{"好的，我马上到"});
    EXPECT_EQ(applyLocalTone({"好的，我马上到。"}, one, Tone::casual, false),
              QStringList{"好的，我马上到。"});
    // Without a tone the flag alone decides, just as it does for casual.
    EXPECT_EQ(applyLocalTone({"好的，我马上到。"}, one, std::nullopt, true),
              QStringList{"好的，我马上到"});
    // Two sentences are no longer a short message, so casual keeps the final period even with the
    // flag on. Very casual drops it even with the flag off, and leaves the period between the
    // sentences.
    const QString two = "我看了一下这个页面，按钮太小了。我们下午再改。";
    EXPECT_EQ(applyLocalTone({two}, {{two}}, Tone::casual, true), QStringList{two});
    EXPECT_EQ(applyLocalTone({two}, {{two}}, Tone::veryCasual, false),
              QStringList{"我看了一下这个页面，按钮太小了。我们下午再改"});
    EXPECT_EQ(withoutFinalPeriod("Wait..."), "Wait...");
    EXPECT_TRUE(isShortSentence(""));
    EXPECT_FALSE(isShortSentence("One. Two."));
    // The dot inside "Next.js" does not count as the end of a sentence.
    EXPECT_TRUE(isShortSentence("Next.js rocks."));
}

TEST(SessionWriterText, DropsFinalPeriodUnlessStoredFalse)
{
    auto store = std::make_shared<platform::MemoryDefaults>();
    platform::ScopedSettings scoped(store);
    EXPECT_TRUE(dropsFinalPeriod());
    // Only a stored boolean false turns the setting off; a missing value or the string "NO" leaves
    // it on.
    store->setString("dropFinalPeriod", "NO");
    EXPECT_TRUE(dropsFinalPeriod());
    store->setBool("dropFinalPeriod", false);
    EXPECT_FALSE(dropsFinalPeriod());
}

TEST(SessionWriterText, JoinLines)
{
    // The characters on both sides of a break decide the joint: Chinese to Chinese gets nothing,
    // while Chinese to Latin and Korean to Korean get one space. A run of breaks counts as one
    // joint, the ideographic space is trimmed too, and text made of blank lines becomes empty.
    const struct
    {
        QString text;
        QString joined;
    } cases[] = {
        {"第一段说完了。\n\n其次是这个。", "第一段说完了。其次是这个。"},
        {"The first point.\n\nSecondly, this one.", "The first point. Secondly, this one."},
        {"中文说完了。\n\nNext we ship it.", "中文说完了。 Next we ship it."},
        // Every kind of line break, and the spaces and tabs around the lines.
        {QString::fromUtf16(u"a\rb\u000Bc\u000Cd\u0085e\u2028f\u2029g\r\nh"), "a b c d e f g h"},
        {"  一行 \t\n\t二行\u3000", "一行二行"},
        {"한국어\n\n한국어", "한국어 한국어"},
        {"\n \n\t\n", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(joinLines(c.text), c.joined) << c.text.toStdString();
}
