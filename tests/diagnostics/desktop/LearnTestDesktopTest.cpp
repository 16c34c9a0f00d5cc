// "--learn-test" on the real headless desktop, started as a user with the desktop's
// accessibility on starts it: the learner reads the program's own text edit over AT-SPI, the
// corrected word is learned, and the synthesized click on the pill's undo takes it back.
#include "tests/support/DesktopAccessibilitySwitch.h"
#include "tests/support/UserEnvironment.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The whole test runs about 41 seconds.
constexpr int kRunDeadlineMs = 120000;

QProcessEnvironment asUsersHaveIt(const QString& home)
{
    QProcessEnvironment environment = quillon::testing::userEnvironment(home);
    environment.remove(QStringLiteral("QT_LINUX_ACCESSIBILITY_ALWAYS_ON"));
    return environment;
}

TEST(LearnTestDesktop, TheCorrectedWordIsLearnedAndTheClickOnUndoTakesItBack)
{
    quillon::testing::setDesktopAccessibility(true);
    QTemporaryDir home;
    const QString log = home.filePath("learn.log");
    QProcess quillon;
    quillon.setProcessEnvironment(asUsersHaveIt(home.path()));
    quillon.start(QUILLON_EXECUTABLE, {"--learn-test", log});
    ASSERT_TRUE(quillon.waitForFinished(kRunDeadlineMs));
    QFile file(log);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(file.readAll()).split(u'\n');
    const std::string text = lines.join(u'\n').toStdString();
    EXPECT_EQ(quillon.exitCode(), 0) << text;
    EXPECT_TRUE(quillon.readAllStandardOutput().isEmpty());
    ASSERT_FALSE(lines.isEmpty());
    EXPECT_EQ(lines.first(), u"辅助功能权限: true  窗口在最前面: true") << text;

    const auto lineStarting = [&lines](const QString& start) {
        const auto found = std::find_if(lines.begin(), lines.end(), [&start](const QString& line) {
            return line.startsWith(start);
        });
        return found == lines.end() ? QString() : *found;
    };
    // Stage one: learned once the field was emptied, gone after the click, remembered as undone.
    EXPECT_TRUE(lineStarting(u"  清空后 胶囊: "_qs).endsWith(u"  词表里有 ZGLM: true")) << text;
    EXPECT_TRUE(
        lineStarting(u"  真的鼠标点了“撤销”之后 "_qs)
            .startsWith(u"  真的鼠标点了“撤销”之后 词表里有 ZGLM: false  记成撤销过的: true"))
        << text;
    EXPECT_TRUE(lines.contains(u"第二轮（ZGLM 撤销过：不该自动加，该问“把 ZGLM 加入词表？”）:"_qs))
        << text;
    EXPECT_TRUE(lines.last().startsWith(u"自测用的是临时词表，App 的词表没动")) << text;
}

TEST(LearnTestDesktop, WithoutALogPathTheSwitchIsRefused)
{
    QTemporaryDir home;
    QProcess quillon;
    quillon.setProcessEnvironment(asUsersHaveIt(home.path()));
    quillon.start(QUILLON_EXECUTABLE, {"--learn-test"});
    ASSERT_TRUE(quillon.waitForFinished(30000));
    EXPECT_EQ(quillon.exitCode(), 2);
}

} // namespace
