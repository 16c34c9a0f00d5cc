#include "diagnostics/pointing/MultiScreenCheck.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace quillon;
using namespace quillon::diagnostics;

TEST(MultiScreenCheck, EveryCaseHolds)
{
    QTemporaryDir folder;
    prepareCheckFolder(folder.path());
    for (const ModeCheckCase& c : multiScreenCases(folder.path())) {
        SCOPED_TRACE(c.name.toStdString());
        const auto [ok, detail] = c.run();
        EXPECT_TRUE(ok) << detail.toStdString();
    }
}

TEST(MultiScreenCheck, TheCommandPrintsGroupsAndTheSummary)
{
    QStringList lines;
    EXPECT_TRUE(runMultiScreenCheck([&lines](const QString& line) { lines << line; }));
    EXPECT_EQ(lines.first(), QStringLiteral("截图尺寸、名字"));
    EXPECT_TRUE(
        lines.contains(QStringLiteral("  ✓ 2560×1440pt 视网膜屏：长边限 1920  (1920.0, 1080.0)")));
    EXPECT_TRUE(lines.contains(QStringLiteral(
        "  ✓ 两块同名的屏幕：从左到右加编号  [\"LG\", \"DELL U2720Q 1\", \"DELL U2720Q 2\"]")));
    const qsizetype sessionGroup =
        lines.indexOf(QStringLiteral("结果里写明是哪块屏幕；录完用单独截的图"));
    ASSERT_GE(sessionGroup, 0);
    EXPECT_TRUE(
        lines.value(sessionGroup + 1).startsWith(QStringLiteral("  ✓ 结果那一行写明屏幕  > ")));
    EXPECT_TRUE(lines.contains(
        QStringLiteral("  ✓ 用单独截的那张：整屏图是那块屏幕的尺寸  (1000.0, 800.0)")));
    EXPECT_TRUE(
        lines.contains(QStringLiteral("  ✓ 别的屏幕上的点击不取、录屏那块的照取  取了 1 次")));
    EXPECT_EQ(lines.last(), QStringLiteral("全部通过"));
}
