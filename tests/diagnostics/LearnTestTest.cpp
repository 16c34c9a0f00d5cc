// "--learn-test" where it cannot run, on the simulated desktop in virtual time: one line saying
// why, and status 2; and its log, rewritten whole with every line.
#include "diagnostics/learning/LearnTest.h"

#include "core/Files.h"
#include "platform/sim/SimAccessibility.h"
#include "platform/sim/SimWorkspace.h"
#include "tests/support/RunTask.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace quillon;
using namespace quillon::diagnostics;

namespace {

QString contents(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

TEST(LearnTest, TheLogHoldsEveryLineSoFarWithoutAFinalLineFeed)
{
    QTemporaryDir folder;
    const QString path = folder.filePath("learn.log");
    LearnTestLog log(path);
    log.write("第一行");
    EXPECT_EQ(contents(path), u"第一行");
    log.write("second");
    EXPECT_EQ(contents(path), u"第一行\nsecond");
}

TEST(LearnTest, WithoutTheDesktopsLeaveItWritesWhyAndEndsWithStatusTwo)
{
    struct Case
    {
        const char* label;
        bool trusted;
        bool ownWindowInFront;
        const char* line;
    };
    const Case cases[] = {
        {"no accessibility bus", false, true, "辅助功能权限: false  窗口在最前面: true  没法测"},
        {"another window stays in front", true, false,
         "辅助功能权限: true  窗口在最前面: false  没法测"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        VirtualTime time;
        platform::sim::SimAccessibility accessibility;
        accessibility.setTrusted(c.trusted);
        platform::ScopedAccessibility scopedAccessibility{accessibility};
        platform::sim::SimWorkspace workspace;
        const qint64 front = c.ownWindowInFront ? QCoreApplication::applicationPid() : 4242;
        workspace.launch({.bundleId = "front.application", .pid = front});
        workspace.setFront(front);
        platform::ScopedWorkspace scopedWorkspace{workspace};
        QTemporaryDir folder;
        const QString path = folder.filePath("learn.log");
        const auto outcome = quillon::testing::runInVirtualTime(time, runLearnTest(path), 10);
        ASSERT_TRUE(outcome->done);
        EXPECT_EQ(outcome->get(), 2);
        EXPECT_EQ(contents(path), QString::fromUtf8(c.line));
    }
}

} // namespace
