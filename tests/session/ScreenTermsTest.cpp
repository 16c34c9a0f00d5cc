/*
 * Checks how words are picked out of screen text: splitting into tokens, joining and filtering
 * them into terms, ranking within limits, and choosing backstop words. Most tables pair a short
 * text with the words that must or must not come out. The last test runs the whole step on a Read,
 * which carries the source and the column text in and the terms and backstop words out.
 */
#include "session/ScreenTerms.h"
#include "accessibility/ScreenContextText.h"

#include <gtest/gtest.h>

using namespace quillon;
using namespace quillon::ScreenContext;

namespace {

// One text with the terms expected from it. Both lists are compared as whole terms with exact
// case, so a word in lacks may still occur inside a longer term: 一下 is refused alone while 问一下 is
// kept.
struct TermCase
{
    const char* label;
    QStringList texts;
    QStringList includes;
    QStringList lacks;
};

// No term holds any of the pieces (ignoring case).
void expectNoTermHolds(const QStringList& found, const QStringList& pieces)
{
    for (const QString& term : found) {
        // Looks inside each term, unlike the lacks list above, so a piece that survives within a
        // longer term also fails.
        for (const QString& piece : pieces)
            EXPECT_FALSE(term.contains(piece, Qt::CaseInsensitive))
                << term.toStdString() << " holds " << piece.toStdString();
    }
}

} // namespace

TEST(ScreenTerms, IncludesAndLacks)
{
    // A join puts a single character together with a neighbouring word: the tokens 问 and 一下 give
    // 问一下. Function characters such as 在 take no part, so 在临时 must not appear though 临时 does. The
    // 31-letter run is one over the length that the budget test below still accepts.
    const std::vector<TermCase> cases = {
        {"a single character joins a two-character word",
         {"想让我发邮件问一下也可以"},
         {"问一下", "邮件"},
         {}},
        {"function words and numbers stay out",
         {"0.6 版本先发给内测用户试一下，没问题再全量。"},
         {"内测", "全量"},
         {"一下", "0.6", "的"}},
        {"a function character does not lead a join",
         {"问题是否解决了", "现在在临时数据库里"},
         {"临时"},
         {"了是否", "在临时"}},
        {"single characters with a function character stay apart",
         {"试着划选这句话里的几个字就行"},
         {"划选"},
         {"里的", "个字", "试着"}},
        {"names beside Chinese",
         {"上线后需要你在 Vercel 里加 Groq 密钥"},
         {"密钥", "Vercel", "Groq"},
         {}},
        {"camel-case product names stay",
         {"GitHub iPhone OpenAI macOS YouTube McDonald ScreenContext"},
         {"GitHub", "iPhone", "OpenAI", "macOS", "YouTube", "McDonald", "ScreenContext"},
         {}},
        {"too long",
         {"中华人民共和国国务院 " + QString(31, u'x') + " ab"},
         {"ab"},
         {"中华人民共和国国务院", QString(31, u'x')}},
        {"stop words, numbers and years",
         {"的 the 123 2026 Quillon"},
         {"Quillon"},
         {"的", "the", "123", "2026"}},
    };
    for (const TermCase& c : cases) {
        SCOPED_TRACE(c.label);
        const QStringList found = terms(c.texts, kTermLimit);
        for (const QString& word : c.includes)
            EXPECT_TRUE(found.contains(word))
                << word.toStdString() << " in " << found.join(u'|').toStdString();
        for (const QString& word : c.lacks)
            EXPECT_FALSE(found.contains(word)) << word.toStdString();
    }
}

TEST(ScreenTerms, WordTokens)
{
    // Tokens are the stage before joining and filtering: single characters and function words are
    // still present, while the digits of 482913 give no token.
    const std::vector<std::pair<QString, QStringList>> cases = {
        {"试着划选这句话", {"试", "着", "划", "选", "这", "句", "话"}},
        {"短信验证码 482913", {"短信", "验证码"}},
        {"恢复码", {"恢复", "码"}},
        {"问题是否解决了", {"问题", "是否", "解决", "了"}},
        {"现在在临时数据库里", {"现在", "在", "临时", "数据库", "里"}},
        {"我们接着看", {"我们", "接", "着", "看"}},
        {"想让我发邮件问一下", {"想", "让", "我", "发", "邮件", "问", "一下"}},
    };
    for (const auto& [text, expected] : cases) {
        SCOPED_TRACE(text.toStdString());
        QStringList found;
        for (const WordToken& token : wordTokens(text)) {
            // The range must point at the token's own place in the text, so that a caller can cut
            // or mark it there.
            EXPECT_EQ(text::substring(text, token.range), token.text);
            found << token.text;
        }
        EXPECT_EQ(found, expected) << found.join(u'|').toStdString();
    }
}

