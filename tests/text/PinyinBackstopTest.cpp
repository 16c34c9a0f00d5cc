/*
 * Checks the repair that swaps a misheard Chinese word for a listed term with the same pinyin,
 * tones ignored. buildIndex() maps the terms by sound, and fixText() replaces a match only where
 * the recogniser marked characters as unsure; apply() does this for each segment of a transcript.
 * Most cases pin down when the text must stay as it is.
 */
#include "text/PinyinBackstop.h"

#include <gtest/gtest.h>

using namespace quillon;
using namespace quillon::PinyinBackstop;

namespace {

// Positions (characters) of the first occurrence of `word` in `text`.
std::vector<int> positionsOf(const QString& text, const QString& word, int from = 0)
{
    // The word has to occur in the text at or after the start position, since the result of the
    // search is used unchecked.
    const int at = int(text.indexOf(word, from)); // all BMP characters here
    std::vector<int> positions;
    for (int i = 0; i < word.size(); ++i)
        positions.push_back(at + i);
    return positions;
}

} // namespace

TEST(PinyinBackstop, ReplacesAnUnsureSoundAlike)
{
    const QString text = "我记得我是不是之前就给过你迷药？";
    const Index index = buildIndex({"密钥"});
    // Only position 13, 迷, is marked, yet both characters of 迷药 are replaced: one unsure character
    // is enough for the word around it.
    const FixResult fixed = fixText(text, std::vector<int>{positionsOf(text, "迷").front()}, index);
    EXPECT_EQ(fixed.text, "我记得我是不是之前就给过你密钥？");
    EXPECT_EQ(fixed.swaps, (std::vector<Swap>{{"迷药", "密钥"}}));

    // Without unsure positions, or with positions away from the word, nothing changes, although
    // the sound matches.
    EXPECT_EQ(fixText(text, std::nullopt, index).text, text);
    EXPECT_EQ(fixText(text, std::vector<int>{0, 1}, index).text, text);
}

TEST(PinyinBackstop, OnlyTheUnsureWindowIsRepaired)
{
    const QString text = "迷路了，给过你迷药";
    const Index index = buildIndex({"密钥"});
    // Position 0 belongs to 迷路, which does not sound like the term, and the matching 迷药 further on
    // is not marked.
    EXPECT_EQ(fixText(text, std::vector<int>{0}, index).text, text);
    EXPECT_EQ(fixText(text, positionsOf(text, "迷药"), index).text, "迷路了，给过你密钥");
}

TEST(PinyinBackstop, SafeWordsAndTermsAreNeverTouched)
{
    // In each pair an everyday word sounds like the term. Both of its characters are marked
    // unsure, at positions 3 and 4, and it must still survive.
    for (const auto& [word, term] : std::vector<std::pair<QString, QString>>{{"那个", "哪个"},
                                                                             {"一次", "依次"},
                                                                             {"说是", "硕士"},
                                                                             {"重要", "中药"},
                                                                             {"设计", "涉及"}}) {
        const QString text = "我们说" + word + "吧";
        EXPECT_EQ(fixText(text, positionsOf(text, word), buildIndex({term})).text, text)
            << word.toStdString();
    }
    const QString center = "我们回到中心";
    // 重 can be read zhong or chong; read as zhong, 重新 would sound like 中心, so the term gets no
    // entry at all.
    EXPECT_TRUE(buildIndex({"重新"}).termByPinyin.isEmpty());
    EXPECT_EQ(fixText(center, positionsOf(center, "中心"), buildIndex({"重新"})).text, center);
    const QString own = "我们看本期的内容";
    EXPECT_EQ(fixText(own, positionsOf(own, "本期"), buildIndex({"本期"})).text, own);
}

TEST(PinyinBackstop, SameSoundingTermsCancelAndScriptsFold)
{
    // Both terms read "mi yao", so neither could be preferred and the sound is left out of the
    // index.
    EXPECT_TRUE(buildIndex({"密钥", "秘钥"}).termByPinyin.isEmpty());
    const QString text = "把资料和设计发我";
    EXPECT_EQ(fixText(text, std::vector<int>{0, 1, 2}, buildIndex({"請把資料和設計發給我"})).text,
              text);
    EXPECT_EQ(foldToSimplified("資料"), "资料");
    EXPECT_EQ(foldToSimplified("资料"), "资料");
    EXPECT_EQ(fixText("鍵をください", std::vector<int>{0}, buildIndex({"密钥"})).text,
              "鍵をください");
    // The same sentence in simplified characters is repaired in the next test; in traditional ones
    // it stays.
    EXPECT_EQ(fixText("給過你迷藥", std::vector<int>{3}, buildIndex({"密钥"})).text, "給過你迷藥");
}

TEST(PinyinBackstop, ApplyKeepsTheRecognisersWords)
{
    TranscriptOutput output;
    output.model = "cloud-c1";
    SpeechSegment segment;
    segment.text = "给过你迷药";
    segment.unsure = std::vector<int>{3};
    output.segments = {segment};
    const ApplyResult result = apply(output, {"密钥", "今天天气不错"});
    ASSERT_EQ(result.swaps.size(), 1u);
    EXPECT_EQ(result.output.segments[0].text, "给过你密钥");
    // The recogniser's wording is kept in raw, and the unsure positions are carried over
    // unchanged; they still fit, as the swap replaces two characters with two.
    EXPECT_EQ(result.output.segments[0].raw, QString("给过你迷药"));
    EXPECT_EQ(result.output.segments[0].unsure, segment.unsure);
    PinyinCache cache;
    EXPECT_EQ(pinyin("迷药", cache), "mi yao");
    // The cache holds one entry for each of the two characters, not one for the word.
    EXPECT_EQ(cache.size(), 2);
}

TEST(PinyinBackstop, AHanRangeStartsAtExtensionA)
{
    // Everything from the first extension A ideograph up counts, Hangul and plane 2 included.
    const std::pair<char32_t, bool> cases[] = {
        {U'a', false},  {0x3041, false}, {0x33FF, false}, {0x3400, true},  {0x4E00, true},
        {0x9FFF, true}, {0xAC00, true},  {0xFF01, true},  {0x20000, true},
    };
    for (const auto& [scalar, expected] : cases) {
        SCOPED_TRACE(QString::number(scalar, 16).toStdString());
        // The leading "ab" shows that one such character anywhere in the text is enough.
        EXPECT_EQ(hasHanRange(u"ab" + QString::fromUcs4(&scalar, 1)), expected);
    }
}
