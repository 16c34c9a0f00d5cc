/*
 * Runs a built-in table of cases against the paragraph rules and prints how each one went, and
 * separately lists how the stored sessions group into paragraphs. The table functions hold input
 * next to the expected result; the runners call the code under test, compare, and turn each case
 * into a ParagraphOutcome. paragraphCheckCases gathers the outcomes in a fixed order before
 * anything is printed, and runParagraphCheck then makes the lines and the exit status from them.
 * The cases share only constant data, so none depends on another having run. The report takes its
 * own path: it reads the transcripts from disk and asks SessionWriter for their paragraphs.
 */
#include "diagnostics/speech/ParagraphCheck.h"

#include "core/Json.h"
#include "core/Text.h"
#include "diagnostics/support/CaseLines.h"
#include "services/SessionFiles.h"
#include "services/SessionStore.h"
#include "session/SessionWriter.h"
#include "text/PolishReply.h"

#include <QDir>
#include <QSet>

#include <algorithm>

namespace quillon::diagnostics {

namespace {

using SessionWriter::Paragraph;

// The shared fixture texts, by their number; W1 to W6 are words that only look like openers.
const QString& T(int number)
{
    // Entry 0 is an empty placeholder so that the case tables can count from 1. The tables refer
    // to texts by position, so a new text belongs at the end: inserting one earlier would silently
    // change the input of every case that uses a later number. The list is built on the first
    // call, which lets kSuggestionSegments use it while namespace-scope constants are still being
    // initialized.
    static const QStringList texts = {
        {},
        QStringLiteral("我先说一下首页的问题，"),
        QStringLiteral("加载太慢了，用户等了好几秒才看到内容。"),
        QStringLiteral("能不能先把图片压缩一下？"),
        QStringLiteral("其次是设置页，按钮的位置不太对。"),
        QStringLiteral("保存按钮被挡住了。"),
        QStringLiteral("你看看怎么改比较好。"),
        QStringLiteral("好的。"),
        QStringLiteral("其次是这个。"),
        QStringLiteral("最后是那个。"),
        QStringLiteral("开头不到三十个字。"),
        QStringLiteral("其次是这个按钮。"),
        QStringLiteral("然后是那个。"),
        QStringLiteral("最后是颜色。"),
        QStringLiteral("这段没有标点"),
        QStringLiteral("识别结果也不加标点"),
        QStringLiteral("这个按钮为什么一闪一闪的？"),
        QStringLiteral("1. 按钮太小\n2. 颜色不对"),
        QStringLiteral("我们下周要发布。"),
        QStringLiteral("Hello.\n"),
        QStringLiteral("Next thing."),
        QStringLiteral("I think the settings page should load"),
        QStringLiteral("before the user clicks anything."),
        QStringLiteral("काम पूरा कर दिया।"),
        QStringLiteral("क्या आप देख सकते हैं?"),
        QStringLiteral("不过我们本身就支持 HTML 的开场白。"),
        QStringLiteral("我在想这两个是否值得合并一下。"),
        QStringLiteral("比如说如果在 HTML "
                       "里面就有让用户去设定选项的话，那我们后面就不再展示我们默认的配置选项的东西"
                       "。"),
        QStringLiteral("但是如果在 HTML 里面的配置选项不够齐全，那么我们会在后续"),
        QStringLiteral("通过 Qorvane 的选项页面去补足这些。"),
        QStringLiteral("The export button is way too small and nobody can find it."),
        QStringLiteral("It should be next to the title instead."),
        QStringLiteral("Secondly, the settings page takes forever to load."),
        QStringLiteral("Maybe we can cache it."),
        QStringLiteral("他说“图片先压缩一下。”"),
        QStringLiteral("他说“图片先别动”"),
        QStringLiteral("第二，设置页的按钮也不对。"),
        QStringLiteral("最后是颜色，深色模式下看不清。"),
        QStringLiteral("Second time I tried, it worked fine."),
        QStringLiteral("首页加载太慢了，用户要等好几秒。"),
        QStringLiteral("设置页的按钮颜色也不太对。"),
        QStringLiteral("改成和首页一样的蓝色吧。"),
        QStringLiteral("如果配置选项不够齐全，"),
        QStringLiteral("那么我们会在后续通过选项页面去补足这些。"),
        QStringLiteral("我们会在后续"),
        QStringLiteral("通过选项页面去补足这些。"),
        QStringLiteral("但是如果在 HTML 里面的配置选项不够齐全，那么我们会在后续。"),
        QStringLiteral("我们本身就支持开场白，如果配置选项不够齐全，那么我们会在后续。"),
        QStringLiteral("第一段先说到这里。"),
        QStringLiteral("第二段是新的一件事，看看会不会多出空行。"),
        QStringLiteral("开头的一句话。"),
        QStringLiteral("我们现在的方案没有办法一边指一边去跟模型说我的意思。"),
        QStringLiteral("再有就是 onboarding 的时候，我们现在不是有两个环节吗？"),
    };
    // The reference stays valid because the list is static. The index must lie inside the list,
    // since operator[] does no bounds handling of its own.
    return texts[number];
}

// Sentences that begin like an ordinal or a topic change but use those words in their ordinary
// sense. lookalikeOpeners puts them where a real opener would start a new paragraph, so a rule
// that matches too short a prefix fails there.
const QStringList kLookalikeOpeners = {
    QStringLiteral("第三方库也报错了。"),     QStringLiteral("第二天又好了。"),
    QStringLiteral("最后发现是配置写错了。"), QStringLiteral("另外两个按钮也低。"),
    QStringLiteral("最后是不是要重启？"),     QStringLiteral("接下来的几天都在改这个。"),
};

// Which recognition the segments come from.
enum class Source {
    // runSplitCase turns these values into two flags for splitParagraphs: local gives neither,
    // punctuated gives only the first, and soniox gives both. The first flag matters when a
    // sentence has no end mark: local text may simply lack punctuation, while in the other two a
    // missing mark means the sentence is unfinished.
    local,      // on-device recognition, not polished
    punctuated, // the other cloud provider, or polished text
    soniox,     // the first cloud provider, with its own timing
};

struct Segment
{
    QString text;
    double start = 0;
    double end = 0;
};

// The tables fill this struct by position, so the order of the fields is part of their format.
struct SplitCase
{
    const char* label;
    Source source;
    // Zero-based indexes of segments that were suggested as paragraph starts: {2} asks for a break
    // before the third segment. An empty set means that there was no suggestion.
    QSet<int> suggested;
    std::vector<Segment> segments;
    // The number of segments in each expected paragraph, in order.
    std::vector<int> paragraphSizes;
};

// T1 0-2, T2 2.8-6, T3 6.9-9: the opening of several long cases.
std::vector<Segment> longOpening(std::vector<Segment> rest)
{
    // Together these three texts are long enough for a topic opener to start a new paragraph, and
    // their pauses of 0.8 s and 0.9 s are too short to split anything. Cases append segments from
    // 9 s on, so the pause before the first appended one is its start minus 9.
    std::vector<Segment> segments = {{T(1), 0, 2}, {T(2), 2.8, 6}, {T(3), 6.9, 9}};
    segments.insert(segments.end(), rest.begin(), rest.end());
    return segments;
}

std::vector<Segment> lookalikeOpeners()
{
    std::vector<Segment> rest;
    // Each sentence lasts 1.5 s and starts 2 s after the previous one began: 9.5 to 11, then 11.5
    // to 13, and so on. Every pause is therefore 0.5 s, and only the wording could cause a split.
    // With the three opening texts this makes nine segments, the {9} that the case expects.
    for (int k = 0; k < kLookalikeOpeners.size(); ++k)
        rest.push_back({kLookalikeOpeners[k], 9.5 + 2 * k, 11.0 + 2 * k});
    return longOpening(rest);
}

// Cases without suggested starts, where the pause, the end of the previous sentence, the opening
// words and the length decide. Many come in pairs on both sides of a limit. After a comma, for
// example, a next start at 12 leaves a pause of exactly 10 s and stays together, while 12.5 leaves
// 10.5 s and splits. Moving a limit means changing the times here as well.
std::vector<SplitCase> groupingCases()
{
    using enum Source;
    // With only short pauses, an opener splits once the current paragraph is long enough. In the
    // case with T(36), that text and T(5) hold 13 + 9 = 22 characters, below the 30 named in the
    // label, so the opener in T(37) stays with them and the sizes are {3, 3}. Texts 16, 14 and 15
    // appear twice with the same times: the 5 s pause after the unpunctuated T(14) splits as
    // local, {2, 1}, but not as punctuated, {3}.
    return {
        {"长段落：其次 开头、上一句已说完 → 分段（停顿不到 2 秒也分）",
         local,
         {},
         longOpening({{T(4), 10, 13}, {T(5), 13.6, 15}, {T(6), 15.8, 17}}),
         {3, 3}},
        {"长段落：上一句已说完、停顿 2.2 秒 → 分段",
         local,
         {},
         longOpening({{T(5), 11.2, 13}, {T(6), 13.6, 15}}),
         {3, 2}},
        {"上一句没说完（逗号结尾）：停顿 2.5 秒也不分",
         local,
         {},
         {{T(1), 0, 2}, {T(2), 4.5, 6}, {T(3), 6.9, 9}, {T(5), 9.5, 13}},
         {4}},
        {"短的（3 段以内、不到 120 字）：不多分",
         local,
         {},
         {{T(7), 0, 2}, {T(8), 2.5, 4}, {T(9), 4.5, 5}},
         {3}},
        {"这一段不到 30 个字：不分（免得一句一段）",
         local,
         {},
         {{T(10), 0, 2}, {T(11), 2.2, 4}, {T(12), 4.5, 6}, {T(13), 6.5, 8}},
         {4}},
        {"上一句说完了，停顿超过 3 秒：照旧分段",
         punctuated,
         {},
         {{T(5), 0, 2}, {T(6), 6, 8}},
         {1, 1}},
        {"上一句以逗号结尾，停了 4 秒：不分（哪种识别都一样）",
         local,
         {},
         {{T(1), 0, 2}, {T(5), 6, 8}},
         {2}},
        {"上一句没说完，停了 10 秒以上：分",
         punctuated,
         {},
         {{T(1), 0, 2}, {T(5), 12.5, 14}},
         {1, 1}},
        {"正好 10 秒：不分", punctuated, {}, {{T(1), 0, 2}, {T(5), 12, 14}}, {2}},
        {"整段都没有句末标点（分不清说没说完）：照旧 3 秒就分",
         punctuated,
         {},
         {{T(14), 0, 2}, {T(15), 6, 8}},
         {1, 1}},
        {"本机识别没整理、只冒出一个问号：没标点的句子不当成没说完，3 秒就分",
         local,
         {},
         {{T(16), 0, 2}, {T(14), 2.5, 4}, {T(15), 9, 11}},
         {2, 1}},
        {"云端识别 / 整理过：没有句末标点就是没说完，停 5 秒不分",
         punctuated,
         {},
         {{T(16), 0, 2}, {T(14), 2.5, 4}, {T(15), 9, 11}},
         {3}},
        {"上一句没说完，停了 5 秒，这句以“其次”开头：分",
         punctuated,
         {},
         {{T(1), 0, 2}, {T(4), 7, 9}},
         {1, 1}},
        {"上一句最后一行是列表项：算说完了，停 5 秒照分",
         punctuated,
         {},
         {{T(17), 0, 2}, {T(18), 7, 9}},
         {1, 1}},
        {"句末标点后面跟着换行：算说完了", punctuated, {}, {{T(19), 0, 2}, {T(20), 9, 11}}, {1, 1}},
        {"英文：说到一半停了 5 秒，不分", punctuated, {}, {{T(21), 0, 3}, {T(22), 8, 10}}, {2}},
        {"印地语的 । 算句末：停 5 秒照分", punctuated, {}, {{T(23), 0, 2}, {T(24), 7, 9}}, {1, 1}},
        {"反馈（3uy2）：说到一半停了 5.6 秒，接着说的还在同一段",
         punctuated,
         {},
         {{T(25), 1.5, 4.9},
          {T(26), 5.9, 9.1},
          {T(27), 11.6, 25.7},
          {T(28), 26.7, 35.5},
          {T(29), 41.2, 44}},
         {2, 3}},
        {"英文：Secondly 开头 → 分段",
         local,
         {},
         {{T(30), 0, 3}, {T(31), 3.5, 5}, {T(32), 5.6, 8}, {T(33), 8.4, 10}},
         {2, 2}},
        {"句末标点在引号里面也算说完",
         local,
         {},
         {{T(1), 0, 2}, {T(2), 2.8, 6}, {T(34), 6.9, 9}, {T(4), 9.5, 13}},
         {3, 1}},
        {"引号里没有句末标点：没说完，不分",
         local,
         {},
         {{T(1), 0, 2}, {T(2), 2.8, 6}, {T(35), 6.9, 9}, {T(4), 9.5, 13}},
         {4}},
        {"第三方 / 第二天 / 最后发现 是平常的词：不分", local, {}, lookalikeOpeners(), {9}},
        {"第二， 开头 → 分段；最后是 开头但这一段不到 30 个字 → 不分",
         local,
         {},
         longOpening({{T(36), 9.5, 13}, {T(5), 13.6, 15}, {T(37), 15.8, 17}}),
         {3, 3}},
        {"英文：Second time… 不算换一件事",
         local,
         {},
         {{T(30), 0, 3}, {T(31), 3.5, 5}, {T(38), 5.6, 8}, {T(33), 8.4, 10}},
         {4}},
    };
}

// The pauses are all 0.3 s, so a split of these segments can come only from a suggestion.
// writtenTranscript uses them too, and writtenResultCases compares its blocks with the literal
// beginnings of T(39) and T(40), so a change of texts here has to be repeated there.
const std::vector<Segment> kSuggestionSegments = {
    {T(39), 0, 2}, {T(3), 2.3, 4}, {T(40), 4.3, 6}, {T(41), 6.3, 8}};

// Cases for suggested starts, which add to the breaks found by pause but do not override an
// unfinished sentence: after a comma, or with no end mark at all, the suggestion is dropped for
// either kind of source. Indexes that name no possible break, such as 0 or 7 for two segments, are
// ignored without spoiling the rest.
std::vector<SplitCase> suggestedStartCases()
{
    using enum Source;
    // In the case that combines both kinds of break, the suggestion {1} splits before the second
    // segment and the pause from 4 to 12, 8 s, splits before the third. The result is 1, 1 and 2
    // segments.
    return {
        {"Soniox：后台建议第 3 句另起一段，没停顿也分", soniox, {2}, kSuggestionSegments, {2, 2}},
        {"Soniox：没有 breaks，和以前一样（没停顿不分）", soniox, {}, kSuggestionSegments, {4}},
        {"Soniox：建议的分段和停 7 秒以上的分段都要（并集）",
         soniox,
         {1},
         {{T(39), 0, 2}, {T(3), 2.3, 4}, {T(40), 12, 14}, {T(41), 14.3, 16}},
         {1, 1, 2}},
        {"别的来源（整理过的本机识别）：建议的分段同样用",
         punctuated,
         {1, 2},
         {{T(39), 0, 2}, {T(3), 2.3, 4}, {T(40), 4.3, 6}},
         {1, 1, 1}},
        {"序号是 0 或超出句数：不影响", soniox, {0, 7}, {{T(39), 0, 2}, {T(3), 2.3, 4}}, {2}},
        {"Soniox：上一句以逗号结尾，建议在这里分：不分",
         soniox,
         {1},
         {{T(42), 0, 2}, {T(43), 2.3, 4}},
         {2}},
        {"别的来源：上一句以逗号结尾，建议在这里分：不分",
         punctuated,
         {1},
         {{T(42), 0, 2}, {T(43), 2.3, 4}},
         {2}},
        {"Soniox：上一句没有句末标点，建议在这里分：不分",
         soniox,
         {1},
         {{T(44), 0, 2}, {T(45), 2.3, 4}},
         {2}},
    };
}

// Timing cases for the soniox source, where a full stop alone is weaker evidence because the
// recognizer may add it at a pause. T(5) and T(6) with a 4 s pause form two paragraphs as
// punctuated in groupingCases but one here, so the two tables must keep their different
// expectations.
std::vector<SplitCase> sonioxTimingCases()
{
    using enum Source;
    // A finished sentence splits here at a pause of 7.5 s but not at 4 s, and one ending in a
    // comma holds at 8 s and splits at 10.5 s. Stronger signs need less: a line feed at the end
    // splits at 4 s, a list item at 5 s, and an opener at 3.5 s even when the paragraph is short.
    return {
        {"Soniox：3uy2 第三句说到一半（“后续。”）停 5.6 秒，接着说的还在同一段",
         soniox,
         {},
         {{T(25), 1.5, 4.9},
          {T(26), 5.9, 9.1},
          {T(27), 11.6, 25.7},
          {T(46), 26.7, 35.5},
          {T(29), 41.2, 44}},
         {5}},
        {"Soniox：xap2 停 5.7 秒（整段录音）：一段",
         soniox,
         {},
         {{T(47), 1.67, 8.57}, {T(45), 14.27, 16.55}},
         {2}},
        {"Soniox：说完一句停 4 秒：不分（句号可能是识别器在停顿处加的）",
         soniox,
         {},
         {{T(5), 0, 2}, {T(6), 6, 8}},
         {2}},
        {"Soniox：停了 7 秒以上：分", soniox, {}, {{T(5), 0, 2}, {T(6), 9.5, 11}}, {1, 1}},
        {"Soniox：上一句以逗号结尾、停 8 秒：不分（没说完的要 10 秒以上）",
         soniox,
         {},
         {{T(42), 0, 2}, {T(43), 10, 12}},
         {2}},
        {"Soniox：上一句以逗号结尾、停 10 秒以上：分",
         soniox,
         {},
         {{T(42), 0, 2}, {T(43), 12.5, 14}},
         {1, 1}},
        {"Soniox：以“第二段是”开头、停 4.5 秒：分（dc5b）",
         soniox,
         {},
         {{T(48), 0, 2}, {T(49), 6.5, 9}},
         {1, 1}},
        {"Soniox：上一行是列表项、停 5 秒：分", soniox, {}, {{T(17), 0, 2}, {T(18), 7, 9}}, {1, 1}},
        {"Soniox：上一句以换行结尾、停 4 秒：分",
         soniox,
         {},
         {{T(19), 0, 2}, {T(20), 6, 8}},
         {1, 1}},
        {"Soniox：印地语说完一句停 5 秒：不分（和中文一样只看停顿不分）",
         soniox,
         {},
         {{T(23), 0, 2}, {T(24), 7, 9}},
         {2}},
        {"Soniox：说得长、停 2–3 秒：不分",
         soniox,
         {},
         longOpening({{T(5), 9.5, 13}, {T(6), 16, 18}}),
         {5}},
        {"Soniox：说得长、以“其次”开头：分", soniox, {}, longOpening({{T(4), 9.5, 13}}), {3, 1}},
        {"Soniox：停 3.5 秒、以“其次”开头：分",
         soniox,
         {},
         {{T(50), 0, 2}, {T(11), 5.5, 7}},
         {1, 1}},
        {"Soniox：x4q9 停 5.9 秒、以“再有就是”开头：分",
         soniox,
         {},
         {{T(51), 0, 4}, {T(52), 9.9, 14}},
         {1, 1}},
    };
}

// A text with a blank line between paragraphs and the single line that joinLines must make of it.
// The three cases fix what replaces the blank line: nothing between Chinese sentences, one space
// when the next sentence is English.
struct JoinCase
{
    const char* label;
    QString text;
    QString joined;
};

const JoinCase kJoinCases[] = {
    {"接成一行：中文直接接", QStringLiteral("第一段说完了。\n\n其次是这个。"),
     QStringLiteral("第一段说完了。其次是这个。")},
    {"接成一行：英文加空格", QStringLiteral("The first point.\n\nSecondly, this one."),
     QStringLiteral("The first point. Secondly, this one.")},
    {"接成一行：中英之间加空格", QStringLiteral("中文说完了。\n\nNext we ship it."),
     QStringLiteral("中文说完了。 Next we ship it.")},
};

// One polish reply and the starts that must be read from it. For both optional fields an empty
// pair of braces means no value, not an empty list: without kept, every sentence survived; without
// expected, no usable breaks may come back.
struct BreaksCase
{
    const char* label;
    const char* reply;
    // The number of sentences sent for polishing, which is the highest line number a reply may
    // name. It counts the removed sentences too.
    int count;
    std::optional<std::vector<bool>> kept;
    std::optional<std::vector<int>> expected;
};

const BreaksCase kBreaksCases[] = {
    {"breaks [3]：第 3 行前面另起一段（0 开始是第 2 句）",
     R"({"texts":[],"breaks":[3]})",
     4,
     {},
     std::vector<int>{2}},
    {"没有 breaks（老后台）：不用", R"({"texts":[]})", 4, {}, {}},
    {"breaks 是 null：不用", R"({"texts":[],"breaks":null})", 4, {}, {}},
    {"breaks 是空的：不用", R"({"breaks":[]})", 4, {}, {}},
    {"只有第 1 行：本来就是开头，不算", R"({"breaks":[1]})", 4, {}, {}},
    {"有超出行数的（5 > 4）：整个不用", R"({"breaks":[2,5]})", 4, {}, {}},
    {"有 0：整个不用", R"({"breaks":[0,2]})", 4, {}, {}},
    {"是字符串：不用", R"({"breaks":["2"]})", 4, {}, {}},
    {"是小数：不用", R"({"breaks":[2.5]})", 4, {}, {}},
    {"是 true：不用", R"({"breaks":[true]})", 4, {}, {}},
    {"不是数组：不用", R"({"breaks":3})", 4, {}, {}},
    {"重复的只算一次", R"({"breaks":[2,2,4]})", 4, {}, std::vector<int>{1, 3}},
    {"第 3 行整句是口头禅被删了：挪到它后面留下的那一句", R"({"breaks":[3]})", 4,
     std::vector<bool>{true, true, false, true}, std::vector<int>{2}},
    {"要另起一段的那句后面都被删了：不分",
     R"({"breaks":[2]})",
     3,
     std::vector<bool>{true, false, false},
     {}},
    {"第 1 句被删了、第 2 句成了开头：不算",
     R"({"breaks":[2]})",
     3,
     std::vector<bool>{false, true, true},
     {}},
};

std::vector<SpeechSegment> speechSegments(const std::vector<Segment>& segments)
{
    std::vector<SpeechSegment> result;
    for (const Segment& segment : segments)
        result.push_back(
            SpeechSegment{.start = segment.start, .end = segment.end, .text = segment.text});
    return result;
}

// Deals the segment texts out in order, so sizes {2, 1} give the first two texts and then the
// third. The sizes should add up to the number of segments: texts left over are missing from the
// expectation, and the comparison then fails.
std::vector<Paragraph> expectedParagraphs(const SplitCase& c)
{
    std::vector<Paragraph> paragraphs;
    std::size_t next = 0;
    for (const int size : c.paragraphSizes) {
        Paragraph paragraph;
        for (int i = 0; i < size && next < c.segments.size(); ++i)
            paragraph.append(c.segments[next++].text);
        paragraphs.push_back(paragraph);
    }
    return paragraphs;
}

ParagraphOutcome runSplitCase(const SplitCase& c)
{
    // The soniox source counts as punctuated as well, so it sets both flags.
    const bool punctuated = c.source != Source::local;
    const bool soniox = c.source == Source::soniox;
    const std::vector<Paragraph> produced =
        SessionWriter::splitParagraphs(speechSegments(c.segments), punctuated, soniox, c.suggested);
    ParagraphOutcome outcome{.passed = produced == expectedParagraphs(c),
                             .label = QString::fromUtf8(c.label)};
    // The grouping is described only for a failed case, where paragraphCaseLines prints it on a
    // second line. The detail stays unset, so the first line ends at the label.
    if (!outcome.passed)
        outcome.produced = describeParagraphs(produced);
    return outcome;
}

void appendSplitCases(const std::vector<SplitCase>& cases, std::vector<ParagraphOutcome>& out)
{
    for (const SplitCase& c : cases)
        out.push_back(runSplitCase(c));
}

// Keeps a missing list apart from an empty one: no value prints as nil, an empty list as [], and
// two starts as [1, 3].
QString describeBreaks(const std::optional<std::vector<int>>& breaks)
{
    if (!breaks)
        return QStringLiteral("nil");
    QStringList numbers;
    for (const int index : *breaks)
        numbers.append(QString::number(index));
    return u'[' + numbers.join(QStringLiteral(", ")) + u']';
}

ParagraphOutcome runBreaksCase(const BreaksCase& c)
{
    const auto read = readBreaks(QString::fromUtf8(c.reply), c.count, c.kept);
    // Compares the optionals as a whole, so an empty list does not pass where no value is
    // expected.
    const bool passed = read == c.expected;
    return {.passed = passed,
            .label = QString::fromUtf8(c.label),
            .detail =
                passed ? QString()
                       : QStringLiteral("（得到 ") + describeBreaks(read) + QStringLiteral("）")};
}

// The transcript of the written-result cases, as the first cloud provider gives it.
TranscriptOutput writtenTranscript(std::optional<std::vector<int>> paragraphBreaks)
{
    TranscriptOutput transcript;
    transcript.language = QStringLiteral("zh");
    transcript.model = QStringLiteral("cloud-c1");
    transcript.segments = speechSegments(kSuggestionSegments);
    transcript.paragraphBreaks = std::move(paragraphBreaks);
    return transcript;
}

// The session file of a transcript without events: speech only.
QString writtenSession(const TranscriptOutput& transcript)
{
    return SessionWriter::renderPlain(transcript);
}

std::vector<ParagraphOutcome> writtenResultCases()
{
    std::vector<ParagraphOutcome> outcomes;
    // The stored break 2 must put the third sentence into a block of its own. The pauses would not
    // do that, so this shows that the writer uses the breaks kept in the transcript.
    const QString split = writtenSession(writtenTranscript(std::vector<int>{2}));
    const QStringList blocks = split.trimmed().split(QStringLiteral("\n\n"));
    // The size is tested first, because the two index accesses are valid only when there are
    // exactly two blocks.
    const bool twoBlocks = blocks.size() == 2 &&
                           blocks[0].startsWith(QStringLiteral("首页加载太慢了")) &&
                           blocks[1].startsWith(QStringLiteral("设置页的按钮颜色"));
    outcomes.push_back({.passed = twoBlocks,
                        .label = QStringLiteral("写出来的结果：按存着的 paragraphBreaks 分成两段"),
                        .detail = twoBlocks ? QString() : split});

    const QString whole = writtenSession(writtenTranscript(std::nullopt));
    const bool oneBlock = !whole.trimmed().contains(QStringLiteral("\n\n"));
    outcomes.push_back({.passed = oneBlock,
                        .label = QStringLiteral("写出来的结果：没有 paragraphBreaks、没停顿：一段"),
                        .detail = oneBlock ? QString() : whole});

    // A round trip through JSON text, not just through the value tree. The record has a single
    // segment although its break is 2: storage must return the number unchanged, and no grouping
    // takes place here.
    TranscriptOutput record;
    record.language = QStringLiteral("zh");
    record.model = QStringLiteral("cloud-c1");
    record.segments = {SpeechSegment{.start = 0, .end = 1, .text = T(39)}};
    record.paragraphBreaks = std::vector<int>{2};
    const Result<JsonValue> encoded = parseJson(writeJson(record.toJson()));
    const auto roundTrip = encoded ? TranscriptOutput::fromJson(*encoded) : std::nullopt;
    // A record without the member must still be read, and its breaks must come back unset.
    const Result<JsonValue> older = parseJson(R"({"model":"cloud-c1","segments":[]})");
    const auto olderRecord = older ? TranscriptOutput::fromJson(*older) : std::nullopt;
    outcomes.push_back(
        {.passed = roundTrip && roundTrip->paragraphBreaks == std::vector<int>{2} && olderRecord &&
                   !olderRecord->paragraphBreaks,
         .label = QStringLiteral("transcript.json 存着建议的分段；旧文件没有这一项照样读")});
    return outcomes;
}

} // namespace

std::vector<ParagraphOutcome> paragraphCheckCases()
{
    // Outcomes are printed in the order they are appended here, so moving a block changes the
    // output.
    std::vector<ParagraphOutcome> outcomes;
    appendSplitCases(groupingCases(), outcomes);
    for (const JoinCase& c : kJoinCases)
        outcomes.push_back({.passed = SessionWriter::joinLines(c.text) == c.joined,
                            .label = QString::fromUtf8(c.label)});
    for (const BreaksCase& c : kBreaksCases)
        outcomes.push_back(runBreaksCase(c));
    appendSplitCases(suggestedStartCases(), outcomes);
    for (ParagraphOutcome& outcome : writtenResultCases())
        outcomes.push_back(std::move(outcome));
    appendSplitCases(sonioxTimingCases(), outcomes);
    return outcomes;
}

QStringList paragraphCaseLines(const ParagraphOutcome& outcome)
{
    QString line = caseLine(outcome.passed, outcome.label);
    // Tests whether a detail is present, not whether it has text: a passed case with an empty
    // detail still gets the separating space.
    if (outcome.detail)
        line += u' ' + *outcome.detail;
    QStringList lines{line};
    if (!outcome.passed && outcome.produced)
        lines.append(QStringLiteral("   得到 ") + *outcome.produced);
    return lines;
}

int runParagraphCheck()
{
    bool failed = false;
    for (const ParagraphOutcome& outcome : paragraphCheckCases()) {
        for (const QString& line : paragraphCaseLines(outcome))
            printLine(line);
        // Only remembers the failure, so that the remaining cases are still run through and
        // printed.
        failed = failed || !outcome.passed;
    }
    return failed ? 1 : 0;
}

QString describeParagraphs(const std::vector<Paragraph>& paragraphs)
{
    QStringList described;
    for (const Paragraph& paragraph : paragraphs) {
        QStringList texts;
        // Works on a copy because replace changes the string in place. Line feeds are written as a
        // visible \n, so a text such as T(19) does not break the description over two lines.
        for (const QString& text : paragraph)
            texts.append(QString(text).replace(u'\n', QStringLiteral("\\n")));
        described.append(quotedList(texts));
    }
    return u'[' + described.join(QStringLiteral(", ")) + u']';
}

std::optional<std::vector<int>> readBreaks(const QString& replyText, int count,
                                           const std::optional<std::vector<bool>>& kept)
{
    // Stays unset when the text does not parse, is no object or has no such member, and
    // paragraphBreaks gets all three in the same form. A member that is present is passed on
    // whatever its type, null included, and judged there.
    std::optional<JsonValue> breaks;
    const Result<JsonValue> parsed = parseJson(replyText.toUtf8());
    if (parsed && parsed->isObject()) {
        if (const JsonValue* value = parsed->toObject().find(QStringLiteral("breaks")))
            breaks = *value;
    }
    return TranscriptPolisher::paragraphBreaks(breaks, count,
                                               kept.value_or(std::vector<bool>(count, true)));
}

QStringList paragraphReport(const QString& root)
{
    constexpr qsizetype kPreviewCharacters = 14;
    QStringList entries;
    // Plain files and hidden entries are listed too. An entry that yields no transcript is skipped
    // below, so no separate test for folders is needed.
    for (const QString& name :
         QDir(root).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden))
        entries.append(QDir(root).filePath(name));
    // Sorts by plain string comparison, which is case-sensitive, in place of the case-insensitive
    // name order that QDir uses by default.
    std::sort(entries.begin(), entries.end());

    QStringList lines;
    for (const QString& entry : entries) {
        const auto transcript =
            TranscriptOutput::readFile(QDir(entry).filePath(SessionFiles::kTranscript));
        if (!transcript || transcript->segments.empty())
            continue;
        const std::vector<Paragraph> paragraphs = SessionWriter::transcriptParagraphs(*transcript);
        QStringList previews;
        // The sentences are joined without a separator before the cut, so a preview can run over
        // from a short first sentence into the next.
        for (const Paragraph& paragraph : paragraphs)
            previews.append(text::cutGraphemes(paragraph.join(QString()), kPreviewCharacters));
        lines.append(QDir(entry).dirName() + u' ' + QString::number(paragraphs.size()) +
                     QStringLiteral(" | ") + previews.join(QStringLiteral(" ¶ ")));
    }
    return lines;
}

int runParagraphReport()
{
    for (const QString& line : paragraphReport(sessionsRoot()))
        printLine(line);
    return 0;
}

} // namespace quillon::diagnostics