TEST(ScreenTerms, RankingAndCase)
{
    // Spellings that differ only in case count as one term, shown in the commonest spelling, or
    // here below, where each occurs once, in the first.
    EXPECT_EQ(terms({"Postgres postgres POSTGRES Postgres"}, kTermLimit), QStringList{"Postgres"});
    EXPECT_EQ(terms({"Supabase supabase SUPABASE Postgres"}, kTermLimit),
              (QStringList{"Supabase", "Postgres"}));
    const QStringList japanese =
        terms({"明日の会議資料を確認してください", "会議は午後です"}, kTermLimit);
    // Stops the test here, since front() on an empty list is undefined.
    ASSERT_FALSE(japanese.isEmpty());
    // 会議 occurs in both texts and must lead; 資料 occurs in one and only has to be present.
    EXPECT_EQ(japanese.front(), "会議");
    EXPECT_TRUE(japanese.contains("資料"));
}

TEST(ScreenTerms, CountAndCharacterBudgets)
{
    QStringList words;
    // The two letters vary as n % 26 and n / 26, so all 300 words differ even when case is
    // ignored. A hundred of them are only 700 letters, so the count limit is what stops the list.
    for (int n = 0; n < 300; ++n)
        words << QStringLiteral("Word%1%2x")
                     .arg(QChar(u'A' + n % 26))
                     .arg(QChar(u'a' + (n / 26) % 26));
    EXPECT_EQ(terms({words.join(u' ')}, kTermLimit).size(), 100);

    // 30-letter words: 66 of them fit 2000 characters, the 67th does not.
    QStringList longWords;
    // 28 letters and a two-letter suffix make 30. 66 words take 1980 characters and a 67th would
    // need 2010. With 80 words the count limit of 100 cannot interfere.
    for (int n = 0; n < 80; ++n)
        longWords << QString(28, u'q') + QChar(u'a' + n / 26) + QChar(u'a' + n % 26);
    const QStringList found = terms({longWords.join(u' ')}, kTermLimit);
    EXPECT_EQ(found.size(), 66);
    EXPECT_EQ(found.front(), longWords.front());
}

TEST(ScreenTerms, IdentifiersAndSecretsLeaveNoPiece)
{
    // Puts ordinary Chinese words directly beside a key, a code, an order number, a phone number,
    // a link, a mail address, a path and a password, so that dropping a run must not take its
    // neighbours along.
    const QString line =
        "token sk-proj-a1b2c3d4e5f6g 验证码 482913 订单 PROJ-12345 电话 13812345678 "
        "https://acme.example.com/orders?id=77 bob@acme.example.com "
        "~/Documents/plan.md 密码 hunter2X9q 2026 年";
    const QStringList found = terms({line}, kTermLimit);
    // The ordinary words around the runs remain.
    EXPECT_TRUE(found.contains("验证码"));
    EXPECT_TRUE(found.contains("订单"));
    EXPECT_TRUE(found.contains("电话"));
    expectNoTermHolds(found, {"a1b2c3d4e5f6g", "482913", "12345", "13812345678", "acme", "bob",
                              "Documents", "hunter2X9q", "2026", "orders"});

    // These runs are mostly letters without digits, so they must be recognised by their case
    // pattern, hyphens, prefix or closing equals sign.
    const QString letters = "恢复码 abcd-efgh-ijkl-mnop 密钥 sk-proj-AbCdEfGhIjKlMnOpQrSt 密码 "
                            "aBcDeFgHiJ 令牌 dGhpcyBpcyBhIHRlc3Q= 还有 gh_QwErTyUiOpAsDfGhJkLz";
    const QStringList secrets = terms({letters}, kTermLimit);
    EXPECT_TRUE(secrets.contains("恢复"));
    EXPECT_TRUE(secrets.contains("密钥"));
    expectNoTermHolds(secrets,
                      {"abcd", "efgh", "ijkl", "mnop", "AbCdEfGhIjKlMnOpQrSt", "aBcDeFgHiJ",
                       "dGhpcyBpcyBhIHRlc3Q", "proj", "QwErTyUiOpAsDfGhJkLz"});
}

