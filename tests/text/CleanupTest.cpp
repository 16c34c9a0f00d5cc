/*
 * Checks, on literal text and with no shared state, how Cleanup splits text into words, drops
 * fillers, counts the changes between a raw and a cleaned text, and spots a phrase that the next
 * one repeats.
 */
#include "text/Cleanup.h"

#include <gtest/gtest.h>

using namespace quillon;

TEST(Cleanup, Tokenising)
{
    struct Case
    {
        QString text;
        QStringList tokens;
    } cases[] = {
        {"Don't stop, 你好！ＡＢ 3.14 e-mail",
         {"don't", "stop", "你", "好", "ａ", "ｂ", "3", "14", "e", "mail"}},
        {"'quoted'", {"quoted'"}},
        {"저기 뭐 해", {"저기", "뭐", "해"}},
        {"It’s FINE", {"it’s", "fine"}},
        {"", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Cleanup::words(c.text), c.tokens) << c.text.toStdString();
}

TEST(Cleanup, ContentWordsDropFillersLongestFirst)
{
    EXPECT_EQ(Cleanup::contentWords("저기 뭐 해"), QStringList{"해"});
    EXPECT_EQ(Cleanup::contentWords("就是说我们走吧"), QStringList({"我", "们", "走", "吧"}));
    EXPECT_EQ(Cleanup::contentWords("So, you know, I mean it"), QStringList{"it"});
}

TEST(Cleanup, CountingAClean)
{
    struct Case
    {
        QString raw;
        QString cleaned;
        std::optional<Cleanup::Count> count;
    } cases[] = {
        {"um I think so", "I think so", Cleanup::Count{1, 0}},
        {"I want to go", "I'd like to go", Cleanup::Count{0, 1}},
        {"you know it works", "it works", Cleanup::Count{1, 0}},
        {"um I want to go", "I'd like to go", Cleanup::Count{1, 1}},
        {"", "", std::nullopt},
        {"same words", "Same words!", Cleanup::Count{0, 0}},
        {"uh the plan is uh fine", "the plan is fine", Cleanup::Count{2, 0}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Cleanup::count(c.raw, c.cleaned), c.count) << c.raw.toStdString();
}

TEST(Cleanup, SizeGuardRefusesLopsidedPairs)
{
    // Size and gap are both limited: 4000 words against 4000 are refused although equally long,
    // 300 against 100 for a gap of 200; a gap of 140 passes.
    const QString ten = QString("word ").repeated(10);
    EXPECT_FALSE(Cleanup::count(ten, QString("other ").repeated(250))); // 260 in all, 240 apart
    EXPECT_TRUE(Cleanup::count(ten, QString("other ").repeated(150)));  // 160 in all, 140 apart
    EXPECT_FALSE(Cleanup::count(QString("a ").repeated(4000), QString("b ").repeated(4000)));
    EXPECT_FALSE(Cleanup::count(QString("a ").repeated(300), QString("a ").repeated(100)));
}

TEST(Cleanup, RepeatedByNext)
{
    EXPECT_TRUE(Cleanup::repeatedByNext("I think that", "I think that we should go."));
    // The full stop closes the phrase, so the same words no longer count as repeated.
    EXPECT_FALSE(Cleanup::repeatedByNext("I think that.", "I think that we should go."));
    EXPECT_FALSE(Cleanup::repeatedByNext("um", "anything at all"));
    EXPECT_FALSE(Cleanup::repeatedByNext("we should go", "we could go"));
}
