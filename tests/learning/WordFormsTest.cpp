/*
 * Pins the correction rules' word tables and word functions by example, then the language helpers
 * and the spelling and pinyin tools. Most tests are plain calls with literal input and share no
 * state, so each line reads as one rule. Choosing spell languages depends on settings, so those
 * tests use a fixture that installs an in-memory store and test language tools around each test.
 * The Hunspell test builds its own checker and skips itself where the dictionary it needs is not
 * installed.
 */
#include "learning/WordForms.h"
#include "learning/CharacterClasses.h"
#include "learning/CorrectionTables.h"
#include "learning/LanguageHelpers.h"
#include "learning/Tokenizer.h"

#include "platform/Defaults.h"
#include "platform/MemoryDefaults.h"
#include "platform/linux/HunspellSpellChecker.h"
#include "tests/support/CorrectionLanguageTools.h"

#include <gtest/gtest.h>

using namespace quillon;
using namespace quillon::CorrectionRules;
using namespace Qt::StringLiterals;

namespace {

TEST(CorrectionTables, EntriesAndOrders)
{
    // Exact sizes: adding or dropping a table entry fails here until the number is changed with
    // it.
    EXPECT_EQ(chineseSurnames().size(), 100);
    EXPECT_EQ(stopWords().size(), 36 + 49);
    EXPECT_EQ(japaneseParticles().size(), 27);
    EXPECT_EQ(koreanParticles().size(), 37);
    // Order counts as well as content: three syllables at 0 to 3, two at index 4, one at the end.
    // 에서는 ends in 는, so a scan that stops at its first match would cut too little if short
    // particles came first.
    EXPECT_EQ(koreanParticles().mid(0, 4),
              QStringList({u"에서는"_s, u"에게서"_s, u"으로는"_s, u"에서도"_s}));
    EXPECT_EQ(koreanParticles()[4], u"이랑");
    EXPECT_EQ(koreanParticles().last(), u"나");
    EXPECT_EQ(koreanDeterminers().size(), 26);
    EXPECT_EQ(koreanBoundNouns().size(), 42);
    EXPECT_EQ(koreanVerbStems().size(), 54);
    EXPECT_EQ(koreanEndings().size(), 37);
    EXPECT_EQ(chineseOnlyCharacters().size(), 215);
    EXPECT_EQ(clausePunctuation().size(), 28);
    EXPECT_TRUE(clausePunctuation().contains(u"\""_s));
    EXPECT_EQ(techAcronyms().size(), 135);
    EXPECT_EQ(contractions().size(), 34);
    EXPECT_EQ(chineseAdverbs().size(), 28);
    EXPECT_EQ(chineseFunctionCharacters().size(), 49);
    EXPECT_EQ(calendarWords().size(), 41);
    EXPECT_EQ(nonLatinLanguageCodes().size(), 35);
    EXPECT_EQ(irregularGroupCount(), 102);
}

TEST(CorrectionTables, LayBelongsToTwoGroups)
{
    // lay is both the past of lie and the base of laid. Belonging to two groups must not join
    // them: lie and laid each match lay but not each other.
    EXPECT_EQ(irregularFormGroups(u"lay"_s).size(), 2);
    EXPECT_TRUE(isInflection(u"lie"_s, u"lay"_s, true));
    EXPECT_TRUE(isInflection(u"laid"_s, u"lay"_s, true));
    EXPECT_FALSE(isInflection(u"lie"_s, u"laid"_s, true));
}

TEST(WordForms, Inflections)
{
    // Two words, the full flag, the expected answer. With the flag off, lead/led and run/running
    // are refused while http/https, a bare added s, still passes. ran/go fails although both are
    // irregular, as they come from different verbs, and a word is no inflection of itself.
    const std::tuple<const char16_t*, const char16_t*, bool, bool> cases[] = {
        {u"config", u"configs", true, true}, {u"stopped", u"stop", true, true},
        {u"run", u"running", true, true},    {u"ran", u"run", true, true},
        {u"went", u"go", true, true},        {u"cities", u"city", true, true},
        {u"tried", u"try", true, true},      {u"lead", u"led", true, true},
        {u"model", u"modal", true, false},   {u"ran", u"go", true, false},
        {u"seem", u"seemmed", true, false},  {u"lead", u"led", false, false},
        {u"run", u"running", false, false},  {u"http", u"https", false, true},
        {u"same", u"same", true, false},
    };
    for (const auto& [a, b, full, expected] : cases)
        EXPECT_EQ(isInflection(QString::fromUtf16(a), QString::fromUtf16(b), full), expected)
            << QString::fromUtf16(a).toStdString() << "/" << QString::fromUtf16(b).toStdString();
}

TEST(WordForms, NameKeysAndSkeletons)
{
    // th becomes 0 and the vowel after it drops out, which leaves 0ng.
    EXPECT_EQ(nameKey(u"thing"_s), u"0ng");
    EXPECT_EQ(nameKey(u"knight"_s), u"kngt");
    EXPECT_EQ(nameKey(u"white"_s), u"wht");
    // A leading vowel stays. The first c gives k, the second, before e, gives s, and the inner e
    // goes: a-k-s-p-t.
    EXPECT_EQ(nameKey(u"accept"_s), u"akspt");
    EXPECT_EQ(nameKey(u"phone"_s), nameKey(u"fone"_s));
    EXPECT_EQ(nameKey(u"cat"_s), nameKey(u"kat"_s));
    EXPECT_NE(nameKey(u"cat"_s), nameKey(u"bat"_s));
    // Coarser than nameKey, which keeps b: here b folds into p, so boston gives p-s-t-n.
    EXPECT_EQ(consonantSkeleton(u"boston"_s), u"pstn");
}

TEST(WordForms, SoundAlike)
{
    EXPECT_TRUE(soundsAlike(u"cpu"_s, u"gpu"_s, true));
    EXPECT_FALSE(soundsAlike(u"abc"_s, u"xyz"_s, true));
    EXPECT_TRUE(soundsAlike(u"pls"_s, u"pls"_s, true));
    EXPECT_TRUE(soundsAlike(u"sara"_s, u"sarah"_s, false));
    EXPECT_TRUE(soundsAlike(u"rose"_s, u"rosa"_s, false));
    // The second word is built as "ro" + "zz", so rose is compared with rozz.
    EXPECT_FALSE(soundsAlike(u"rose"_s, u"roze"_s.left(2) + u"zz", false));
    // Niamh is spoken much like neeve, but the rule works from spelling and does not find such
    // pairs.
    EXPECT_FALSE(soundsAlike(u"neeve"_s, u"niamh"_s, false));
    // Two empty words are equal, yet must not count as a match.
    EXPECT_FALSE(soundsAlike(QString(), QString(), false));
    // Works on lists of units, not on characters: k becomes s and one s is added, so the distance
    // is 2.
    EXPECT_EQ(editDistance({u"k"_s, u"i"_s, u"t"_s}, {u"s"_s, u"i"_s, u"t"_s, u"s"_s}), 2);
}

TEST(WordForms, CaseShapesAndAcronyms)
{
    // A plural s after the capitals is accepted, while Leds, with only its first letter large, is
    // not. GLM shows that capitals alone do not make a common acronym.
    EXPECT_TRUE(isCommonAcronym(u"GPUs"_s));
    EXPECT_TRUE(isCommonAcronym(u"CEO"_s));
    EXPECT_FALSE(isCommonAcronym(u"Leds"_s));
    EXPECT_FALSE(isCommonAcronym(u"GLM"_s));
    // getUserById steps from a small letter to a capital three times. The words in the loop do so
    // only once or twice (fooBar once, iPadOS at P and O) and must stay ordinary names.
    EXPECT_TRUE(isCodeIdentifier(u"getUserById"_s));
    for (const char16_t* word : {u"iPadOS", u"jQueryUI", u"iPhoneSE", u"fooBar"})
        EXPECT_FALSE(isCodeIdentifier(QString::fromUtf16(word)));
    // Seven digits count in spite of the hyphen.
    EXPECT_TRUE(isLongNumber(u"5550-123"_s));
    EXPECT_FALSE(isLongNumber(u"RTX4090"_s));
    EXPECT_FALSE(isLongNumber(u"123"_s));
    EXPECT_TRUE(isMixedCase(u"GitHub"_s));
    EXPECT_FALSE(isMixedCase(u"GLM"_s));
    // Same word, same position: the last argument alone turns the answer.
    EXPECT_FALSE(isCapitalizedTerm(0, u"The"_s, true));
    EXPECT_TRUE(isCapitalizedTerm(0, u"The"_s, false));
    EXPECT_TRUE(isAllCaps(u"NOT"_s));
}

TEST(LanguageHelpers, SmallHelpers)
{
    // Unicode gives ٣ and ½ numeric values too, so a general Unicode number test would not do
    // here.
    EXPECT_FALSE(isASCIIDigit(u"٣"));
    EXPECT_FALSE(isASCIIDigit(u"½"));
    EXPECT_TRUE(isASCIIDigit(u"7"));
    // The pair is found at 0 and 2; the last a has no b after it.
    EXPECT_EQ(occurrences({u"a"_s, u"b"_s, u"a"_s, u"b"_s, u"a"_s}, {u"a"_s, u"b"_s}), 2);
    // Both the bar and the line break separate groups, spaces inside a group stay, and the "\n|"
    // run yields no empty group.
    EXPECT_EQ(splitGroups(u"a b|c\n|d"_s), QStringList({u"a b"_s, u"c"_s, u"d"_s}));

    // Text, whether something was stripped, and the last token afterwards. A lone 's has no word
    // to belong to and 42's is left whole; the curly apostrophe works like the straight one.
    const std::tuple<const char16_t*, bool, const char16_t*> possessives[] = {
        {u"it's", true, u"it"},
        {u"'s", false, u"s"},
        {u"42's", false, u"42's"},
        {u"GLM’s", true, u"GLM"}};
    for (const auto& [word, stripped, left] : possessives) {
        const QString text = QString::fromUtf16(word);
        Tokens tokens = tokenize(text);
        EXPECT_EQ(stripPossessive(tokens, text), stripped) << text.toStdString();
        // last() needs a non-empty list, so an empty result is compared as an empty string and
        // fails the check instead of ending the run.
        EXPECT_EQ(tokens.isEmpty() ? QString() : tokens.last().text, QString::fromUtf16(left));
    }
}

class SpellLanguagesTest : public ::testing::Test
{
protected:
    // Declared before the tools, so the in-memory settings are in place when those are built and
    // outlive them.
    platform::ScopedSettings m_settings{std::make_shared<platform::MemoryDefaults>()};
    test::CorrectionLanguageScope m_tools;
};

TEST_F(SpellLanguagesTest, NonLatinSpokenLanguagesAreSkipped)
{
    platform::settings()->setStringArray(u"spokenLanguages"_s, {u"zh"_s, u"ja"_s});
    // English is in the answer although the setting does not list it.
    EXPECT_EQ(spellLanguages(u"让 GLM 跑"_s), QStringList({u"en"_s}));
}

TEST_F(SpellLanguagesTest, AMissingLatinDictionaryMeansNothing)
{
    platform::settings()->setStringArray(u"spokenLanguages"_s, {u"de"_s});
    // No value, rather than a list with just English. At four letters the text is too short for
    // the recogniser, so the setting decides.
    EXPECT_EQ(spellLanguages(u"kurz"_s), std::nullopt);
}

TEST_F(SpellLanguagesTest, TwelveLatinLettersAskTheRecogniser)
{
    // Eleven letters are never recognised; twelve are, and the line is German.
    EXPECT_EQ(spellLanguages(u"ich das abcde"_s), QStringList({u"en"_s}));
    // 3 + 3 + 6 letters, spaces not counted. No spoken language is set here, so the German result
    // comes from the text alone.
    EXPECT_EQ(spellLanguages(u"ich das abcdef"_s), std::nullopt);
}

TEST(RealLanguageTools, HunspellKnowsNamesOnlyCapitalised)
{
    const platform::HunspellSpellChecker hunspell;
    // Dictionaries belong to the machine; without this one the checks below would fail for a
    // reason outside the code.
    if (!hunspell.availableLanguages().contains(u"en_US"_s))
        GTEST_SKIP() << "no en_US dictionary";
    EXPECT_TRUE(hunspell.isCorrect(u"Steven"_s, u"en"_s));
    EXPECT_FALSE(hunspell.isCorrect(u"steven"_s, u"en"_s));
    EXPECT_TRUE(hunspell.isCorrect(u"Llama-3.1-70B"_s, u"en"_s));
    EXPECT_FALSE(hunspell.isCorrect(u"Typeless"_s, u"en"_s));
    EXPECT_FALSE(hunspell.isCorrect(u"word"_s, u"de"_s));
}

TEST(RealLanguageTools, PinyinNearSounds)
{
    EXPECT_EQ(pinyinSyllables(u"公司"_s), QStringList({u"gong"_s, u"si"_s}));
    // zh folds to z and the final ang to an.
    EXPECT_EQ(foldPinyin(u"zhang"_s), u"zan");
    // ta-men-lai against da-men-lai-le: a near first sound and one extra syllable are still
    // tolerated.
    EXPECT_TRUE(nearSound(u"他们来"_s, u"大门来了"_s));
    EXPECT_TRUE(nearSound(u"公司"_s, u"工资"_s));
    // 涉及/设计 and 事件/实践 have the same syllables apart from tone and are refused, as is a text paired
    // with itself. 方案/计划 are close only in meaning.
    for (const auto& [a, b] : {std::pair{u"涉及", u"设计"},
                               {u"存档", u"账单"},
                               {u"方案", u"计划"},
                               {u"急", u"及时"},
                               {u"这木头", u"这目前"},
                               {u"然后它", u"让他"},
                               {u"一钱水", u"以前说"},
                               {u"事件", u"实践"},
                               {u"公司", u"公司"}})
        EXPECT_FALSE(nearSound(QString::fromUtf16(a), QString::fromUtf16(b)))
            << QString::fromUtf16(a).toStdString();
}

TEST(RealLanguageTools, LatinFoldDropsAccentsAndSpacing)
{
    // Capitals and the apostrophe go as well, so names compare by their bare letters.
    EXPECT_EQ(latinFold(u"Seán O'Neil"_s), u"seanoneil");
    EXPECT_EQ(latinFold(u"post gress"_s), u"postgress");
}

} // namespace
