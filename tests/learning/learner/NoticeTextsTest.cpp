// The texts of the learn notices in English and Simplified Chinese: which replaced word is named,
// the spaces dropped between CJK characters, and the plain form the diagnostics compare.
#include "learning/learner/NoticeTexts.h"

#include "services/L.h"

#include <gtest/gtest.h>

using namespace quillon;
using namespace quillon::CorrectionRules;

namespace {

// Keeps one set of localisation hooks with a single preferred language. The tests hold it as a
// named local, so it lasts through the calls whose texts they compare.
struct InLanguage
{
    explicit InLanguage(const QString& code) { hooks.preferredLanguages = QStringList{code}; }
    LocalisationHooks hooks;
};

} // namespace

TEST(NoticeTexts, WhichReplacedWordIsNamed)
{
    const InLanguage english(QStringLiteral("en"));
    struct Case
    {
        const char* name;
        QStringList terms;
        // Replaced word by term; a term may have no entry.
        QMap<QString, QString> from;
        QString text;
    } cases[] = {
        {"one term, a short replaced word",
         {"GLM"},
         {{"GLM", " JRM "}},
         "Added to your words: GLM (heard as JRM)"},
        {"two terms", {"GLM", "Jira"}, {{"GLM", "JRM"}, {"Jira", "Gira"}}, "Learned “GLM, Jira”"},
        {"no replaced word", {"GLM"}, {}, "Learned “GLM”"},
        {"the replaced word is the term", {"GLM"}, {{"GLM", "GLM"}}, "Learned “GLM”"},
        {"the replaced word empty once trimmed", {"GLM"}, {{"GLM", " \n"}}, "Learned “GLM”"},
        {"24 characters",
         {"GLM"},
         {{"GLM", QString(24, u'x')}},
         "Added to your words: GLM (heard as " + QString(24, u'x') + ")"},
        {"25 characters", {"GLM"}, {{"GLM", QString(25, u'x')}}, "Learned “GLM”"},
        {"over two lines", {"GLM"}, {{"GLM", "J\nRM"}}, "Learned “GLM”"},
        {"CJK spaces tightened",
         {"Kimi"},
         {{"Kimi", "月 之 暗 面"}},
         "Added to your words: Kimi (heard as 月之暗面)"},
        {"the term itself once tightened",
         {"月之暗面"},
         {{"月之暗面", "月 之 暗 面"}},
         "Learned “月之暗面”"},
    };
    // The "heard as" form needs a single term and a replaced word that, once trimmed and
    // tightened, is not empty, differs from the term, fits on one line and has at most 24
    // characters. " JRM " passes as JRM; two terms, or 25 characters, fall back to the plain
    // "Learned" text.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(addedNoticeText(c.terms, c.from), c.text);
    }
    EXPECT_EQ(askNoticeText({"GLM"}, {{"GLM", "JRM"}}),
              "You changed JRM to GLM. Add it to your words?");
}

TEST(NoticeTexts, SpacesNextToCJKCharactersGo)
{
    EXPECT_EQ(tightenCJKSpaces("月 之 暗 面"), "月之暗面");
    EXPECT_EQ(tightenCJKSpaces("Open AI"), "Open AI");
    // One CJK neighbour is enough: both spaces go, though GLM stands on the other side of each.
    EXPECT_EQ(tightenCJKSpaces("用 GLM 跑"), "用GLM跑");
    EXPECT_EQ(tightenCJKSpaces(" 月 "), " 月 "); // first and last stay
    // A character is judged by its first scalar: 葛 with its variation selector is still CJK.
    EXPECT_EQ(tightenCJKSpaces(u"葛\U000E0100 AI"_qs), u"葛\U000E0100AI"_qs);
}

TEST(NoticeTexts, ThePlainFormOfANotice)
{
    for (const QString& language : {QStringLiteral("en"), QStringLiteral("zh-Hans")}) {
        SCOPED_TRACE(language.toStdString());
        const InLanguage inIt(language);
        // In English "Added to your words: GLM (heard as JRM)" must reduce to "Learned “GLM”", the
        // text the same call gives with an empty map.
        EXPECT_EQ(termInToast(addedNoticeText({"GLM"}, {{"GLM", "JRM"}})),
                  addedNoticeText({"GLM"}, {}));
        EXPECT_EQ(termInToast(askNoticeText({"Wispr"}, {{"Wispr", "Whisper"}})),
                  askNoticeText({"Wispr"}, {}));
        EXPECT_EQ(termInToast(addedNoticeText({"GLM"}, {})), addedNoticeText({"GLM"}, {}));
        // A text that is no notice comes back unchanged, its pattern characters included.
        EXPECT_EQ(termInToast("something else (.*)"), "something else (.*)");
    }
}
