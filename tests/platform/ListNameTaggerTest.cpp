// The list-based personal-name tagger with the lists of this system: the built-in surname table,
// the random-identity package's given and family names and the system's English word list.
#include "platform/linux/ListNameTagger.h"
#include "platform/linux/WordListFile.h"

#include <gtest/gtest.h>

using namespace quillon::platform;
using namespace Qt::StringLiterals;

namespace {

const ListNameTagger& systemTagger()
{
    static const ListNameTagger tagger(
        ListNameTagger::systemLists(std::make_shared<WordListFile>()));
    return tagger;
}

QStringList namesIn(const QString& text, NameKind kind = NameKind::personal)
{
    QStringList names;
    for (const TaggedName& name : systemTagger().names(text)) {
        if (name.kind == kind)
            names.append(text.sliced(name.start, name.end - name.start));
    }
    return names;
}

struct NameCase
{
    const char* text;
    QStringList names;
};

void expectNames(std::initializer_list<NameCase> cases, NameKind kind = NameKind::personal)
{
    for (const NameCase& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(namesIn(QString::fromUtf8(c.text), kind), c.names);
    }
}

} // namespace

TEST(ListNameTagger, ReadsTheSystemLists)
{
    const NameLists lists = ListNameTagger::systemLists(nullptr);
    for (const char* surname : {"王", "傅", "付", "欧阳", "诸葛"})
        EXPECT_TRUE(lists.chineseSurnames.contains(QString::fromUtf8(surname))) << surname;
    EXPECT_FALSE(lists.chineseSurnames.contains(u"#"_s));
    for (const char* given : {"Ann", "Anne", "Ron", "Claude", "Mary"})
        EXPECT_TRUE(lists.givenNames.contains(QString::fromLatin1(given), Qt::CaseInsensitive))
            << given;
    EXPECT_TRUE(lists.familyNames.contains(u"Smith"_s, Qt::CaseInsensitive));
}

TEST(ListNameTagger, ChineseSurnameWithAGivenName)
{
    expectNames({
        {"把这个发给傅岚看一下", {"傅岚"}},
        {"把这个发给傅澜看一下", {"傅澜"}},
        {"王秀英的书", {"王秀英"}},
        {"陈静说", {"陈静"}}, // a given name ends before a verb of speech
        {"我和刘洋去", {"刘洋"}},
        {"欧阳修著", {"欧阳修"}}, // a double surname
        {"我跟王伟说，李华也来", {"王伟", "李华"}},
        {"張靜說", {"張靜"}}, // traditional characters
    });
}

TEST(ListNameTagger, AKnownNameStandingOnItsOwn)
{
    // The segmenter knows 张三 and 鲁迅 as words; on their own they are names.
    expectNames({
        {"》张三", {"张三"}},
        {"《呐喊》张三", {"张三"}},
        {"鲁迅", {"鲁迅"}},
        {"司马迁", {"司马迁"}},
    });
}

TEST(ListNameTagger, OrdinaryWordsStartingWithASurnameAreNoNames)
{
    expectNames({
        {"我今天很高兴", {}},
        {"马上就来", {}},
        {"陈述一下", {}},
        {"张开嘴", {}},
        {"黄金价格", {}},
        {"许多人", {}},
        {"高明的办法", {}},
        {"于是他走了", {}},
        {"安全第一", {}},
        {"把文件给王经理", {}}, // a surname before a title is no given name
        {"明天去中关村", {}},   // 关 in the middle of a place name
        {"大家都看", {}},
        {"我一直看", {}},
        {"效果显", {}},
        {"很高兴", {}}, // a known word that is no name, on its own
    });
}

TEST(ListNameTagger, LatinGivenNames)
{
    expectNames({
        {"Ask Ann", {"Ann"}},
        {"Ask Anne", {"Anne"}},
        {"Thanks Ron, talk soon", {"Ron"}},
        {"Ask Claude to review it", {"Claude"}},
        {"Mary Smith called. Then Mary Ann did", {"Mary Smith", "Mary Ann"}},
        {"Claude Code", {"Claude"}},        // a product word is no family name
        {"Ask Will Smith", {"Will Smith"}}, // a common word with its family name
    });
}

TEST(ListNameTagger, LatinWordsThatAreNoGivenNames)
{
    expectNames({
        {"ask ann", {}},       // not capitalised
        {"ANN said", {}},      // shouting, or an acronym
        {"Will you come", {}}, // given names that are common words, without a family name
        {"Fine. May I ask", {}},
        {"Ask Bill", {}},
        {"I asked cloud code to fix it", {}},
        {"Ask Zoey", {}}, // not in the lists
    });
}

TEST(ListNameTagger, CapitalisedWordsInARowNameAnOrganisation)
{
    expectNames(
        {
            {"我们用 Wisp Flow 来做对比", {"Wisp Flow"}}, // each word is also a common word
            {"我们用 Wispr Flow 来做对比", {"Wispr Flow"}},
            {"We tried Acme Cloud Storage today", {"Acme Cloud Storage"}},
            {"Ask Claude Code", {}}, // a personal name and one word: no run of its own
            {"Turn on the LED light", {}},
            {"用 Cursor 改一下", {}}, // one capitalised word
            {"Good Morning everyone", {}}, // capitals at the start of a sentence prove nothing
            {"Done. Good Morning", {}},
            {"好的。Wisp Flow 不错", {}},
        },
        NameKind::organization);
}

TEST(ListNameTagger, GivesUtf16OffsetsInTextOrder)
{
    const QString text = u"给 Ann 和傅岚发 😀 Ron"_s;
    const std::vector<TaggedName> names = systemTagger().names(text);
    EXPECT_EQ(names, (std::vector<TaggedName>{{2, 5}, {7, 9}, {14, 17}}));
}

TEST(ListNameTagger, WithoutGivenNameListsOnlyChineseNamesAreFound)
{
    const ListNameTagger tagger(
        {.chineseSurnames = {u"傅"_s}, .givenNames = {}, .familyNames = {}, .commonWords = {}});
    EXPECT_TRUE(tagger.names(u"Ask Ann"_s).empty());
    EXPECT_EQ(tagger.names(u"给傅岚"_s), (std::vector<TaggedName>{{1, 3}}));
}
