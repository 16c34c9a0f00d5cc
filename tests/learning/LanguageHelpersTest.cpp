#include "learning/LanguageHelpers.h"

#include <gtest/gtest.h>

using namespace quillon;
using namespace quillon::CorrectionRules;
using namespace Qt::StringLiterals;

namespace {

// The segmenter's words of the whole text, joined by "|".
QString words(const QString& text)
{
    QStringList out;
    for (const TextRange& word : chineseWordRanges(text, {0, int(text.size())}))
        out.append(text.mid(word.start, word.length()));
    return out.join(u'|');
}

// These run the system's word segmenter (ICU).
TEST(ChineseWordRanges, ADayWordTakesBackItsFirstCharacterFromTheWordBefore)
{
    const struct
    {
        QString text;
        QString expected;
    } cases[] = {
        {u"付岚说明天到"_s, u"付|岚|说|明天|到"_s},
        {u"我说明天去"_s, u"我|说|明天|去"_s},
        // The word before keeps its character when no lone 天 follows it.
        {u"请说明一下"_s, u"请|说明|一下"_s},
        {u"说明天气"_s, u"说明|天气"_s},
        {u"他如今天天加班"_s, u"他|如今|天天|加班"_s},
        {u"今天下午"_s, u"今天|下午"_s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_EQ(words(c.text), c.expected);
    }
}

TEST(ChineseWordRanges, OnlyTheWordsInsideTheRangeAskedFor)
{
    const QString text = u"付岚说明天到"_s;
    QStringList inside;
    for (const TextRange& word : chineseWordRanges(text, {2, 5}))
        inside.append(text.mid(word.start, word.length()));
    EXPECT_EQ(inside, QStringList({u"说"_s, u"明天"_s}));
}

} // namespace
