/*
 * Checks the language tools of the real Linux desktop and of the simulated one: telling a text's
 * language, checking spelling, listing common words and tagging names. One table of everyday texts
 * runs through both recognisers, so the simulated one has to agree with the real one on them. The
 * tests of languageTools() check which set it hands out, as the QUILLON_PLATFORM variable and a
 * ScopedLanguageTools in force decide. Several Linux tests rely on the dictionary and word list
 * installed on the machine.
 */
#include "platform/LanguageTools.h"

#include "platform/linux/Cld2LanguageRecognizer.h"
#include "platform/linux/LinuxLanguageTools.h"
#include "platform/linux/ListNameTagger.h"
#include "platform/linux/WordListFile.h"
#include "platform/sim/SimLanguageRecognizer.h"
#include "platform/sim/SimLanguageTools.h"
#include "tests/support/ScopedEnvironment.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace quillon;
using quillon::testing::ScopedEnvironment;

namespace {

struct LanguageCase
{
    const char* text;
    std::optional<QString> code; // none: the recogniser is not sure of any language
};

// Everyday texts whose language a system recogniser tells; the simulated desktop's must tell
// them the same.
const LanguageCase kEverydayTexts[] = {
    {"I think we should meet tomorrow after work, if that is fine with you and the team.", "en"},
    {"Ich habe heute keine Zeit, aber wir können uns morgen im Büro treffen und das besprechen.",
     "de"},
    {"Je pense que nous pouvons nous voir demain au bureau pour parler de ce projet avec elle.",
     "fr"},
    {"Hola, gracias por la invitación, pero no puedo ir a la fiesta porque estoy muy ocupado.",
     "es"},
    {"我们明天下午在会议室开会，请大家准时到，这个问题很重要。", "zh-Hans"},
    {"我們明天下午在會議室開會，請大家準時到，這個問題很重要。", "zh-Hant"},
};

// Runs the whole table through one recogniser. An ASSERT here returns from this helper alone, so a
// guess that is missing or unexpected ends the table but not the calling test.
void expectRecognises(const platform::LanguageRecognizer& recognizer)
{
    for (const LanguageCase& c : kEverydayTexts) {
        SCOPED_TRACE(c.text);
        const auto guess = recognizer.dominantLanguage(QString::fromUtf8(c.text));
        ASSERT_EQ(guess.has_value(), c.code.has_value());
        if (!guess)
            continue;
        EXPECT_EQ(guess->code, *c.code);
        EXPECT_GT(guess->probability, 0.7);
        EXPECT_LE(guess->probability, 1.0);
    }
}

} // namespace

TEST(Cld2LanguageRecognizer, TellsEverydayTexts)
{
    expectRecognises(platform::Cld2LanguageRecognizer());
}

TEST(Cld2LanguageRecognizer, IsNotSureOfTextWithoutLanguage)
{
    const platform::Cld2LanguageRecognizer recognizer;
    for (const char* text : {"", "   ", "12345 67890", "ok", ":-) !!! ???"}) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(recognizer.dominantLanguage(QString::fromUtf8(text)));
    }
}

TEST(SimulatedLanguageTools, TheRecogniserTellsTheTextsTheSystemOneTells)
{
    const platform::sim::SimLanguageTools tools;
    ASSERT_TRUE(tools.recognizer);
    expectRecognises(*tools.recognizer);
    EXPECT_FALSE(tools.recognizer->dominantLanguage("12345 67890"));
}

TEST(SimulatedLanguageTools, TheDictionaryKeepsTheCaseRulesOfASystemDictionary)
{
    const platform::sim::SimLanguageTools tools;
    ASSERT_TRUE(tools.spelling);
    EXPECT_EQ(tools.spelling->availableLanguages(), QStringList{"en_US"});
    // Case matters one way only: an ordinary word is also correct capitalised or in capitals
    // (TOMORROW), while the name Sarah is wrong as sarah. One bad word makes the whole text
    // incorrect.
    const std::pair<const char*, bool> cases[] = {
        {"we should meet tomorrow", true}, {"We should meet TOMORROW", true},
        {"we shuold meet tomorow", false}, {"Sarah said thanks", true},
        {"sarah said thanks", false}, // a name is capitalised
        {"see you at 7pm", true},     // runs touching a digit are never misspelled
    };
    for (const auto& [text, correct] : cases) {
        SCOPED_TRACE(text);
        // The bare code "en" must find the en_US dictionary, the only one listed, and answer just
        // as the full code does.
        EXPECT_EQ(tools.spelling->isCorrect(text, "en"), correct);
        EXPECT_EQ(tools.spelling->isCorrect(text, "en_US"), correct);
    }
    EXPECT_FALSE(tools.spelling->isCorrect("we should meet", "de")) << "no German dictionary";
}

TEST(SimulatedLanguageTools, TheWordListAndTheTaggerKnowCommonWordsAndNames)
{
    const platform::sim::SimLanguageTools tools;
    ASSERT_TRUE(tools.englishWords && tools.names);
    EXPECT_TRUE(tools.englishWords->contains("Tomorrow"));
    EXPECT_FALSE(tools.englishWords->contains("tomorow"));
    const QString text = "Sarah flew from London to 北京 for Google";
    // Each pair is a start and an end just past the name, counted in QString's UTF-16 units and
    // not in UTF-8 bytes: London takes 16 to 21, so its end is 22, and 北京 takes two units, 26 and
    // 27, where UTF-8 would need six bytes.
    const std::vector<platform::TaggedName> expected = {
        {0, 5, platform::NameKind::personal},
        {16, 22, platform::NameKind::place},
        {26, 28, platform::NameKind::place},
        {33, 39, platform::NameKind::organization},
    };
    EXPECT_EQ(tools.names->names(text), expected);
    EXPECT_EQ(tools.preferredLanguages, QStringList{"en-US"});
}

