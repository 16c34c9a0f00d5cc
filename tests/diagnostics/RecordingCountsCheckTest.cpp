#include "diagnostics/recording/RecordingCountsCheck.h"

#include "core/Files.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace quillon;

TEST(RecordingCountsCheck, EveryCaseHoldsAndNoFixtureIsLeft)
{
    QTemporaryDir temp;
    FileHooks hooks;
    hooks.tempRoot = temp.path();
    const auto cases = diagnostics::recordingCountsCases();
    ASSERT_EQ(cases.size(), 6u);
    for (const auto& c : cases)
        EXPECT_TRUE(c.ok) << c.label.toStdString() << " " << c.detail.toStdString();
    EXPECT_EQ(cases[4].label, "没说话、没指：0 和 0");
    EXPECT_TRUE(QDir(temp.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty());
}

TEST(RecordingCountsCheck, TheCommandPrintsSixLinesAndPasses)
{
    QProcess process;
    process.start(QStringLiteral(QUILLON_EXECUTABLE), {"--recording-counts-check"});
    ASSERT_TRUE(process.waitForFinished(30000));
    EXPECT_EQ(process.exitCode(), 0);
    const QStringList lines =
        QString::fromUtf8(process.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 6);
    EXPECT_EQ(lines[1], "✓ words：中文按字（6）、英文按词（3） ");
    EXPECT_EQ(lines[5], "✓ 录制文件夹不在了：0 和 0 ");
}
