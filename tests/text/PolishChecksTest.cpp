/*
 * Checks the tests that a polished sentence must pass before it replaces the raw one.
 * checkOutput() takes the polished text first and the raw text second, and returns true to accept;
 * it covers emptied sentences, length and stray tags. scriptChanged() and lostMostWords() take the
 * same order but return true for a bad result.
 */
#include "text/PolishChecks.h"

#include "platform/MemoryDefaults.h"

#include <gtest/gtest.h>

using namespace quillon;
using namespace quillon::TranscriptPolisher;

TEST(PolishChecks, EmptiedSentences)
{
    EXPECT_TRUE(checkOutput("", "The report is due Friday, all of it.", false, std::nullopt));
    EXPECT_TRUE(checkOutput("", "Um, okay.", true, std::nullopt));
    // With the third argument true, only a very short sentence may be emptied: three words pass,
    // the six below do not.
    EXPECT_TRUE(checkOutput("", "we go now", true, std::nullopt));
    EXPECT_FALSE(checkOutput("", "Hope you had a great weekend.", true, std::nullopt));
    // Emptying is accepted here because the sentence breaks off at a comma and the following text
    // starts over with the same words. The finished sentence below is refused despite a similar
    // repeat.
    EXPECT_TRUE(checkOutput("", "I think we should,", true,
                            QString("I think we should go with option B.")));
    EXPECT_FALSE(checkOutput("", "Hope you had a great weekend.", true,
                             QString("Hope you had a great weekend and a rest.")));
}

TEST(PolishChecks, LengthEdges)
{
    const QString raw20 = QString("a").repeated(20);
    // Twice the raw length is the limit here: 40 characters for 20 pass, 41 do not.
    EXPECT_TRUE(checkOutput(QString("a").repeated(40), raw20, false, std::nullopt));
    EXPECT_FALSE(checkOutput(QString("a").repeated(41), raw20, false, std::nullopt));
    // The lower limit starts to apply at 12 raw characters; at 11, a single character still
    // passes.
    EXPECT_FALSE(checkOutput("aa", QString("a").repeated(12), false, std::nullopt));
    EXPECT_TRUE(checkOutput("a", QString("a").repeated(11), false, std::nullopt));
}

TEST(PolishChecks, WritingSystems)
{
    EXPECT_TRUE(scriptChanged("We ship it today then.", "我们今天就把它发出去吧"));
    const QString mixed = QString("abcdefghijklmnopqrst") + "中文字符";
    // Losing four Han characters beside twenty Latin letters counts as a change of script; losing
    // one does not.
    EXPECT_TRUE(scriptChanged("abcdefghijklmnopqrst", mixed));
    EXPECT_FALSE(scriptChanged("abcdefghijklmnopqrst", QString("abcdefghijklmnopqrst") + "中"));
    // An output without letters has no script to compare, so it is not reported.
    EXPECT_FALSE(scriptChanged("123, 456!", "我们今天就把它发出去吧"));
    // Kana and Hangul are counted under han, which makes three with 中.
    EXPECT_EQ(scriptWeights("aé中か한").value(WritingSystem::han), 3);
    EXPECT_EQ(scriptWeights("aé中か한").value(WritingSystem::latin), 2);
}

TEST(PolishChecks, LostWords)
{
    // Five raw words are too few to judge, so even a complete mismatch is not reported.
    EXPECT_FALSE(lostMostWords("nothing alike", "one two three four five"));
    const QString ten = "alpha bravo charlie delta echo foxtrot golf hotel india juliet";
    // Two of ten words kept is a loss, three of ten is not.
    EXPECT_TRUE(lostMostWords("alpha bravo other words here", ten));
    EXPECT_FALSE(lostMostWords("alpha bravo charlie other words", ten));
    // Repeats count separately: one "ping" covers only one of the six.
    EXPECT_TRUE(lostMostWords("ping", "ping ping ping ping ping ping"));
    EXPECT_EQ(comparableWords("I saw a 中文 cat"), QStringList({"saw", "中", "文", "cat"}));
}

TEST(PolishChecks, TagsAndSwitch)
{
    // Tags are matched whatever their case, in opening and closing form.
    EXPECT_FALSE(checkOutput("Fine <SCREEN> text", "Fine screen text", false, std::nullopt));
    EXPECT_FALSE(checkOutput("ok </Think> ok", "ok think ok", false, std::nullopt));
    auto store = std::make_shared<platform::MemoryDefaults>();
    platform::ScopedSettings scoped(store);
    EXPECT_TRUE(isEnabled());
    store->setBool("polishTranscript", false);
    EXPECT_FALSE(isEnabled());
    // The string replaces the stored false and does not count as one, so the polish is on again.
    store->setString("polishTranscript", "no");
    EXPECT_TRUE(isEnabled());
}

TEST(PolishChecks, ALoneScalarIsAWordFromTheKanaOn)
{
    // Single letters and digits below the kana block are noise; from it on they are words.
    const std::pair<char32_t, bool> cases[] = {
        {U'x', false},  {0x00E9, false}, {0x3007, false}, {0x3041, true},
        {0x30FC, true}, {0x4E00, true},  {0xAC00, true},  {0xFF41, true},
    };
    for (const auto& [scalar, kept] : cases) {
        SCOPED_TRACE(QString::number(scalar, 16).toStdString());
        // "word " gives each list an ordinary entry, so only the lone character's presence varies.
        // U+3007 falls just below the kana and is dropped, while the full-width letter U+FF41 is
        // kept.
        const QStringList words = comparableWords(u"word " + QString::fromUcs4(&scalar, 1));
        EXPECT_EQ(words.contains(QString::fromUcs4(&scalar, 1)), kept)
            << words.join(u'|').toStdString();
    }
}
