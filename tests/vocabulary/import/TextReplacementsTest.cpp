// The user's text replacements and the noise-line filter.
#include "platform/ForeignApplications.h"
#include "platform/sim/SimForeignApplications.h"
#include "tests/vocabulary/import/FixtureHome.h"
#include "tests/vocabulary/import/TestPrinting.h"
#include "vocabulary/import/VocabImportCountLines.h"
#include "vocabulary/import/VocabImportTextReplacements.h"

#include <gtest/gtest.h>

using namespace quillon;
using namespace quillon::VocabImport;
using quillon::VocabImport::testing::FixtureHome;

TEST(ImportTextReplacements, FixtureItems)
{
    FixtureHome home;
    // Each item stands for one case: "brb" has no "on" and still counts as enabled, "off" is
    // dropped by its 0, "Omw" and "omw" stay apart, the later "ty" wins, and a numeric "replace"
    // is skipped.
    const QVariantList items{
        QVariantMap{{"replace", "omw"}, {"with", "on my way"}, {"on", 1}},
        QVariantMap{{"replace", "brb"}, {"with", "be right back"}},
        QVariantMap{{"replace", "off"}, {"with", "switched off"}, {"on", 0}},
        QVariantMap{{"replace", "Omw"}, {"with", "capital first"}},
        QVariantMap{{"replace", "ty"}, {"with", "thanks"}},
        QVariantMap{{"replace", "ty"}, {"with", "thank you"}},
        QVariantMap{{"replace", 7}, {"with", "number"}},
    };
    home.writePreferences(".GlobalPreferences", {{"NSUserDictionaryReplacementItems", items}});
    // The term is the expansion and the original is the shortcut. The expected order follows the
    // shortcuts by character code, which puts "Omw" before "brb".
    EXPECT_EQ(readTextReplacements(Env{home.path(), false}), scanOf({{"capital first", "Omw"},
                                                                     {"be right back", "brb"},
                                                                     {"on my way", "omw"},
                                                                     {"thank you", "ty"}}));
}

TEST(ImportTextReplacements, MissingOrMalformedGiveNothing)
{
    FixtureHome home;
    // Read before the test has written any preferences.
    EXPECT_EQ(readTextReplacements(Env{home.path(), false}), Scan{});
    // The key is present here, but its list holds a bare string and a map without either field.
    home.writePreferences(".GlobalPreferences", {{"NSUserDictionaryReplacementItems",
                                                  QVariantList{"text", QVariantMap{}}}});
    EXPECT_EQ(readTextReplacements(Env{home.path(), false}), Scan{});
}

TEST(ImportTextReplacements, TheDesktopListOnTheRealHome)
{
    platform::sim::SimForeignApplications desktop;
    // Declared after the desktop it refers to, so it is destroyed first.
    const platform::ScopedForeignApplications scoped(desktop);
    desktop.setTextReplacements({{"sig", "Best regards"}, {"addr", "1 Main St"}});
    // The home path does not exist, so these entries can come only from the simulated desktop.
    // "addr" is expected first although "sig" was given first.
    EXPECT_EQ(readTextReplacements(Env{"/nonexistent", true}),
              scanOf({{"1 Main St", "addr"}, {"Best regards", "sig"}}));
}

TEST(ImportCountLines, WithoutTheWindowLabels)
{
    for (const char* noise : {"---", "• •", "", "   "})
        EXPECT_TRUE(isCountLine(QString::fromUtf8(noise), false)) << noise;
    // Without the labels, even "Dictionary" and "12 words" are kept as possible terms. "Ⅻ" is a
    // letter number, neither a letter nor a decimal digit, so a test for just those two would lose
    // it.
    for (const char* kept : {"Kubernetes", "42", "B2B", "Dictionary", "12 words", "Ⅻ"})
        EXPECT_FALSE(isCountLine(QString::fromUtf8(kept), false)) << kept;
}

TEST(ImportCountLines, WithTheWindowLabels)
{
    // Labels match despite padding, and counts match in singular, plural and with a capital.
    for (const char* noise : {"Dictionary", "  Add Word  ", "Search", "Auto-learned", "12 words",
                              "1 term", "250 Entries", "3 results", "---"})
        EXPECT_TRUE(isCountLine(QString::fromUtf8(noise), true)) << noise;
    // A count has to fill the whole line as number, then noun; a digit separator also keeps the
    // line.
    for (const char* kept : {"12 words found", "words 12", "1,234 words", "Kubernetes"})
        EXPECT_FALSE(isCountLine(QString::fromUtf8(kept), true)) << kept;
    // Adding or removing a label means changing this number too.
    EXPECT_EQ(chromeWords().size(), 41);
}
