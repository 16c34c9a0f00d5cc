/*
 * Pins down how Chinese text is brought to one script and how the list of spoken languages is
 * offered. toSimplified is checked directly, mainly for the character 著, and then with a scripted
 * name tagger in place. applyChineseScript adds the stored setting and the interface language to
 * the decision, so its test swaps in settings held in memory.
 */
#include "speech/ChineseScript.h"
#include "speech/SpokenLanguages.h"

#include "platform/LanguageTools.h"
#include "platform/MemoryDefaults.h"
#include "platform/sim/SimNameTagger.h"

#include <gtest/gtest.h>

using namespace quillon;

TEST(ChineseScript, SimplifiesWithTheZhuRule)
{
    // 著 becomes 着 as a particle but stays in words such as 名著 and 显著; 莫名著急 holds 名著 across a word
    // border and is converted all the same. 他们看著名人, already simplified, comes back unchanged,
    // while its traditional twin with 們 turns into 看着.
    const std::pair<QString, QString> cases[] = {
        {"請看這裡", "请看这里"},
        {"他看著我", "他看着我"},
        {"這是一本名著", "这是一本名著"},
        {"顯著的變化", "显著的变化"},
        {"他們配合著音樂", "他们配合着音乐"},
        {"莫名著急", "莫名着急"},
        {"重新著色", "重新着色"},
        {"他的新著", "他的新著"},
        {"他們看著名人", "他们看着名人"},
        {"他们看著名人", "他们看著名人"},
        {"《吶喊》著", "《呐喊》著"},
        {"著", "著"},
    };
    for (const auto& [input, expected] : cases)
        EXPECT_EQ(toSimplified(input), expected) << input.toStdString();
}

TEST(ChineseScript, APersonalNameBeforeATrailingZhuKeepsIt)
{
    auto tagger = std::make_shared<platform::sim::SimNameTagger>();
    tagger->addName("鲁迅");
    platform::LanguageTools tools{.names = tagger};
    platform::ScopedLanguageTools scoped(tools);
    EXPECT_EQ(toSimplified("吶喊 魯迅著"), "呐喊 鲁迅著");
}

TEST(ChineseScript, SettingAndInterfaceLanguageDecide)
{
    auto store = std::make_shared<platform::MemoryDefaults>();
    platform::ScopedSettings scoped(store);
    // With nothing stored the interface language decides; the stored "traditional" below overrules
    // "en".
    EXPECT_EQ(applyChineseScript("請看這裡", "en"), "请看这里");
    EXPECT_EQ(applyChineseScript("請看這裡", "zh-Hant"), "請看這裡");
    EXPECT_EQ(applyChineseScript("ひらがな 한국어 Latin", "en"), "ひらがな 한국어 Latin");
    store->setString("chineseScript", "traditional");
    EXPECT_EQ(applyChineseScript("請看這裡", "en"), "請看這裡");
}

TEST(SpokenLanguages, HundredOptionsWithLocalNames)
{
    const auto options = spokenLanguageOptions("en");
    ASSERT_EQ(options.size(), 100u);
    auto find = [&](const QString& code) {
        for (const auto& option : options) {
            if (option.code == code)
                return option.displayName;
        }
        return QString();
    };
    EXPECT_EQ(find("de"), "German (Deutsch)");
    EXPECT_EQ(find("en"), "English");
    EXPECT_TRUE(find("jw").startsWith("Javanese"));
    auto position = [&](const QString& code) {
        // A code that is not in the list gives the list's size.
        return std::find_if(options.begin(), options.end(),
                            [&](const auto& option) { return option.code == code; }) -
               options.begin();
    };
    EXPECT_EQ(options.front().code, "af"); // sorted by name, not by code
    // By code de would come before en; by name English comes before German.
    EXPECT_LT(position("en"), position("de"));
    EXPECT_LT(position("de"), position("ja"));
}
