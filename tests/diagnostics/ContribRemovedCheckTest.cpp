/*
 * Runs the removed-card cases in process against a session folder written into a temporary
 * directory, then runs the program with --contrib-removed-check and compares its printed lines.
 * The in-process tests call writeRemovedCheckSession() before a case runs, because the cases read
 * that folder. The command test takes no folder of its own, so it also checks that the program
 * cleans up after itself.
 */
#include "diagnostics/contribution/ContribRemovedCheck.h"

#include "core/Files.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace quillon;
using namespace quillon::diagnostics;

namespace {

// Hidden entries are listed too, so a leftover whose name matches the pattern can't escape by
// attribute.
QStringList leftoverCheckFolders()
{
    return QDir(privateTempRoot())
        .entryList({QStringLiteral("quillon-removed-check-*")}, QDir::AllEntries | QDir::Hidden);
}

TEST(ContribRemovedCheck, EveryCaseHoldsOnTheRealCleaningInOrder)
{
    QTemporaryDir base;
    ASSERT_TRUE(base.isValid());
    const QString folder = base.filePath(QStringLiteral("session"));
    writeRemovedCheckSession(folder);
    for (const RemovedCheckCase& check : removedCheckCases()) {
        // The folder is written once, so a case sees whatever the earlier ones left in it.
        const RemovedCheckVerdict verdict = check.run(folder);
        SCOPED_TRACE(qPrintable(removedCheckLine(check, verdict)));
        EXPECT_TRUE(verdict.passed);
    }
}

TEST(ContribRemovedCheck, AFolderWithoutEventsFailsTheCleaningCases)
{
    QTemporaryDir base;
    ASSERT_TRUE(base.isValid());
    const QString folder = base.filePath(QStringLiteral("session"));
    writeRemovedCheckSession(folder);
    // Without events.jsonl the first case computes 0 and its line turns to ✗, and
    // removedEventIds() returns an empty list instead of failing.
    ASSERT_TRUE(QFile::remove(QDir(folder).filePath(QStringLiteral("events.jsonl"))));
    const RemovedCheckCase& first = removedCheckCases().front();
    const RemovedCheckVerdict verdict = first.run(folder);
    EXPECT_FALSE(verdict.passed);
    EXPECT_EQ(removedCheckLine(first, verdict),
              QStringLiteral("✗ 没改过卡片：一条都不带 removed，被筛掉的不传 → 0"));
    EXPECT_TRUE(removedEventIds(QStringLiteral("card"), folder).empty());
}

TEST(ContribRemovedCheck, TheCommandPrintsEighteenPassedLinesAndLeavesNothingBehind)
{
    // Comparing with a listing taken beforehand, not with an empty list, keeps folders left by
    // some earlier run from failing this test.
    const QStringList before = leftoverCheckFolders();
    QProcess process;
    process.start(QStringLiteral(QUILLON_EXECUTABLE), {QStringLiteral("--contrib-removed-check")});
    ASSERT_TRUE(process.waitForFinished(60000));
    EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
    const QStringList lines =
        QString::fromUtf8(process.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 18) << qPrintable(lines.join(u'\n'));
    for (const QString& line : lines)
        EXPECT_TRUE(line.startsWith(QStringLiteral("✓ "))) << qPrintable(line);
    EXPECT_EQ(lines.at(1),
              QStringLiteral(
                  "✓ 删掉指向（有截图）和没截图的点击：这两条带 removed，换位置的不算 → [1, 3]"));
    EXPECT_EQ(lines.last(), QStringLiteral("✓ 认操作行：我们 (10:30 开会) 再说 → (nil, nil)"));
    EXPECT_EQ(leftoverCheckFolders(), before);
}

} // namespace
