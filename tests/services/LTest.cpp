/*
 * Checks how the interface language is chosen and how translated texts are looked up in it. The
 * first tests pass plain values to resolveUILanguage and preferredLanguagesOf and need no sandbox.
 * The two fixtures build on SandboxTest, whose in-memory settings carry the "uiLanguage" choice
 * that syncAppleLanguages and the lookups go by. The Localisation tests write their JSON tables
 * into sandbox folders before the first lookup, and the last one switches the language while other
 * threads read.
 */
#include "services/L.h"
#include "services/UILanguage.h"

#include "ServicesTestSupport.h"

#include <atomic>
#include <thread>

using namespace quillon;
using quillon::test::writeFile;

namespace {

// Input and result of one resolveUILanguage call. A choice of nullopt stands for no choice at all,
// which is a different input from the text "auto" even though both end at the preferred languages.
struct ResolutionCase
{
    std::optional<QString> choice;
    QStringList preferred;
    QString expected;
};

class UILanguageResolution : public ::testing::TestWithParam<ResolutionCase>
{
};

TEST_P(UILanguageResolution, GivesTheExpectedCode)
{
    const ResolutionCase& c = GetParam();
    // qPrintable points into a temporary that lives until the end of this statement, so it may be
    // streamed here but not kept.
    EXPECT_EQ(resolveUILanguage(c.choice, c.preferred), c.expected)
        << qPrintable(c.preferred.join(u','));
}

// The rows fix the precedence inside a tag: a script outranks a region, so "zh-Hans-HK" gives
// "zh-Hans" while "zh-HK" gives "zh-Hant". Hyphen and underscore both separate the parts, as
// "de-CH" and "de_AT" both give "de". A choice is compared with its case: "FR" is not accepted
// and, with no preferred languages, ends at "en".
INSTANTIATE_TEST_SUITE_P(
    Table, UILanguageResolution,
    ::testing::Values(
        // an explicit supported choice wins whatever the system prefers
        ResolutionCase{QStringLiteral("fr"), {QStringLiteral("de-DE")}, QStringLiteral("fr")},
        ResolutionCase{QStringLiteral("zh-Hant"), {}, QStringLiteral("zh-Hant")},
        // "auto", absent and unknown values all fall through to the preferred languages
        ResolutionCase{QStringLiteral("auto"), {QStringLiteral("de-CH")}, QStringLiteral("de")},
        ResolutionCase{std::nullopt, {QStringLiteral("ja-JP")}, QStringLiteral("ja")},
        ResolutionCase{QStringLiteral("xx"), {QStringLiteral("ko-KR")}, QStringLiteral("ko")},
        ResolutionCase{QStringLiteral("FR"), {}, QStringLiteral("en")},
        // prefix matches, first preferred language that maps wins
        ResolutionCase{
            std::nullopt, {QStringLiteral("sw-KE"), QStringLiteral("es-MX")}, QStringLiteral("es")},
        ResolutionCase{std::nullopt, {QStringLiteral("en-GB")}, QStringLiteral("en")},
        ResolutionCase{std::nullopt, {QStringLiteral("fil-PH")}, QStringLiteral("fi")},
        ResolutionCase{std::nullopt, {QStringLiteral("zh-Hans-HK")}, QStringLiteral("zh-Hans")},
        ResolutionCase{std::nullopt, {QStringLiteral("zh-Hant-TW")}, QStringLiteral("zh-Hant")},
        // the zh, pt and no special cases
        ResolutionCase{std::nullopt, {QStringLiteral("zh-HK")}, QStringLiteral("zh-Hant")},
        ResolutionCase{std::nullopt, {QStringLiteral("zh-TW")}, QStringLiteral("zh-Hant")},
        ResolutionCase{std::nullopt, {QStringLiteral("zh-CN")}, QStringLiteral("zh-Hans")},
        ResolutionCase{std::nullopt, {QStringLiteral("zh_Hant_MO")}, QStringLiteral("zh-Hant")},
        ResolutionCase{std::nullopt, {QStringLiteral("zh")}, QStringLiteral("zh-Hans")},
        ResolutionCase{std::nullopt, {QStringLiteral("pt-AO")}, QStringLiteral("pt-BR")},
        ResolutionCase{std::nullopt, {QStringLiteral("pt-PT")}, QStringLiteral("pt-PT")},
        ResolutionCase{std::nullopt, {QStringLiteral("nn-NO")}, QStringLiteral("nb")},
        ResolutionCase{std::nullopt, {QStringLiteral("no")}, QStringLiteral("nb")},
        ResolutionCase{std::nullopt, {QStringLiteral("de_AT")}, QStringLiteral("de")},
        // nothing maps: English
        ResolutionCase{
            std::nullopt, {QStringLiteral("sw-KE"), QStringLiteral("C")}, QStringLiteral("en")},
        ResolutionCase{std::nullopt, {}, QStringLiteral("en")}));

// Each row fills an environment that starts empty, so the locale of the machine running the tests
// has no influence.
TEST(UILanguage, TheSystemsLanguagesComeFromTheLocaleEnvironmentInGettextsOrder)
{
    // The expected field is the list that preferredLanguagesOf returns, and resolved is the code
    // that resolveUILanguage then makes of that list.
    struct Row
    {
        const char* label;
        std::vector<std::pair<const char*, const char*>> variables;
        QStringList expected;
        QString resolved;
    };
    // In the first row "de_CH:fr" is split at the colon and "ja_JP.UTF-8" loses its charset, which
    // gives de-CH, fr, ja-JP. Of LC_ALL, LC_MESSAGES and LANG just the strongest one that is set
    // adds an entry, so the second row yields ko-KR alone. A modifier such as "@euro" is dropped
    // as well.
    const std::vector<Row> rows = {
        {"LANGUAGE lists come first, in their order",
         {{"LANGUAGE", "de_CH:fr"}, {"LANG", "ja_JP.UTF-8"}},
         {"de-CH", "fr", "ja-JP"},
         "de"},
        {"LC_ALL over LC_MESSAGES over LANG",
         {{"LC_ALL", "ko_KR.UTF-8"}, {"LC_MESSAGES", "fr_FR.UTF-8"}, {"LANG", "de_DE.UTF-8"}},
         {"ko-KR"},
         "ko"},
        {"LC_MESSAGES over LANG",
         {{"LC_MESSAGES", "pt_PT.UTF-8@euro"}, {"LANG", "de_DE.UTF-8"}},
         {"pt-PT"},
         "pt-PT"},
        {"an empty LANGUAGE is no list", {{"LANGUAGE", ""}, {"LANG", "ru_RU.UTF-8"}}, {"ru-RU"}, "ru"},
        {"the C locale names no language", {{"LANG", "C.UTF-8"}}, {}, "en"},
        {"an unsupported language falls through to the next",
         {{"LANGUAGE", "sw_KE:nl_BE"}},
         {"sw-KE", "nl-BE"},
         "nl"},
        {"nothing set", {}, {}, "en"},
    };
    for (const Row& row : rows) {
        // The rows share the same expectations below, so the label is what tells a failing row
        // from the others.
        SCOPED_TRACE(row.label);
        QProcessEnvironment environment;
        for (const auto& [name, value] : row.variables)
            environment.insert(QString::fromLatin1(name), QString::fromUtf8(value));
        const QStringList preferred = preferredLanguagesOf(environment);
        EXPECT_EQ(preferred, row.expected);
        // Passing nullopt leaves the decision to the environment's list alone.
        EXPECT_EQ(resolveUILanguage(std::nullopt, preferred), row.resolved);
    }
}

TEST(UILanguage, TheTableHas32LanguagesWithEnglishFirst)
{
    // This has to be an ASSERT: front() and back() below are undefined on an empty table. Adding
    // or removing a language means changing the number here.
    ASSERT_EQ(supportedUILanguages().size(), 32u);
    EXPECT_EQ(supportedUILanguages().front().code, QStringLiteral("en"));
    EXPECT_EQ(supportedUILanguages().back().name, QStringLiteral("Català"));
}

// The marker key makes "AppleLanguages" follow an explicit choice and gives back only what it
// wrote.
class AppleLanguagesSync : public quillon::test::SandboxTest
{
protected:
    std::optional<QStringList> appleLanguages() { return settings().stringArray("AppleLanguages"); }
    // While an explicit choice is mirrored, this key holds its code. Its presence is what lets a
    // later sync remove "AppleLanguages" again.
    std::optional<QString> marker() { return settings().string("appleLanguagesFromUI"); }
};

TEST_F(AppleLanguagesSync, AnExplicitChoiceIsMirroredOnceAndTakenBackOnAuto)
{
    settings().setString("uiLanguage", "fr");
    syncAppleLanguages();
    EXPECT_EQ(appleLanguages(), QStringList{"fr"});
    EXPECT_EQ(marker(), QStringLiteral("fr"));

    // The counter runs from the start of the test, so the second sync is measured against the
    // value reached so far and not against zero.
    const int writes = countingSettings().writes;
    syncAppleLanguages();
    EXPECT_EQ(countingSettings().writes, writes) << "a second sync writes nothing";

    // Both keys are still there from the first sync, so the checks below prove a removal and not
    // mere absence.
    settings().setString("uiLanguage", "auto");
    syncAppleLanguages();
    EXPECT_FALSE(settings().contains("AppleLanguages"));
    EXPECT_FALSE(settings().contains("appleLanguagesFromUI"));
}

// The sync with "de" comes first so that there is something to take back. Starting with "xx" would
// leave both keys absent from the outset and prove nothing.
TEST_F(AppleLanguagesSync, AnUnknownChoiceCountsAsAuto)
{
    settings().setString("uiLanguage", "de");
    syncAppleLanguages();
    settings().setString("uiLanguage", "xx");
    syncAppleLanguages();
    EXPECT_FALSE(settings().contains("AppleLanguages"));
    EXPECT_FALSE(settings().contains("appleLanguagesFromUI"));
}

// No "uiLanguage" is stored, so there is no choice to mirror, and an array without the marker
// counts as set by someone else.
TEST_F(AppleLanguagesSync, WithoutTheMarkerTheUsersOwnValueStays)
{
    settings().setStringArray("AppleLanguages", {"de"});
    syncAppleLanguages();
    EXPECT_EQ(appleLanguages(), QStringList{"de"});
}

// The array and the marker have to move from "fr" to "ja" together, without a pass through "auto"
// in between.
TEST_F(AppleLanguagesSync, ChangingTheChoiceRewritesBothKeys)
{
    settings().setString("uiLanguage", "fr");
    syncAppleLanguages();
    settings().setString("uiLanguage", "ja");
    syncAppleLanguages();
    EXPECT_EQ(appleLanguages(), QStringList{"ja"});
    EXPECT_EQ(marker(), QStringLiteral("ja"));
}

// Tables in sandbox folders, the language chosen through the sandbox settings.
class Localisation : public quillon::test::SandboxTest
{
protected:
    // The folders stand in search order: bundle, source, system. With "de-DE" preferred, the
    // language is "de" until a test chooses another. SandboxTest does its setup through its
    // members, so no base SetUp call is needed.
    void SetUp() override
    {
        m_hooks.folders = QStringList{home() + "/bundle", home() + "/source", home() + "/system"};
        m_hooks.preferredLanguages = QStringList{"de-DE"};
    }
    // The folder argument is one of the names given in SetUp. writeFile creates the directory if
    // it is missing and replaces a table that is already there.
    void table(const QString& folder, const QString& code, const QByteArray& json)
    {
        writeFile(home() + '/' + folder + '/' + code + ".json", json);
    }

