#include "services/Unscramble.h"

#include <gtest/gtest.h>

#include <string>

using namespace quillon;

namespace {

QByteArray patternBytes(qsizetype length)
{
    QByteArray bytes(length, Qt::Uninitialized);
    for (qsizetype i = 0; i < length; ++i)
        bytes[i] = char((i * 37 + 11) & 0xff);
    return bytes;
}

class UnscrambleLength : public ::testing::TestWithParam<int>
{
};

TEST_P(UnscrambleLength, IsItsOwnInverseAndChangesTheBytes)
{
    const QByteArray plain = patternBytes(GetParam());
    const QByteArray scrambled = unscrambleBytes(plain);
    EXPECT_EQ(scrambled.size(), plain.size());
    EXPECT_EQ(unscrambleBytes(scrambled), plain);
    if (!plain.isEmpty()) {
        EXPECT_NE(scrambled, plain);
    }
}

TEST_P(UnscrambleLength, UndoesTheBuildStepForText)
{
    // ASCII text of exactly the given byte length, through the stored (base64) form.
    const QString text = QString::fromLatin1(QByteArray(GetParam(), 'q'));
    EXPECT_EQ(unscrambleString(scrambleString(text).toStdString()), text);
}

INSTANTIATE_TEST_SUITE_P(Lengths, UnscrambleLength, ::testing::Values(0, 1, 16, 17, 255, 256, 300));

TEST(Unscramble, ThePositionByteWrapsAndTheTableRepeatsEvery16Bytes)
{
    const QByteArray zeros(300, '\0');
    const QByteArray out = unscrambleBytes(zeros);
    // position 16 uses table entry 0 again, differing from position 0 only by the position byte
    EXPECT_EQ(quint8(out[16]), quint8(out[0]) ^ 16);
    // after 255 the position byte is 0 again: byte 256 equals byte 0
    EXPECT_EQ(out[256], out[0]);
    EXPECT_EQ(out[272], out[16]);
}

TEST(Unscramble, AnEntryThatIsNotStrictBase64GivesAnEmptyTextInItsPlace)
{
    const std::string good = scrambleString(QStringLiteral("com.example.app")).toStdString();
    const std::string withBreak = good.substr(0, 4) + "\n" + good.substr(4);
    const std::string withBlank = " " + good;
    const std::string unpadded = scrambleString(QStringLiteral("ab")).toStdString().substr(0, 3);
    const std::string_view stored[] = {good, withBreak, "ab*d", withBlank, unpadded, "A===", good};
    const QStringList texts = unscrambleStrings(stored);
    ASSERT_EQ(texts.size(), 7);
    EXPECT_EQ(texts[0], QStringLiteral("com.example.app"));
    for (int i = 1; i <= 5; ++i)
        EXPECT_EQ(texts[i], QString()) << i;
    EXPECT_EQ(texts[6], QStringLiteral("com.example.app"));
}

TEST(Unscramble, TheSetCollapsesEqualTextsAndKeepsTheEmptyOneForAFailure)
{
    const std::string a = scrambleString(QStringLiteral("same")).toStdString();
    const std::string_view stored[] = {a, a, "!!!!"};
    EXPECT_EQ(unscrambleStrings(stored).size(), 3);
    EXPECT_EQ(unscrambleStringSet(stored), (QSet<QString>{QStringLiteral("same"), QString()}));
}

TEST(Unscramble, InvalidUtf8GivesReplacementCharacters)
{
    const QByteArray bytes("\xff"
                           "A"
                           "\xc3",
                           3); // a stray byte, then a cut two-byte sequence
    const std::string stored = unscrambleBytes(bytes).toBase64().toStdString();
    EXPECT_EQ(unscrambleString(stored), QStringLiteral(u"\uFFFDA\uFFFD"));
}

TEST(Unscramble, MultiByteTextSurvivesTheRoundTrip)
{
    const QString text = QStringLiteral(u"微信 · WeChat 🚀");
    EXPECT_EQ(unscrambleString(scrambleString(text).toStdString()), text);
}

} // namespace
