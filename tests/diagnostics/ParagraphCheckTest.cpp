/*
 * Holds the paragraph cases to their expected results, and the per-session paragraph report to two
 * exact lines. Both are run in process and again through the built executable, so the printed text
 * and the exit status are covered as well as the returned values. The report tests share one
 * fixture data folder, written afresh into a temporary directory, and one expected report. Smaller
 * tables check how a case is worded and which replies yield breaks. Labels are compared by
 * position, so inserting or reordering cases means updating the indexes and the count of 67.
 */
#include "diagnostics/speech/ParagraphCheck.h"

#include "core/Files.h"

#include <QDir>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace quillon;
using namespace quillon::diagnostics;

namespace {

// Gathers the printed lines of the failed cases only. An empty result therefore means that all
// passed, and the same text serves as the failure message.
QString failures(const std::vector<ParagraphOutcome>& outcomes)
{
    QStringList lines;
    for (const ParagraphOutcome& outcome : outcomes) {
        if (!outcome.passed)
            lines.append(paragraphCaseLines(outcome).join(u'\n'));
    }
    return lines.join(u'\n');
}

// A failed ASSERT returns from this helper alone: the test is marked as failed, but
// writeDataFolder goes on with its next step.
void writeTranscript(const QString& folder, const QByteArray& json)
{
    ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_TRUE(writeAtomically(folder + QStringLiteral("/transcript.json"), json));
}

// A data folder with sessions of every kind the report meets.
void writeDataFolder(const QString& root)
{
    // Soniox timing with a stored break: two paragraphs, the first cut at 14 characters.
    writeTranscript(root + "/b2c3", R"({"model": "cloud-c1", "paragraphBreaks": [1], "segments": [
        {"start": 0, "end": 2, "text": "首页加载太慢了，用户要等好几秒。"},
        {"start": 2.3, "end": 4, "text": "能不能先把图片压缩一下？"}]})");
    // On-device: a finished sentence and a 4 s pause start a paragraph.
    writeTranscript(root + "/a1b2", R"({"model": "whisper", "segments": [
        {"start": 0, "end": 2, "text": "Short one."},
        {"start": 6, "end": 8, "text": "Next."}]})");
    // From here on come the entries that must add no line to the report: a transcript without
    // segments, one whose JSON breaks off, a folder without a transcript, and a plain file beside
    // the session folders.
    writeTranscript(root + "/c3d4", R"({"model": "cloud-c1", "segments": []})");
    writeTranscript(root + "/d4e5", R"({"segments": [)");
    ASSERT_TRUE(QDir().mkpath(root + "/e5f6"));
    ASSERT_TRUE(writeAtomically(root + "/GUIDE.md", "# guide\n"));
}

// a1b2 comes first although b2c3 is written first, so the order comes from the path and not from
// creation. The first paragraph of b2c3 stops after 好几, its 14th character, while the shorter
// texts stay whole.
const QStringList kReport = {
    "a1b2 2 | Short one. ¶ Next.",
    "b2c3 2 | 首页加载太慢了，用户要等好几 ¶ 能不能先把图片压缩一下？",
};

} // namespace

TEST(ParagraphCheck, EveryCasePassesInTheTablesOrder)
{
    const std::vector<ParagraphOutcome> outcomes = paragraphCheckCases();
    EXPECT_TRUE(failures(outcomes).isEmpty()) << failures(outcomes).toStdString();
    // The count is asserted before the indexing below, which reaches 66 and would read past the
    // end of a shorter vector.
    ASSERT_EQ(outcomes.size(), 67u);
    EXPECT_EQ(outcomes[24].label, "接成一行：中文直接接");
    EXPECT_EQ(outcomes[27].label, "breaks [3]：第 3 行前面另起一段（0 开始是第 2 句）");
    EXPECT_EQ(outcomes[42].label, "Soniox：后台建议第 3 句另起一段，没停顿也分");
    EXPECT_EQ(outcomes[52].label, "transcript.json 存着建议的分段；旧文件没有这一项照样读");
    EXPECT_EQ(outcomes[66].label, "Soniox：x4q9 停 5.9 秒、以“再有就是”开头：分");
}

