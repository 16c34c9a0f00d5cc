#include "diagnostics/screen/ScreenFilterCheck.h"

#include "core/Files.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace quillon;
using namespace quillon::diagnostics;

namespace {

// The rule of every case, without the time limit of the timed ones: their speed is measured by
// bench/ScreenFilterBench.
QString brokenRules(const std::vector<ScreenCaseOutcome>& outcomes)
{
    QStringList lines;
    for (const ScreenCaseOutcome& outcome : outcomes) {
        if (!outcome.held)
            lines.append(outcome.label + " → " + outcome.detail);
    }
    return lines.join('\n');
}

// A recorded session: two recognised lines of which the transcript names one, and a text file
// outside the folder that a reference entry must not reach.
class ScreenFilterReference : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(QDir().mkpath(m_temp.filePath("x7w4")));
        ASSERT_TRUE(writeAtomically(m_temp.filePath("x7w4/1.txt"), "顶栏设置\n完全无关的一行字"));
        ASSERT_TRUE(writeAtomically(m_temp.filePath("outside.txt"), "顶栏外面的字"));
    }

    QString writeReference(const QByteArray& kept)
    {
        const QString path = m_temp.filePath("ref.json");
        const QByteArray json =
            R"([{"id": "x7w4", "dir": ")" + m_temp.filePath("x7w4").toUtf8() +
            R"(", "ocrFiles": ["1.txt", "../outside.txt", "missing.txt"],
            "sentences": ["顶栏的按钮点不动"], "struct": [], "ocr": ["顶栏设置", "完全无关的一行字"],
            "kept": )" +
            kept + R"(, "relevant": "顶栏设置", "full": "顶栏设置\n完全无关的一行字"}])";
        EXPECT_TRUE(writeAtomically(path, json));
        return path;
    }

    QTemporaryDir m_temp;
};

} // namespace

TEST(ScreenFilterCheck, EveryRuleHoldsAndTheScratchFoldersGo)
{
    QTemporaryDir temp;
    FileHooks files;
    files.tempRoot = temp.path();
    const std::vector<ScreenCaseOutcome> outcomes = screenFilterCases();
    EXPECT_TRUE(brokenRules(outcomes).isEmpty()) << brokenRules(outcomes).toStdString();
    ASSERT_EQ(outcomes.size(), 53u);
    EXPECT_EQ(outcomes[23].label, ".screen-filter.json：数目、留下的行和命中的词、去掉的行");
    EXPECT_EQ(outcomes[35].label, "说的是 cyrillic：不筛，记下文字（Открой настройки）");
    EXPECT_EQ(outcomes[50].label, "超过时间：全留，记下原因");
    EXPECT_TRUE(QDir(temp.path()).isEmpty())
        << QDir(temp.path())
               .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot)
               .join(" ")
               .toStdString();
}

TEST(ScreenFilterCheck, LinesAndSummary)
{
    EXPECT_EQ(screenCaseLine({true, "a", "unused", std::nullopt}), "✓ a ");
    EXPECT_EQ(screenCaseLine({false, "a", "[\"x\"]", std::nullopt}), "✗ a [\"x\"]");
    // A timed case that kept its rule but took too long fails.
    EXPECT_EQ(screenCaseLine({true, "t", "400.0 毫秒", 400.0}), "✗ t 400.0 毫秒");
    EXPECT_EQ(screenCaseLine({true, "t", "399.9 毫秒", 399.9}), "✓ t ");
    EXPECT_EQ(screenSummaryLine(53, 0), "全部符合预期（53 个）");
    EXPECT_EQ(screenSummaryLine(53, 2), "2 个不符合预期");
}

