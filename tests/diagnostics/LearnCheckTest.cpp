/*
 * Checks what the program learns from a user's correction, and how the check prints it. Rows of
 * the corpus go through checkEditPairRow(), which compares the words learned and remembered with
 * an expectation: the one written in the row, or the one named for this desktop. Most tests
 * install a CorrectionLanguageScope so that the results don't depend on the machine's
 * dictionaries; the last test leaves it out on purpose and uses the real tools. The single-edit
 * tests cover the lines that also tell what would be asked of the model.
 */
#include "diagnostics/learning/LearnCheck.h"

#include "tests/support/CorrectionLanguageTools.h"

#include <gtest/gtest.h>

#include <map>

using namespace quillon;
using namespace quillon::diagnostics;

namespace {

// One test per corpus row, with the row's zero-based index as parameter. The scope is a member, so
// it is in place before the test body runs and lasts until the body has ended.
class EditPairCorpusTest : public ::testing::TestWithParam<std::size_t>
{
    test::CorrectionLanguageScope m_tools;
};

TEST_P(EditPairCorpusTest, LearnsAndRemembersAsExpected)
{
    const EditPairRow& row = editPairCorpus().at(GetParam());
    // With the scope installed, a difference caused by the machine's language tools does not
    // arise, so such a row is judged as written. A difference with another cause remains under the
    // scope, so that row is judged by its desktop expectation. A row without onLinux is judged as
    // written.
    const bool byIcu =
        row.onLinux && row.onLinux->cause != EditPairRow::OnLinux::Cause::languageTools;
    const RowOutcome outcome = checkEditPairRow(row, byIcu ? CorpusExpectation::onThisDesktop
                                                           : CorpusExpectation::asWritten);
    EXPECT_TRUE(outcome.passed) << outcome.line.toStdString();
}

// The end of the range is exclusive: indices 0 to 169 become Row1 to Row170.
INSTANTIATE_TEST_SUITE_P(Rows, EditPairCorpusTest, ::testing::Range<std::size_t>(0, 170),
                         [](const ::testing::TestParamInfo<std::size_t>& info) {
                             return "Row" + std::to_string(info.param + 1);
                         });

TEST(EditPairCorpus, HasTheRowsOfTheCheck)
{
    // Ties the corpus to the fixed range above. A row added without raising the range would
    // otherwise go untested, and a removed one would make at() throw.
    EXPECT_EQ(editPairCorpus().size(), 170u);
    EXPECT_EQ(pastedChunkRows().size(), 3u);
}

class LearnCheckTest : public ::testing::Test
{
    test::CorrectionLanguageScope m_tools;
};

TEST_F(LearnCheckTest, PastedChunkRowsLookOnlyAtTheLaterPaste)
{
    for (const PastedChunkRow& row : pastedChunkRows()) {
        const RowOutcome outcome = checkPastedChunkRow(row);
        EXPECT_TRUE(outcome.passed) << outcome.line.toStdString();
    }
    // The first and third rows are pinned word for word, one with a learned term and one with an
    // empty list.
    EXPECT_EQ(checkPastedChunkRow(pastedChunkRows()[0]).line, u"✓ 别处的改动不看 [\"GLM\"]");
    EXPECT_EQ(checkPastedChunkRow(pastedChunkRows()[2]).line, u"✓ 改前面那句（不是这次贴的） []");
}

TEST_F(LearnCheckTest, PassingRowPrintsNoExpectation)
{
    const RowOutcome learned = checkEditPairRow(editPairCorpus()[2]);
    // The two trailing spaces are the separators around the remembered part, which is left out
    // when there is nothing to remember.
    EXPECT_EQ(learned.line, u"✓ 让 JLM 再跑一遍 → 让 GLM 再跑一遍   学: [\"GLM\"]  ");
    const RowOutcome remembered = checkEditPairRow(editPairCorpus()[16]);
    EXPECT_EQ(remembered.line, u"✓ 去看一下质朴的存档 → 去看一下智谱的存档   学: [] 记着: "
                               u"[\"质 朴→智谱\"] ");
}

TEST_F(LearnCheckTest, FailingRowPrintsWhatItGotAndWhatWasExpected)
{
    // Names the right three words in the wrong order. The result lists them in text order, GLM,
    // Jira, Wispr, so the row fails: the comparison depends on order.
    const EditPairRow reordered{
        QStringLiteral("把 JRM、Gira 和 Whisper Flow 都换掉"),
        QStringLiteral("把 GLM、Jira 和 Wispr Flow 都换掉"),
        {QStringLiteral("Jira"), QStringLiteral("GLM"), QStringLiteral("Wispr")},
        {}};
    const RowOutcome outcome = checkEditPairRow(reordered);
    EXPECT_FALSE(outcome.passed);
    EXPECT_TRUE(outcome.line.startsWith(u"✗ "));
    EXPECT_TRUE(outcome.line.endsWith(u"学: [\"GLM\", \"Jira\", \"Wispr\"]    （预期 学: "
                                      u"[\"Jira\", \"GLM\", \"Wispr\"] 记着: []）"));
}

TEST_F(LearnCheckTest, ARowJudgedByThisDesktopSaysWhatWasWrittenAndWhy)
{
    // The same edit as the third corpus row, which learns GLM. The written expectation, to
    // remember JLM→GLM and learn nothing, is therefore wrong, and just the desktop expectation can
    // hold.
    const EditPairRow differing{QStringLiteral("让 JLM 再跑一遍"),
                                QStringLiteral("让 GLM 再跑一遍"),
                                {},
                                {QStringLiteral("JLM→GLM")},
                                {{{QStringLiteral("GLM")}, {}, "the tools here know more"}}};
    const RowOutcome outcome = checkEditPairRow(differing, CorpusExpectation::onThisDesktop);
    EXPECT_TRUE(outcome.passed) << outcome.line.toStdString();
    EXPECT_TRUE(outcome.line.endsWith(u"  （本机与原定不同，原定 学: [] 记着: [\"JLM→GLM\"]："
                                      u"the tools here know more）"))
        << outcome.line.toStdString();
    // Judged as written, the row fails and says what it expected, nothing about this desktop.
    EXPECT_FALSE(checkEditPairRow(differing).line.contains(u"本机与原定不同"));
}

TEST_F(LearnCheckTest, SingleEditOfAnUnchangedTextPrintsEmptyLists)
{
    const QStringList lines =
        singleEditLines(QStringLiteral("看一下存档"), QStringLiteral("看一下存档"));
    EXPECT_EQ(lines, QStringList({QStringLiteral("学: []  再见到一次才学: []"),
                                  QStringLiteral("问模型的词: []  只认模型: []"),
                                  QStringLiteral("发给模型: []")}));
}

TEST_F(LearnCheckTest, SingleEditAsksTheModelAboutUnsureWords)
{
    const QStringList lines =
        singleEditLines(QStringLiteral("去看一下质朴的存档"), QStringLiteral("去看一下智谱的存档"));
    // An unsure word is not learned at once: it is held until it is seen again, and meanwhile the
    // model is asked. What is sent is the surrounding stretch of text, not the whole sentence;
    // here the leading 去 is dropped on both sides.
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(lines[0], u"学: []  再见到一次才学: [\"质 朴→智谱\"]");
    EXPECT_EQ(lines[1], u"问模型的词: [\"智谱\"]  只认模型: []");
    EXPECT_EQ(lines[2], u"发给模型: [\"看一下质朴的存档 → 看一下智谱的存档\"]");
}

TEST_F(LearnCheckTest, SingleEditWithThreeLearnedWordsAsksNothing)
{
    const QStringList lines = singleEditLines(QStringLiteral("把 JRM、Gira 和 Whisper Flow 都换掉"),
                                              QStringLiteral("把 GLM、Jira 和 Wispr Flow 都换掉"));
    ASSERT_EQ(lines.size(), 3);
    // The same words as in the failing row above, here in text order. Since they are learned
    // outright, nothing is left to ask and nothing is sent.
    EXPECT_EQ(lines[0], u"学: [\"GLM\", \"Jira\", \"Wispr\"]  再见到一次才学: []");
    EXPECT_EQ(lines[1], u"问模型的词: []  只认模型: []");
    EXPECT_EQ(lines[2], u"发给模型: []");
}

} // namespace

// The corpus against the Linux language tools this machine really has (hunspell en_US, CLD2, the
// wamerican word list and the list-based tagger of personal names): every row holds as the
// command judges it, and a row that names a difference does differ from what it was written for.
TEST(EditPairCorpusOnLinux, EveryRowHoldsAndEachNamedDifferenceIsReal)
{
    // No scope: the process's own language tools, as the shipped program uses them.
    for (std::size_t i = 0; i < editPairCorpus().size(); ++i) {
        // The index is used for the trace, so a failure names the same row number as the
        // parameterised tests.
        const EditPairRow& row = editPairCorpus().at(i);
        SCOPED_TRACE("row " + std::to_string(i + 1));
        const RowOutcome outcome = checkEditPairRow(row, CorpusExpectation::onThisDesktop);
        EXPECT_TRUE(outcome.passed) << outcome.line.toStdString();
        if (row.onLinux) {
            // The second judgement uses the expectation as written. If it passes, the named
            // difference no longer exists on this machine and its entry has become stale.
            EXPECT_FALSE(checkEditPairRow(row).passed)
                << "now holds on Linux: " << row.onLinux->reason;
        }
    }
}
