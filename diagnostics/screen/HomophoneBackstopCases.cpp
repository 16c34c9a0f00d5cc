/*
 * Feeds fixed sentences, recogniser tokens and script conversions through the homophone backstop
 * and records whether each result is the expected one. backstopGroup works on whole sentences and
 * transcripts, tokenGroup starts one step earlier with cloud tokens that CloudAssembly joins into
 * segments, and simplifiedGroup checks the script conversion. What ties them together is the list
 * of unsure positions, which counts graphemes from the start of a segment. A missing list means
 * that no confidence is known, which is not the same as an empty one.
 */
#include "diagnostics/screen/HomophoneBackstopCases.h"

#include "core/Text.h"
#include "platform/LanguageTools.h"
#include "session/ScreenTerms.h"
#include "speech/ChineseScript.h"
#include "speech/CloudAssembly.h"
#include "text/PinyinBackstop.h"

namespace quillon::diagnostics {

namespace {

ScreenCaseOutcome outcome(bool held, const QString& label, const QString& detail = {})
{
    return {.held = held, .label = label, .detail = detail};
}

// The grapheme positions of the first occurrence of the word; none when it does not occur.
std::vector<int> positionsOf(const QString& text, const QString& word)
{
    // indexOf counts UTF-16 units, while the backstop's positions are graphemes, so the text
    // before the match is counted again in graphemes. In 我记得我是不是之前就给过你迷药？ thirteen characters
    // precede 迷, which gives {13}.
    const qsizetype at = text.indexOf(word);
    // An empty word would be found at offset 0, so it is turned away explicitly. The result is an
    // empty list, which still says that confidence was known.
    if (at < 0 || word.isEmpty())
        return {};
    const int first = int(text::graphemeCount(QStringView(text).first(at)));
    const int count = int(text::graphemeCount(word));
    std::vector<int> positions;
    for (int i = 0; i < count; ++i)
        positions.push_back(first + i);
    return positions;
}

// Takes the known words as they are, without the screen-line filtering that backstopSentence
// applies, and passes an absent unsure list on as absent.
QString fixed(const QString& text, std::optional<std::vector<int>> unsure, const QStringList& words)
{
    return PinyinBackstop::fixText(text, unsure, PinyinBackstop::buildIndex(words)).text;
}

// unsure holds a word, not positions; backstopSentence looks up where it first occurs in the
// transcript.
struct SentenceCase
{
    const char* label;
    QString transcript;
    QString unsure;
    QStringList screen;
};

// The sentence comes back unchanged.
ScreenCaseOutcome unchangedCase(const SentenceCase& c)
{
    // The whole sentence is compared, so a swap anywhere in it fails the case, and the detail
    // shows what came out.
    const QString result = backstopSentence(c.transcript, c.unsure, c.screen);
    return outcome(result == c.transcript, QString::fromUtf8(c.label), result);
}

JsonObject sonioxToken(const QString& text, std::optional<double> confidence, int startMs)
{
    // Tokens are marked final and last 100 ms. With no confidence given the key is left out, which
    // is how a recogniser that reports none looks to the assembly.
    JsonObject token{
        {"text", text}, {"start_ms", startMs}, {"end_ms", startMs + 100}, {"is_final", true}};
    if (confidence)
        token.insert(QStringLiteral("confidence"), *confidence);
    return token;
}

std::vector<SpeechSegment> segmentsFromTokens(const JsonArray& tokens)
{
    // A new assembly for each list keeps text and positions of one case from running into the
    // next.
    CloudAssembly assembly;
    assembly.assembleSonioxFinal(tokens);
    return assembly.segments();
}

// "nil" and "[]" are kept apart in the output because the backstop treats unknown confidence
// differently from no unsure character.
QString unsureText(const std::optional<std::vector<int>>& unsure)
{
    if (!unsure)
        return QStringLiteral("nil");
    QStringList positions;
    for (const int position : *unsure)
        positions << QString::number(position);
    return u'[' + positions.join(QStringLiteral(", ")) + u']';
}

QString segmentsText(const std::vector<SpeechSegment>& segments)
{
    QStringList parts;
    // Each part reads text, unsure positions, raw; "-" stands for a segment without raw text.
    for (const SpeechSegment& segment : segments)
        parts << segment.text + u' ' + unsureText(segment.unsure) + u' ' +
                     segment.raw.value_or(QStringLiteral("-"));
    return parts.join(QStringLiteral(" | "));
}

TranscriptOutput chineseOutput(const QString& model, std::vector<SpeechSegment> segments)
{
    TranscriptOutput output;
    output.language = QStringLiteral("zh");
    output.model = model;
    output.segments = std::move(segments);
    return output;
}

// A table of conversions counts as one case; the detail names every mismatch.
ScreenCaseOutcome simplifiedCases(const QString& label,
                                  const std::vector<std::pair<QString, QString>>& pairs)
{
    // Mismatches are collected instead of stopping at the first, so one failing line shows how far
    // a changed rule reaches.
    QStringList mismatches;
    for (const auto& [input, expected] : pairs) {
        const QString output = toSimplified(input);
        if (output != expected)
            mismatches << input + QStringLiteral("→") + output + QStringLiteral("（应为 ") +
                              expected + QStringLiteral("）");
    }
    return outcome(mismatches.isEmpty(), label, mismatches.join(QStringLiteral("，")));
}

// Pairs each text with itself, which turns the conversion table into a test that nothing changes.
std::vector<std::pair<QString, QString>> unchanged(const QStringList& texts)
{
    std::vector<std::pair<QString, QString>> pairs;
    for (const QString& text : texts)
        pairs.emplace_back(text, text);
    return pairs;
}

// The first case is the swap that has to happen. Most of those after it take a tempting pair with
// the same toneless reading and expect the sentence back untouched, so loosening one rule of the
// backstop should break a case here.
void backstopGroup(std::vector<ScreenCaseOutcome>& cases)
{
    const QStringList keyLine = {"上线后需要你在 Vercel 里加 Groq 密钥"};
    const QString question = QStringLiteral("我记得我是不是之前就给过你迷药？");
    // 迷药 and 密钥 both read "mi yao" without tones, 迷 is marked unsure and 密钥 is on the screen;
    // together these allow the swap.
    const QString repaired = backstopSentence(question, "迷", keyLine);
    cases.push_back(outcome(repaired.contains("密钥") && !repaired.contains("迷药"),
                            "n7uw：迷药 → 密钥（“迷”置信度低）", repaired));
    // Same sentence and screen, but the mark moves to 记 at position 1. 迷药 sits at 13 and 14, so no
    // unsure character falls inside it.
    const QString sure = backstopSentence(question, "记", keyLine);
    cases.push_back(outcome(sure.contains("迷药"), "识别器对那几个字有把握：不换", sure));
    const QString noConfidence = fixed("给过你迷药", std::nullopt, {"密钥"});
    cases.push_back(
        outcome(noConfidence == u"给过你迷药", "没有置信度（本机转写）：不换", noConfidence));

    // The first two pairs do share a toneless reading, "na ge" and "yi ci", so it is not the sound
    // that stops the swap. In the third the transcript's own word is on the screen, and in the
    // last nothing on the screen sounds alike.
    const SentenceCase unchangedSentences[] = {
        {"常用词不换（那个 / 哪个）", "那个按钮在哪", "那个", {"哪个按钮"}},
        {"常用词不换（一次 / 依次）", "一次点完", "一次", {"依次点击"}},
        {"转写里的词屏幕上也有：不换", "我们先看本期的数据", "本期", {"本期报告和本期数据"}},
        {"无关的屏幕文字：一字不改", "今天天气不错", "天气", keyLine},
    };
    for (const SentenceCase& c : unchangedSentences)
        cases.push_back(unchangedCase(c));

    PinyinBackstop::PinyinCache cache;
    // All three words read "shi dai" without tones. With more than one candidate for a reading the
    // index must hold no entry, since nothing could decide between them.
    const PinyinBackstop::Index twoSpellings = PinyinBackstop::buildIndex({"时代", "实代", "试代"});
    const QString reading = PinyinBackstop::pinyin("时代", cache);
    cases.push_back(outcome(!twoSpellings.termByPinyin.contains(reading),
                            "同一个读音屏幕上有两种写法：不换",
                            twoSpellings.termByPinyin.value(reading)));

    // 这是 and 这时 both read "zhe shi", 说是 and 硕士 both "shuo shi". In the last row the screen word,
    // once folded to simplified, is the very word already spoken, so writing the screen's form
    // would only change the script.
    const SentenceCase more[] = {
        {"单字虚字不拼（这|是 不会变成“这时”）", "这是我们的方案", "这是", {"这时候再看"}},
        {"说是 不会变成“硕士”", "他说是硕士吗", "说是", {"硕士论文"}},
        {"日文不做拼音兜底", "鍵をください", "鍵", {"密钥"}},
        {"屏幕是繁体、转写是简体的同一个词：不换成繁体",
         "把资料和设计发我",
         "资料",
         {"請把資料和設計發給我"}},
    };
    for (const SentenceCase& c : more)
        cases.push_back(unchangedCase(c));

    // These two look at the screen side alone: the folding and the kana rule act while the words
    // are collected, before an index is built.
    const QStringList folded = ScreenContext::backstopWords({"請把資料發給我"});
    cases.push_back(outcome(folded.contains("资料"), "繁体屏幕词折成简体", quotedList(folded)));
    const QStringList japanese = ScreenContext::backstopWords({"明日の会議資料を確認してください"});
    cases.push_back(
        outcome(japanese.isEmpty(), "带假名的屏幕行（日文）不进兜底", quotedList(japanese)));

    // 重 can be read "zhong" as well as "chong", so a reading made character by character gives 重新
    // and 中心 the same "zhong xin". In the last row 迷路 marks positions 0 and 1, while 迷药 stands at
    // 7 and 8.
    const SentenceCase rest[] = {
        {"转写是繁体：整句不做", "請把資料發給我", "資料", {"资料"}},
        {"多音字（重新 按单字读音和 中心 一样）：不换", "我们回到中心", "中心", {"重新开始"}},
        {"常用词组（重要 / 中药）：不换", "这个很重要", "重要", {"中药"}},
        {"常用词组（设计 / 涉及）：不换", "这个设计不错", "设计", {"涉及"}},
        {"没把握的字要在被换的那个词里（“迷路”的迷没把握，不换后面的“迷药”）",
         "迷路了，给过你迷药",
         "迷路",
         {"加 Groq 密钥"}},
    };
    for (const SentenceCase& c : rest)
        cases.push_back(unchangedCase(c));

    // Position 7 is the second 迷: 迷路了， takes 0 to 3 and 给过你 takes 4 to 6. This is the counterpart
    // of the last row above, with the mark now inside 迷药.
    const QString byPosition = fixed("迷路了，给过你迷药", std::vector<int>{7}, {"密钥"});
    cases.push_back(outcome(byPosition == u"迷路了，给过你密钥", "按位置：只换含没把握的那个字的词",
                            byPosition));

    // 著 is the hard character here: it is correct simplified script in 显著, yet in other words it
    // is the traditional form of 着.
    const QStringList significant = ScreenContext::backstopWords({"效果显著"});
    cases.push_back(outcome(significant.contains("显著") &&
                                PinyinBackstop::foldToSimplified("資料") == u"资料" &&
                                PinyinBackstop::foldToSimplified("显著") == u"显著",
                            "屏幕词的写法：繁体折成简体，简体照原样", quotedList(significant)));

    const QStringList keyWords = ScreenContext::backstopWords({"加 Groq 密钥"});
    // Position 3 is 迷, after 给, 过 and 你. The second segment has no unsure list, so it must come
    // through as it was.
    const TranscriptOutput two = chineseOutput(
        "test", {{.start = 0, .end = 1, .text = "给过你迷药", .unsure = std::vector<int>{3}},
                 {.start = 1, .end = 2, .text = "你看看有没有加过"}});
    const PinyinBackstop::ApplyResult applied = PinyinBackstop::apply(two, keyWords);
    const std::vector<SpeechSegment>& after = applied.output.segments;
    // The size is tested before swaps[0] is read; the same order protects after[0] and after[1]
    // below.
    const bool oneSwap = applied.swaps.size() == 1 && applied.swaps[0].from == u"迷药" &&
                         applied.swaps[0].to == u"密钥";
    cases.push_back(outcome(after.size() == 2 && after[0].text == u"给过你密钥" &&
                                after[1].text == u"你看看有没有加过" && oneSwap,
                            "整段：只改对的那句，记下换了什么", segmentsText(after)));
    // raw is set only where a swap took place, so its presence tells a later reader that the text
    // is no longer what was recognised.
    cases.push_back(outcome(after.size() == 2 && after[0].raw == u"给过你迷药" && !after[1].raw,
                            "换过字的句子记着识别原文（raw），没换的不动", segmentsText(after)));
    const PinyinBackstop::ApplyResult empty = PinyinBackstop::apply(chineseOutput("test", {}), {});
    cases.push_back(outcome(empty.swaps.empty() && empty.output.segments.empty(),
                            "没有屏幕文字：不动", segmentsText(empty.output.segments)));
}

// Covers the way from tokens to positions, then on into the backstop and the stored record. The
// assembly and the backstop have to count characters alike, otherwise a mark would land on the
// wrong word.
void tokenGroup(std::vector<ScreenCaseOutcome>& cases)
{
    // 迷 at 0.47 is the one that has to be marked, while 药 at 0.92 must not be. With the 0.6 in the
    // next token list, these cases pin the threshold only to somewhere between 0.6 and 0.92.
    const std::vector<std::tuple<QString, double, int>> question = {
        {"我", 0.99, 0},   {"记", 0.98, 100}, {"得", 0.97, 200},
        {"给", 0.99, 300}, {"过", 0.99, 400}, {"你", 0.99, 500},
        {"迷", 0.47, 600}, {"药", 0.92, 700}, {"？", 0.99, 800}};
    JsonArray questionTokens;
    for (const auto& [text, confidence, start] : question)
        questionTokens.emplace_back(sonioxToken(text, confidence, start));
    const std::vector<SpeechSegment> questionSegments = segmentsFromTokens(questionTokens);
    cases.push_back(
        outcome(questionSegments.size() == 1 && questionSegments[0].text == u"我记得给过你迷药？" &&
                    questionSegments[0].unsure == std::vector<int>{6},
                "低置信度的“迷”记成第 7 个字（位置 6）", segmentsText(questionSegments)));

    // The segments go in exactly as assembled, with no position set by hand, so this fails if
    // either side changes how it counts.
    const PinyinBackstop::ApplyResult throughBackstop = PinyinBackstop::apply(
        chineseOutput("t", questionSegments), ScreenContext::backstopWords({"加 Groq 密钥"}));
    const auto& throughSegments = throughBackstop.output.segments;
    cases.push_back(
        outcome(!throughSegments.empty() && throughSegments[0].text == u"我记得给过你密钥？",
                "从 token 一路到兜底：迷药 → 密钥", segmentsText(throughSegments)));

    // "Hello" fills 0 to 4 and the space is 5, so the token " wor" marks 6, 7 and 8 but not its
    // leading space. The second sentence starts again at 0, which puts 本 at 2; a count running on
    // over the first twelve characters would give 14.
    const std::vector<std::tuple<QString, double, int>> english = {
        {"Hello", 0.99, 0},   {" wor", 0.5, 100}, {"ld", 0.99, 200}, {"。", 0.99, 300},
        {"然后", 0.99, 1500}, {"本", 0.6, 1600},  {"期", 0.99, 1700}};
    JsonArray englishTokens;
    for (const auto& [text, confidence, start] : english)
        englishTokens.emplace_back(sonioxToken(text, confidence, start));
    const std::vector<SpeechSegment> two = segmentsFromTokens(englishTokens);
    cases.push_back(outcome(two.size() == 2 && two[0].unsure == std::vector<int>{6, 7, 8} &&
                                two[1].text == u"然后本期" && two[1].unsure == std::vector<int>{2},
                            "英文 token 拼进词、两句分开：位置各按自己那一句算",
                            segmentsText(two)));

    JsonArray bare;
    int start = 0;
    for (const char* text : {"给", "过", "迷", "药"}) {
        bare.emplace_back(sonioxToken(QString::fromUtf8(text), std::nullopt, start));
        start += 100;
    }
    const std::vector<SpeechSegment> unmarked = segmentsFromTokens(bare);
    // The emptiness test comes first so that unmarked[0] is read only when there is a segment.
    cases.push_back(outcome(unmarked.empty() || !unmarked[0].unsure,
                            "token 没有置信度：不标（兜底不做）", segmentsText(unmarked)));

    // unsure is a string here, where current records keep a list of positions. Losing the mark is
    // acceptable, losing the sentence is not.
    const Result<JsonValue> older =
        parseJson(R"({"start":0,"end":1,"text":"给过你迷药","unsure":"迷"})");
    // A parse failure becomes an empty optional, so it fails the case below instead of being
    // dereferenced.
    const std::optional<SpeechSegment> decoded =
        older ? SpeechSegment::fromJson(*older) : std::nullopt;
    cases.push_back(outcome(decoded && decoded->text == u"给过你迷药" && !decoded->unsure,
                            "旧格式的 unsure 读不出来就当没有，整句照样读出来",
                            decoded ? segmentsText({*decoded}) : QStringLiteral("nil")));

    const SpeechSegment stored{
        .start = 0, .end = 1, .text = "迷药", .raw = QString("x"), .unsure = std::vector<int>{0}};
    // The record goes through written bytes and back, which puts the JSON writer and parser in the
    // path along with toJson and fromJson.
    const Result<JsonValue> again = parseJson(writeJson(stored.toJson()));
    const std::optional<SpeechSegment> back =
        again ? SpeechSegment::fromJson(*again) : std::nullopt;
    cases.push_back(outcome(back && back->unsure == std::vector<int>{0} && back->raw == u"x",
                            "unsure、raw 存了能读回来",
                            back ? segmentsText({*back}) : QStringLiteral("nil")));
}

// Deciding between 著 and 着 is the theme of this group: the character stays in words such as 著名 and
// becomes 着 as a particle. The language tools are held in a named local because an unnamed
// temporary would be gone before the first conversion.
void simplifiedGroup(std::vector<ScreenCaseOutcome>& cases)
{
    // A signature ("韩舟著") is told apart by the name tagger.
    const platform::ScopedLanguageTools systemTools{platform::systemLanguageTools()};
    cases.push_back(outcome(toSimplified("效果显著") == u"效果显著" &&
                                toSimplified("他是著名作家") == u"他是著名作家",
                            "繁转简：显著、著名 不变成 显着、着名",
                            toSimplified("效果显著") + u' ' + toSimplified("他是著名作家")));
    // Both inputs are traditional, yet 著 has to come out differently, so a plain character table
    // can't do this.
    const QString seeing = toSimplified("我看著他說話");
    const QString notable = toSimplified("效果顯著");
    cases.push_back(outcome(seeing == u"我看着他说话" && notable == u"效果显著",
                            "繁转简：看著 → 看着，顯著 → 显著", seeing + u' ' + notable));
    // The other traditional characters in these sentences must still convert: 這位著名作家 becomes
    // 这位著名作家, with 著 alone left standing.
    cases.push_back(simplifiedCases("繁体：著名、著作、名著、合著、著有、所著、顯著 留着“著”",
                                    {{"這位著名作家", "这位著名作家"},
                                     {"這部著作很重要", "这部著作很重要"},
                                     {"台灣著名歌手", "台湾著名歌手"},
                                     {"這是一部名著", "这是一部名著"},
                                     {"兩人合著的書", "两人合著的书"},
                                     {"他著有三本書", "他著有三本书"},
                                     {"效果顯著", "效果显著"},
                                     {"韓舟所著的小說", "韩舟所著的小说"}}));
    cases.push_back(simplifiedCases(
        "简体：同样的词留着“著”（效果显著 不变成 显着）",
        unchanged({"这位著名作家", "这部著作很重要", "台湾著名歌手", "这是一部名著", "两人合著的书",
                   "他著有三本书", "效果显著", "韩舟所著的小说", "世界名著", "他的新著"})));
    // In several of these a word that keeps 著 appears only across a boundary. 寫著名字 contains 著名 but
    // divides as 寫著 and 名字, and 看著作業 contains 著作 but divides as 看著 and 作業. A search for the word
    // without looking at the verb before it would leave them wrong.
    cases.push_back(simplifiedCases("繁体：动作动词后面、跨词、不成词的“著”是助词，转成“着”",
                                    {{"寫著名字", "写着名字"},
                                     {"看著作業", "看着作业"},
                                     {"配合著音樂", "配合着音乐"},
                                     {"上面寫著名字", "上面写着名字"},
                                     {"重新著手處理", "重新着手处理"},
                                     {"莫名著急起來", "莫名着急起来"},
                                     {"看著有點累", "看着有点累"},
                                     {"我一直看著他們", "我一直看着他们"},
                                     {"睡著了沒", "睡着了没"},
                                     {"飛機著陸了", "飞机着陆了"}}));
    // The character in front decides again, this time the other way: after 等, 有, 向, 對 and 跟 the
    // word is taken as whole. The last two rows record the price of that rule as expected output.
    cases.push_back(simplifiedCases(
        "繁体：有、等、向、對、跟 后面的 著名 / 著作 / 著有 留着“著”（對著作品、跟著有人 "
        "这种少见的跨词也留着）",
        {{"等著名景點", "等著名景点"},
         {"擁有著作權", "拥有著作权"},
         {"向著名作家學習", "向著名作家学习"},
         {"對著作品說話", "对著作品说话"},
         {"跟著有人來", "跟著有人来"}}));
    cases.push_back(simplifiedCases(
        "简体：成词的 著名 / 著作 留着“著”，不看前面的动词",
        unchanged({"故宫长城等著名景点", "中国有著名的长城", "拥有著作权", "有著作权",
                   "向著名作家学习", "对著名品牌", "为著名歌手", "跟著名导演合作"})));
    // Apart from 著 the characters are already simplified, so the decision can't lean on other
    // traditional characters in the sentence.
    cases.push_back(
        simplifiedCases("只有“著”是繁体的短句（本机 Whisper 常给）：不成词的“著”转成“着”",
                        {{"睡著了", "睡着了"},
                         {"看著他", "看着他"},
                         {"我一直看著", "我一直看着"},
                         {"著急死了", "着急死了"},
                         {"重新著手", "重新着手"},
                         {"著陆", "着陆"},
                         {"配合著音乐", "配合着音乐"},
                         {"莫名著急", "莫名着急"}}));
    // Compare 寫著名字 above, which converts: there the rest of the sentence is traditional, here 写著名字
    // is otherwise simplified and keeps 著. The expected values fix this outcome, so a rule that
    // starts converting these will fail here and the table has to change with it.
    cases.push_back(
        simplifiedCases("已知的取舍：我拿著名片、她穿著名牌、我看著作业 留着“著”",
                        unchanged({"我拿著名片", "她穿著名牌", "我看著作业", "写著名字"})));
    const QString start = toSimplified("著手");
    const QString kept = toSimplified("显著");
    cases.push_back(outcome(start == u"着手" && kept == u"显著",
                            "兜底折字和转写用同一套：著手 → 着手，显著 不变", start + u' ' + kept));
    // Position at the end of the line is not enough to tell a signature: 韓舟著 and 大家都看著 both end in
    // 著, and only the second may become 着.
    cases.push_back(simplifiedCases("署名“韩舟著”留着（繁体、简体），繁体句末的“看著”照样转",
                                    {{"《呐喊》韩舟著", "《呐喊》韩舟著"},
                                     {"韩舟 著", "韩舟 著"},
                                     {"《吶喊》韓舟著", "《呐喊》韩舟著"},
                                     {"韓舟 著", "韩舟 著"},
                                     {"效果顯著，大家都看著", "效果显著，大家都看着"}}));
    // A sentence that folding alters counts as traditional and is left alone, as with 請把資料發給我. If
    // folding turned 显著 into 显着, this simplified sentence would be refused as well and the swap
    // lost.
    const QString stillSwapped = backstopSentence("这个迷药效果显著", "迷", {"加 Groq 密钥"});
    cases.push_back(outcome(stillSwapped == u"这个密钥效果显著",
                            "句子里有“显著”（折繁转简后不变）：照样换", stillSwapped));
}

} // namespace

QString backstopSentence(const QString& transcript, const QString& unsureWord,
                         const QStringList& screenLines)
{
    // An unsure word that isn't in the transcript gives an empty list, not an absent one, so the
    // backstop sees a sentence in which nothing is unsure.
    return fixed(transcript, positionsOf(transcript, unsureWord),
                 ScreenContext::backstopWords(screenLines));
}

std::vector<ScreenCaseOutcome> homophoneBackstopCases()
{
    // The groups share no state; their order here is the order in which the lines are printed.
    std::vector<ScreenCaseOutcome> cases;
    backstopGroup(cases);
    tokenGroup(cases);
    simplifiedGroup(cases);
    return cases;
}

} // namespace quillon::diagnostics