TEST(ScreenFilterCheck, FirstDifferingLine)
{
    const struct
    {
        QStringList produced;
        QStringList reference;
        QString line;
    } cases[] = {
        {{"a", "b"}, {"a", "b"}, ""},
        {{"a", "b"}, {"a", "c"}, "第 2 行：App「b」 参考「c」"},
        {{"a"}, {"a", "c"}, "第 2 行：App「（没有）」 参考「c」"},
        {{"a", "b"}, {}, "第 1 行：App「a」 参考「（没有）」"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(firstDifferingLine(c.produced, c.reference), c.line) << c.line.toStdString();
}

TEST(ScreenFilterCheck, SeededTextFollowsItsGenerator)
{
    SeededText seeded{42};
    EXPECT_EQ(seeded.word(), "uujxkcbh");
    EXPECT_EQ(seeded.word(), "pzdgmg");
    SeededText a{7};
    SeededText b{7};
    EXPECT_EQ(a.text(30, "的一是"), b.text(30, "的一是"));
    EXPECT_EQ(a.line().split(' ').size(), 8);
}

TEST_F(ScreenFilterReference, AMatchingSessionPassesItsThreeCases)
{
    const ReferenceReplay replay = replayReference(writeReference(R"(["顶栏设置"])"));
    ASSERT_EQ(replay.cases.size(), 3u);
    EXPECT_EQ(replay.cases[0].label, "x7w4 拼出来的行（结构化 0、截图文字 2）一样");
    EXPECT_EQ(replay.cases[1].label, "x7w4 留下的截图文字 1/2 行一样");
    EXPECT_EQ(replay.cases[2].label, "x7w4 发出去的文字一样（13 → 4 字）");
    for (const ScreenCaseOutcome& outcome : replay.cases)
        EXPECT_TRUE(outcome.passed())
            << outcome.label.toStdString() << outcome.detail.toStdString();
    EXPECT_TRUE(replay.closingLine.startsWith(
        "参考结果 1 条录音：截图文字 2 行留下 1 行，屏幕文字 13 → 4 字；筛一条最长 "))
        << replay.closingLine.toStdString();
}

TEST_F(ScreenFilterReference, ADifferentReferenceNamesItsFirstDifferingLine)
{
    const ReferenceReplay replay = replayReference(writeReference(R"(["完全无关的一行字"])"));
    ASSERT_EQ(replay.cases.size(), 3u);
    EXPECT_FALSE(replay.cases[1].passed());
    EXPECT_EQ(replay.cases[1].detail, "第 1 行：App「顶栏设置」 参考「完全无关的一行字」");
}

TEST_F(ScreenFilterReference, NoUsableReferenceIsOneHintLine)
{
    const QString hint = "：先跑 node eval/screen-filter-ref.mjs，只跑了内置的例子）";
    ASSERT_TRUE(writeAtomically(m_temp.filePath("objects.json"), R"({"id": "x"})"));
    ASSERT_TRUE(writeAtomically(m_temp.filePath("mixed.json"), R"([{"id": "x"}, 3])"));
    for (const char* name : {"missing.json", "objects.json", "mixed.json"}) {
        const ReferenceReplay replay = replayReference(m_temp.filePath(name));
        EXPECT_TRUE(replay.cases.empty()) << name;
        EXPECT_EQ(replay.closingLine, "（没有参考结果 " + m_temp.filePath(name) + hint);
    }
}

TEST_F(ScreenFilterReference, TheCommandCountsTheReferenceCases)
{
    QProcess process;
    process.start(QStringLiteral(QUILLON_EXECUTABLE),
                  {"--screen-filter-check", writeReference(R"(["顶栏设置"])")});
    ASSERT_TRUE(process.waitForFinished(60000));
    const QStringList lines =
        QString::fromUtf8(process.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 58) << lines.join('\n').toStdString();
    EXPECT_EQ(lines[53], "✓ x7w4 拼出来的行（结构化 0、截图文字 2）一样 ");
    EXPECT_TRUE(lines[56].startsWith("参考结果 1 条录音")) << lines[56].toStdString();
    EXPECT_EQ(lines[57], "全部符合预期（56 个）") << lines.filter("✗").join('\n').toStdString();
    EXPECT_EQ(process.exitCode(), 0);
}
