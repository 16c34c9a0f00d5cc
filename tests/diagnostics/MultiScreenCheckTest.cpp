#include "diagnostics/MultiScreenCheck.h"
#include "core/Files.h"
#include "services/SessionFiles.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace quillon;
using namespace quillon::diagnostics;

TEST(MultiScreenCheck, EveryCaseHolds)
{
    QTemporaryDir folder;
    QDir(folder.path()).mkpath(SessionFiles::stillScreens);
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
    EXPECT_TRUE(
        lines.contains(QStringLiteral("  ✓ 别的屏幕上的点击不取、录屏那块的照取  取了 1 次")));
    EXPECT_EQ(lines.last(), QStringLiteral("全部通过"));
}