TEST(ParagraphCheck, CaseLinesOfEachKind)
{
    // An outcome holds the pass flag, the label, an optional detail and an optional actual value.
    // A detail that is present follows the label after a space even when it has no text, hence the
    // trailing space in the third case. The actual value goes on an indented line of its own.
    const struct
    {
        ParagraphOutcome outcome;
        QStringList lines;
    } cases[] = {
        {{true, "分组", std::nullopt, std::nullopt}, {"✓ 分组"}},
        {{false, "分组", std::nullopt, "[[\"好的。\", \"其次是这个。\"]]"},
         {"✗ 分组", "   得到 [[\"好的。\", \"其次是这个。\"]]"}},
        {{true, "读 breaks", QString(), std::nullopt}, {"✓ 读 breaks "}},
        {{false, "读 breaks", "（得到 nil）", std::nullopt}, {"✗ 读 breaks （得到 nil）"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(paragraphCaseLines(c.outcome), c.lines) << c.outcome.label.toStdString();

    // The line break inside the first text must come out as the two characters \n, so that a
    // description stays on one line.
    EXPECT_EQ(describeParagraphs({{"1. 一\n2. 二", "好。"}, {"b"}}),
              R"([["1. 一\n2. 二", "好。"], ["b"]])");
}

TEST(ParagraphCheck, ReadBreaksTakesOnlyAnObjectsBreaksMember)
{
    // Breaks are counted from 1 in the reply and from 0 in the result, so [2,4] becomes {1, 3}. An
    // object wrapped in an array, an object that is not closed, an empty reply and a nested
    // "breaks" all give no value, which differs from an empty list.
    const struct
    {
        const char* reply;
        std::optional<std::vector<int>> expected;
    } cases[] = {
        {R"({"breaks":[2,4]})", std::vector<int>{1, 3}},
        {R"([{"breaks":[2]}])", std::nullopt},
        {R"({"breaks":[2])", std::nullopt},
        {"", std::nullopt},
        {R"({"texts":{"breaks":[2]}})", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(readBreaks(QString::fromUtf8(c.reply), 4, std::nullopt), c.expected) << c.reply;
}

TEST(ParagraphReport, OneLinePerSessionWithSegmentsSortedByPath)
{
    QTemporaryDir root;
    writeDataFolder(root.path());
    EXPECT_EQ(paragraphReport(root.path()), kReport);
    // A folder that does not exist gives an empty report, not an error.
    EXPECT_TRUE(paragraphReport(root.filePath("missing")).isEmpty());
}

TEST(ParagraphReport, TheCommandReadsTheDataFolder)
{
    QTemporaryDir home;
    writeDataFolder(home.filePath(".quillon"));
    QProcess process;
    // HOME is changed only in the copy handed to the child, which then finds the fixture under
    // .quillon. The test process keeps its own environment, so other tests are unaffected.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("HOME", home.path());
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral(QUILLON_EXECUTABLE), {"--paragraph-report"});
    ASSERT_TRUE(process.waitForFinished(30000));
    EXPECT_EQ(process.exitCode(), 0);
    // The whole output is compared, so anything extra on standard output, such as a log line,
    // fails the test.
    EXPECT_EQ(QString::fromUtf8(process.readAllStandardOutput()), kReport.join('\n') + '\n');
}

TEST(ParagraphCheck, TheCommandPrintsEveryCaseAndPasses)
{
    QProcess process;
    process.start(QStringLiteral(QUILLON_EXECUTABLE), {"--paragraph-check"});
    ASSERT_TRUE(process.waitForFinished(30000));
    EXPECT_EQ(process.exitCode(), 0);
    const QStringList lines =
        QString::fromUtf8(process.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    // A passing case prints one line, so the line count equals the case count and a line's index
    // is its case's index. The extra line of a failed case would shift those after it.
    ASSERT_EQ(lines.size(), 67);
    EXPECT_EQ(lines[0], "✓ 长段落：其次 开头、上一句已说完 → 分段（停顿不到 2 秒也分）");
    EXPECT_EQ(lines[50], "✓ 写出来的结果：按存着的 paragraphBreaks 分成两段 ");
}