    // As a member of the derived class it is constructed after the sandbox and settings of
    // SandboxTest and destroyed before them.
    LocalisationHooks m_hooks;
};

// "b" is found in the English table alone, and "c.missing" in neither, so the key itself comes
// back.
TEST_F(Localisation, LookupFallsBackToEnglishThenToTheKey)
{
    table("bundle", "de", R"({"a": "A-de"})");
    table("bundle", "en", R"({"a": "A-en", "b": "B-en"})");
    EXPECT_EQ(currentUILanguage(), QStringLiteral("de"));
    EXPECT_EQ(L("a"), QStringLiteral("A-de"));
    EXPECT_EQ(L("b"), QStringLiteral("B-en"));
    EXPECT_EQ(L("c.missing"), QStringLiteral("c.missing"));
}

TEST_F(Localisation, PlaceholdersGoThroughTheFormatter)
{
    table("bundle", "de", R"({"n": "%@ und %d", "bad": "%s%n%x"})");
    EXPECT_EQ(L("n", {"x", 3}), QStringLiteral("x und 3"));
    // a table text is never a printf format: unknown conversions stay visible
    EXPECT_EQ(L("bad", {}), QStringLiteral("%s%n%x"));
}

// The first table does not parse, since its text ends inside a string. The second parses but holds
// an array where a text belongs. Each is passed over, which leaves the third folder to supply the
// value.
TEST_F(Localisation, AnInvalidTableGivesWayToTheNextFolder)
{
    table("bundle", "de", R"({"a": "broken)");
    table("source", "de", R"({"a": ["not", "a string"]})");
    table("system", "de", R"({"a": "A-system"})");
    EXPECT_EQ(loadStrings("de").value("a"), QStringLiteral("A-system"));
}

// A top-level array is valid JSON but no table, so it is refused like text that does not parse.
// The caller gets an empty table and no error.
TEST_F(Localisation, WithNoUsableTableTheTableIsEmpty)
{
    table("bundle", "de", "not json");
    table("source", "de", "[\"an array\"]");
    EXPECT_TRUE(loadStrings("de").isEmpty());
    EXPECT_TRUE(loadStrings("../de").isEmpty());
}

// One setUILanguage call stores the choice, mirrors it to "AppleLanguages" and changes the table
// in use. The lookup before the first switch makes sure that a German table is already in use and
// has to be replaced.
TEST_F(Localisation, SetUILanguageSwitchesLaterLookupsAndAutoLoadsTheResolvedTable)
{
    table("bundle", "de", R"({"a": "A-de"})");
    table("bundle", "fr", R"({"a": "A-fr"})");
    EXPECT_EQ(L("a"), QStringLiteral("A-de"));

    setUILanguage("fr");
    EXPECT_EQ(currentUILanguage(), QStringLiteral("fr"));
    EXPECT_EQ(L("a"), QStringLiteral("A-fr"));
    EXPECT_EQ(settings().string("uiLanguage"), QStringLiteral("fr"));
    EXPECT_EQ(settings().stringArray("AppleLanguages"), QStringList{"fr"});

    setUILanguage("auto");
    EXPECT_EQ(currentUILanguage(), QStringLiteral("de"));
    EXPECT_EQ(L("a"), QStringLiteral("A-de"));
    EXPECT_FALSE(settings().contains("AppleLanguages"));
}

// The English table has a text of its own so that a lookup falling back in the middle of a switch
// shows up as "en". A lookup that found no table would return the key "k". Both count as wrong.
TEST_F(Localisation, LookupsDuringASwitchSeeTheOldOrTheNewTableWhole)
{
    table("bundle", "de", R"({"k": "de"})");
    table("bundle", "fr", R"({"k": "fr"})");
    table("bundle", "en", R"({"k": "en"})");
    std::atomic<bool> stop = false;
    std::atomic<int> wrong = 0;
    std::vector<std::thread> readers;
    for (int i = 0; i < 4; ++i) {
        readers.emplace_back([&] {
            while (!stop) {
                const QString text = L("k");
                // Readers just count mismatches; the main thread checks the total once they have
                // finished.
                if (text != u"de" && text != u"fr")
                    ++wrong;
            }
        });
    }
    // Even steps choose "fr" and odd ones "de". As "de" is in force at the start, each of the 200
    // calls is a real change.
    for (int i = 0; i < 200; ++i)
        setUILanguage(i % 2 ? "de" : "fr");
    // The flag must be set before the joins, or the readers would loop forever. The joins in turn
    // must come before the function returns, because the readers hold references to its locals.
    stop = true;
    for (auto& reader : readers)
        reader.join();
    EXPECT_EQ(wrong, 0);
}

} // namespace
