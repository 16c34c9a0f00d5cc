/*
 * Checks the text rules for a session: which characters count as CJK, how words and typing time
 * are counted, how paragraphs are joined, and what remains as speech once action lines and the
 * guide paragraph are removed. The functions are called directly on literal text, with no files or
 * fixture.
 */
#include "services/SessionText.h"

#include <gtest/gtest.h>

using namespace quillon;

TEST(IsCJK, CoversTheSixRangesAndNothingAround)
{
    struct Case
    {
        char32_t scalar;
        bool cjk;
    };
    // Rows sit on both sides of the range edges, such as 0x30FF inside and 0x3100 outside. The
    // last one lies above 0xFFFF and needs a char32_t.
    const Case cases[] = {
        {0x2FFF, false},  {0x3000, true},  {0x3002, true},  {0x3042, true},  {0x30FF, true},
        {0x3100, false},  {0x33FF, false}, {0x3400, true},  {0x4DBF, true},  {0x4DC0, false},
        {0x4E00, true},   {0x9FFF, true},  {0xA000, false}, {0xF900, true},  {0xFAFF, true},
        {0xFB00, false},  {0xFF01, true},  {0xFFEF, true},  {0xFFF0, false}, {U'a', false},
        {0x20000, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(isCJK(c.scalar), c.cjk) << std::hex << unsigned(c.scalar);
}

TEST(WordCount, CountsCjkLettersOneByOneAndRunsOfOtherLettersAsWords)
{
    struct Case
    {
        const char16_t* text;
        std::int64_t words;
        double seconds;
    };
    // A CJK letter costs 1 second and any other word 1.5, so "你好 world" is 3 words and 2 × 1 + 1.5
    // = 3.5 seconds.
    const Case cases[] = {
        {u"", 0, 0},
        {u"Hello world", 2, 3.0},
        {u"你好 world", 3, 3.5},
        {u"。", 0, 0},               // CJK punctuation is no word
        {u"don't 2024", 2, 3.0},     // a contraction, then a year
        {u"it\u2019s fine", 2, 3.0}, // a typographic apostrophe joins too
        {u"'quoted'", 1, 1.5},
        {u"这个按钮太小 make it bigger", 9, 10.5},
        {u"没有录到说话。", 6, 6.0},
        {u"co-op e-mail", 4, 6.0}, // a hyphen breaks a word
        {u"カタカナ", 4, 4.0},
        {u"ＡＢＣ", 3, 3.0},     // fullwidth letters are CJK letters
        {u"café naïve", 2, 3.0}, // combining marks stay inside their word
        {u"cafe\u0301", 1, 1.5},
        {u"abc你def", 3, 4.0},      // a CJK letter ends the run before it
        {u"\U0001F600 ok", 1, 1.5}, // an emoji is no word
        {u"x2", 1, 1.5},
        {u"カタカナ abc-def", 6, 7.0},
    };
    for (const Case& c : cases) {
        const WordCount count = wordCount(QString::fromUtf16(c.text));
        EXPECT_EQ(count.words, c.words) << QString::fromUtf16(c.text).toStdString();
        EXPECT_DOUBLE_EQ(count.typingSeconds, c.seconds)
            << QString::fromUtf16(c.text).toStdString();
    }
}

TEST(JoinParagraphs, JoinsWithOneSpaceExceptBetweenTwoCjkScalars)
{
    struct Case
    {
        QStringList pieces;
        QString joined;
    };
    // Pieces are trimmed first and empty ones skipped, so "  a ", "", "b" gives one space and not
    // two.
    const Case cases[] = {
        {{}, ""},
        {{"  a ", "", "b"}, "a b"},
        {{"\ta\t", "\u3000b"}, "a b"}, // ideographic space is a space separator
        {{"你好", "世界"}, "你好世界"},
        {{"你好", "world"}, "你好 world"},
        {{"hello", "世界"}, "hello 世界"},
        {{"你好。", "世界"}, "你好。世界"},  // CJK punctuation counts as CJK
        {{"line\n", "next"}, "line\n next"}, // line breaks are not trimmed
        {{"   ", "\t"}, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(joinParagraphs(c.pieces), c.joined) << c.pieces.join('|').toStdString();
}

TEST(SessionSpeech, DropsActionLinesAndCountsThem)
{
    // The paragraph made up of two actions disappears whole, leaving a single blank line between
    // the others.
    const SessionSpeech speech =
        sessionSpeech(u"Hello\n\n> Point (00:01, Safari)\n- Click (00:02)\n\nWorld\n");
    EXPECT_EQ(speech.text, "Hello\n\nWorld");
    EXPECT_EQ(speech.actions, 2);
}

TEST(SessionSpeech, DropsTheGuideParagraphWithoutCountingItsLines)
{
    // The point shares its paragraph with the guide line, so it goes uncounted; the one action is
    // the final "- Click".
    const SessionSpeech local =
        sessionSpeech(u"Hi\n\n> Point\nGuide: /home/u/.quillon/GUIDE.md\n\n  \n\nthere\n- Click");
    EXPECT_EQ(local.text, "Hi\n\nthere");
    EXPECT_EQ(local.actions, 1);
    const SessionSpeech web = sessionSpeech(u"For agents: https://quillon.app/agent.md\n\nText");
    EXPECT_EQ(web.text, "Text");
    EXPECT_EQ(web.actions, 0);
}

TEST(SessionSpeech, KeepsTheLinesOfAParagraphAsWritten)
{
    // Without a space after it, ">" starts no action. Only the paragraph's outer white space is
    // trimmed; the spaces after "first line" stay.
    const SessionSpeech speech = sessionSpeech(u"\n  first line  \n>not an action\n  last \n\n");
    EXPECT_EQ(speech.text, "first line  \n>not an action\n  last");
    EXPECT_EQ(speech.actions, 0);
    EXPECT_EQ(sessionSpeech(u"> only\n- actions").text, "");
}