TEST(SimLanguageRecognizer, ACertaintyFollowsTheShareOfMarkersUnlessFixed)
{
    platform::sim::SimLanguageRecognizer recognizer;
    recognizer.addLanguage("en", {"the", "was", "is"}, std::nullopt);
    recognizer.addLanguage("de", {"das", "was", "ist"}, std::nullopt);
    // The last argument fixes the certainty: a text won by Spanish gives 0.9, where its share of
    // markers, 1 of 1, would give 1.0.
    recognizer.addLanguage("es", {"gracias"}, 0.9);
    // Das, ist, was, the and ist are marker words and Chef is none, which makes five. German
    // claims Das, ist, was and the second ist, so 4 / 5 = 0.8; English claims was and the, 2 of 5,
    // and loses. A shared word counts for both languages and a repeated one each time, whatever
    // its case or the comma after it.
    const auto mixed = recognizer.dominantLanguage("Das ist, was the Chef ist");
    ASSERT_TRUE(mixed);
    EXPECT_EQ(mixed->code, "de");
    EXPECT_DOUBLE_EQ(mixed->probability, 4.0 / 5.0) << "four of the five marker words are German";
    const auto fixed = recognizer.dominantLanguage("gracias");
    ASSERT_TRUE(fixed);
    EXPECT_EQ(fixed->code, "es");
    EXPECT_DOUBLE_EQ(fixed->probability, 0.9);
    EXPECT_FALSE(recognizer.dominantLanguage("我们明天开会")) << "Chinese was not taught";
}

TEST(WordListFile, KeepsTheCommonWordsOfItsFile)
{
    QTemporaryDir folder;
    const QString path = folder.filePath("words");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Boston and NASA are dropped for their capitals and banana's for its apostrophe, without
    // leaving banana behind. The spaces around cherry are trimmed and the blank line adds no empty
    // word. Lookups ignore case, so APPLE finds apple, yet boston stays unknown since its entry
    // was not kept.
    file.write("apple\nBoston\nbanana's\n  cherry  \n\nNASA\ncafé\n");
    file.close();
    const platform::WordListFile words(path);
    EXPECT_TRUE(words.isAvailable());
    const std::pair<const char*, bool> cases[] = {
        {"apple", true},   {"Apple", true},   {"APPLE", true},   {"cherry", true},
        {"café", true},    {"Boston", false}, {"boston", false}, {"banana's", false},
        {"banana", false}, {"nasa", false},   {"", false},       {"pear", false},
    };
    for (const auto& [word, listed] : cases) {
        SCOPED_TRACE(word);
        EXPECT_EQ(words.contains(QString::fromUtf8(word)), listed);
    }
}

TEST(WordListFile, AMissingFileIsAnEmptyList)
{
    QTemporaryDir folder;
    const platform::WordListFile words(folder.filePath("absent"));
    EXPECT_FALSE(words.isAvailable());
    EXPECT_FALSE(words.contains("apple"));
}

TEST(WordListFile, TheSystemListHoldsEverydayEnglish)
{
    const platform::WordListFile words;
    if (!words.isAvailable())
        GTEST_SKIP() << "no system word list";
    EXPECT_TRUE(words.contains("dictation"));
    EXPECT_TRUE(words.contains("Keyboard"));
    EXPECT_FALSE(words.contains("London")) << "names are left out";
    EXPECT_FALSE(words.contains("qwxzv"));
}

TEST(LanguageTools, TheSimulatedDesktopSelectsTheSimulatedTools)
{
    ScopedEnvironment simulated{"QUILLON_PLATFORM", "sim"};
    const platform::LanguageTools& tools = platform::languageTools();
    EXPECT_TRUE(dynamic_cast<const platform::sim::SimLanguageRecognizer*>(tools.recognizer.get()));
    EXPECT_TRUE(tools.names) << "the simulated desktop tags names";
}

TEST(LanguageTools, TheLinuxDesktopHasHunspellCld2AndTheListNameTagger)
{
    ScopedEnvironment real{"QUILLON_PLATFORM", std::nullopt};
    const platform::LanguageTools& tools = platform::languageTools();
    ASSERT_TRUE(tools.spelling && tools.recognizer);
    EXPECT_TRUE(tools.spelling->availableLanguages().contains("en_US"));
    EXPECT_TRUE(tools.spelling->isCorrect("dictation", "en_US"));
    EXPECT_TRUE(dynamic_cast<const platform::Cld2LanguageRecognizer*>(tools.recognizer.get()));
    EXPECT_TRUE(dynamic_cast<const platform::ListNameTagger*>(tools.names.get()));
}

TEST(LinuxLanguageTools, HoldTheSystemWordListAndATaggerOfItsNames)
{
    const platform::LinuxLanguageTools tools;
    ASSERT_TRUE(tools.englishWords) << "the system word list";
    EXPECT_TRUE(tools.englishWords->contains("dictation"));
    ASSERT_TRUE(tools.names);
    EXPECT_FALSE(tools.names->names("Mary Smith called").empty());
}

TEST(LanguageTools, ATestsToolsReplaceTheSelectedOnesForItsScope)
{
    // Declared outside the block because languageTools() returns a reference to this very object
    // while the replacement is in force. Only addresses are compared, so its being empty does not
    // matter.
    platform::LanguageTools none;
    {
        platform::ScopedLanguageTools inPlace(none);
        EXPECT_EQ(&platform::languageTools(), &none);
        ScopedEnvironment simulated{"QUILLON_PLATFORM", "sim"};
        EXPECT_EQ(&platform::languageTools(), &none) << "a test's tools win over the simulated";
    }
    EXPECT_NE(&platform::languageTools(), &none);
}
