/*
 * Runs the small decision functions around pasting on fixed inputs. Host names are matched against
 * lists, two lists compete for one host, and a JSON answer becomes a pair of lists whose age then
 * decides whether it must be fetched again. Two more tests cover the category of an application
 * and the lookup of a target by name. The tests share no state, and the current time is passed in
 * as an argument, so they can run in any order.
 */
#include "paste/PasteDomains.h"

#include "paste/BlindPaste.h"
#include "paste/ClipText.h"
#include "paste/FocusDecision.h"

#include <gtest/gtest.h>

using namespace quillon;
using namespace std::chrono_literals;

namespace {

TEST(PasteDomains, MatchesCountTheLongestEntryTheKeyLiesUnder)
{
    const QStringList list = {"example.com", "docs.example.com", "WWW.Other.org", ""};
    struct Case
    {
        QString key;
        int expected;
    };
    for (const Case& c : std::vector<Case>{{"example.com", 11},
                                           {"a.example.com", 11},
                                           {"x.docs.example.com", 16},
                                           {"other.org", 9},
                                           {"example.com.evil.net", -1},
                                           {"notexample.com", -1}}) {
        SCOPED_TRACE(c.key.toStdString());
        EXPECT_EQ(PasteDomains::matches(list, c.key), c.expected);
    }
}

TEST(PasteDomains, PreferenceGoesToTheMoreSpecificList)
{
    const QStringList images = {"example.com"};
    const QStringList text = {"docs.example.com"};
    // True stands for images and false for text. "a.docs.example.com" scores 11 against 16, so
    // text wins. Two misses or a tie, as with the same list on both sides, give no preference.
    EXPECT_EQ(PasteDomains::preference("www.Example.com", images, text), true);
    EXPECT_EQ(PasteDomains::preference("a.docs.example.com", images, text), false);
    EXPECT_EQ(PasteDomains::preference("unknown.net", images, text), std::nullopt);
    EXPECT_EQ(PasteDomains::preference("example.com", images, images), std::nullopt);
}

TEST(PasteDomains, OnlyAVersionOneAnswerWithTwoStringListsParses)
{
    // Entries come back trimmed and in lower case, blank ones are dropped, and an unknown key does
    // no harm.
    const auto parsed =
        PasteDomains::parseList(JsonObject{{"version", 1},
                                           {"images", JsonArray{" A.com ", "", "b.org"}},
                                           {"text", JsonArray{"c.net"}},
                                           {"extra", true}});
    ASSERT_TRUE(parsed);
    EXPECT_EQ(parsed->images, (QStringList{"a.com", "b.org"}));
    EXPECT_EQ(parsed->text, QStringList{"c.net"});
    // One wrong part rejects the whole answer: another version, an element that is no string, or
    // an absent list.
    EXPECT_FALSE(PasteDomains::parseList(
        JsonObject{{"version", 2}, {"images", JsonArray{}}, {"text", JsonArray{}}}));
    EXPECT_FALSE(PasteDomains::parseList(
        JsonObject{{"version", 1}, {"images", JsonArray{1}}, {"text", JsonArray{}}}));
    EXPECT_FALSE(PasteDomains::parseList(JsonObject{{"version", 1}, {"images", JsonArray{}}}));
}

TEST(PasteDomains, StalenessOfTheCachedLists)
{
    const WallTime now = std::chrono::system_clock::now();
    EXPECT_TRUE(PasteDomains::isStale(std::nullopt, now));
    EXPECT_FALSE(PasteDomains::isStale(now - 2h, now));
    EXPECT_TRUE(PasteDomains::isStale(now - 25h, now));
    // A date ahead of the clock counts as stale, so setting the clock back cannot keep old lists
    // alive.
    EXPECT_TRUE(PasteDomains::isStale(now + 10min, now));
}

TEST(FocusDecisionCategory, ListsFirstThenTheDeclaredCategory)
{
    struct Case
    {
        std::optional<QString> bundleId;
        std::optional<QString> declared;
        std::optional<QString> expected;
    };
    // The first four rows declare no category, so their answer can only come from the bundle ID.
    // The next three fall through to the declared one, and productivity maps to nothing.
    const std::vector<Case> cases = {
        {"com.apple.finder", std::nullopt, "files"},
        {"com.seriflabs.affinitydesigner2", std::nullopt, "canvas"},
        {"com.microsoft.rdc.macos", std::nullopt, "remote"},
        {"com.apple.notificationcenterui", std::nullopt, "system"},
        {"org.example.paint", "public.app-category.photography", "category"},
        {"org.example.game", "public.app-category.action-games", "games"},
        {"org.example.notes", "public.app-category.productivity", std::nullopt},
        {std::nullopt, std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bundleId.value_or("none").toStdString());
        EXPECT_EQ(FocusDecision::appCategory(c.bundleId, c.declared), c.expected);
    }
    EXPECT_FALSE(bundleIDMatches(QString(), BlindPaste::files()));
    // Case is ignored, and a longer ID matches only when a dot follows the entry: ".helper"
    // passes, "finderx" does not.
    EXPECT_TRUE(bundleIDMatches("COM.Apple.Finder.helper", BlindPaste::files()));
    EXPECT_FALSE(bundleIDMatches("com.apple.finderx", BlindPaste::files()));
}

TEST(ChatGPTTarget, TheFirstTargetNamedExactlyChatGPT)
{
    const std::vector<PasteTarget> targets = {
        {.name = "chatgpt"}, {.name = "ChatGPT", .text = "a"}, {.name = "ChatGPT", .text = "b"}};
    EXPECT_EQ(Clipboard::chatGPTTarget(targets)->text, "a");
    EXPECT_EQ(Clipboard::chatGPTTarget({}), std::nullopt);
}

} // namespace