TEST(ScreenTerms, IdentifierShapes)
{
    // Pairs sit on either side of a limit: 20 lowercase letters pass as a word, but one capital at
    // their end makes an identifier. A closing equals sign counts at 12 characters in all, not at
    // 11.
    const std::vector<std::pair<QString, bool>> cases = {
        {"GitHub", false},
        {"McDonald", false},
        {"ScreenContext", false},
        {"HTMLParser", false},
        {"aBcDeFgHiJ", true},
        {"abcd-efgh-ijkl", true},
        {"abcdefghijklmnopqrst", false},
        {"abcdefghijklmnopqrsT", true},
        {"abcdefghijk=", true},
        {"abcdefghij=", false},
    };
    for (const auto& [text, expected] : cases) {
        SCOPED_TRACE(text.toStdString());
        EXPECT_EQ(looksLikeIdentifier(text), expected);
    }
}

TEST(ScreenTerms, StopWordsAreTheListedSet)
{
    // Pins the size of the set, so adding or removing a stop word means changing this number too.
    EXPECT_EQ(stopWords().size(), 325);
    EXPECT_TRUE(stopWords().contains("it's"));
    EXPECT_TRUE(stopWords().contains("られる"));
}

TEST(ScreenTerms, BackstopWords)
{
    // The same 資料 gives nothing in a Japanese sentence but gives the simplified 资料 in the Chinese
    // one below.
    EXPECT_TRUE(backstopWords({"明日の会議資料を確認してください"}).isEmpty());
    EXPECT_TRUE(backstopWords({"請把資料發給我"}).contains("资料"));
    // Both spellings fold into one simplified word, listed once.
    EXPECT_EQ(backstopWords({"資料 资料 資料"}), QStringList{"资料"});
    EXPECT_TRUE(backstopWords({"效果显著"}).contains("显著"));
    EXPECT_EQ(backstopWords({"加 Groq 密钥"}), QStringList{"密钥"});
    // Common words and words with a character of several readings take no part.
    const QStringList words = backstopWords({"那个 重新 密钥"});
    EXPECT_EQ(words, QStringList{"密钥"});

    // Builds 400 different two-character words, to press against the limit.
    QStringList many;
    for (char32_t a = 0x6C00; a < 0x6C00 + 40; ++a) {
        for (char32_t b = 0x7A00; b < 0x7A00 + 10; ++b)
            many << QString::fromUcs4(&a, 1) + QString::fromUcs4(&b, 1);
    }
    // An upper bound only, since not every made-up pair has to qualify as a word.
    EXPECT_LE(backstopWords({many.join(u' ')}).size(), kBackstopWordLimit);
}

TEST(ScreenTerms, ExtractTerms)
{
    Read punctuation;
    punctuation.source = "ax";
    punctuation.title = "—— · ——";
    punctuation.readMs = 42;
    // Text without a single term turns the read into an empty one: the source becomes none and the
    // title is dropped, but the time spent reading is kept.
    const Read empty = extractTerms(punctuation);
    EXPECT_EQ(empty.source, "none");
    EXPECT_EQ(empty.reason, "nothing");
    EXPECT_EQ(empty.readMs, 42);
    EXPECT_FALSE(empty.title.has_value());

    Read chat;
    chat.source = "ax";
    chat.column = {"上线后需要你在 Vercel 里加 Groq 密钥"};
    const Read filled = extractTerms(chat);
    EXPECT_EQ(filled.source, "ax");
    EXPECT_TRUE(filled.terms.contains("Vercel"));
    EXPECT_TRUE(filled.backstopWords.contains("密钥"));
    // The column text passes through unchanged beside the terms drawn from it.
    EXPECT_EQ(filled.column, chat.column);
}
