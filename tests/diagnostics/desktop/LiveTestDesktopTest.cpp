// "--live-test" on the real headless desktop: the program records the X11 display and the
// PulseAudio microphone while its script of clicks and a drag arrives, post-processes the
// session twice and reports both times, the session file and the folder.
#include "tests/support/UserEnvironment.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

TEST(LiveTestDesktop, RecordsTheScriptAndReportsBothRuns)
{
    QTemporaryDir home;
    const QString report = home.filePath("report.txt");
    {
        QFile earlier(report);
        ASSERT_TRUE(earlier.open(QIODevice::WriteOnly));
        earlier.write("earlier\n");
    }
    QProcess quillon;
    quillon.setProcessEnvironment(quillon::testing::userEnvironment(home.path()));
    quillon.start(QUILLON_EXECUTABLE, {"--live-test", report, "5"});
    ASSERT_TRUE(quillon.waitForFinished(90000));
    EXPECT_EQ(quillon.exitCode(), 0);
    EXPECT_TRUE(quillon.readAllStandardOutput().isEmpty());

    QFile file(report);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(file.readAll());
    ASSERT_TRUE(text.startsWith("earlier\n")) << text.toStdString();
    const QRegularExpression summary(QStringLiteral("^录了 5 秒，3 个操作；录制时截图：停止后处理 "
                                                    "\\d+\\.\\d\\d 秒；老办法：\\d+\\.\\d\\d 秒$"),
                                     QRegularExpression::MultilineOption);
    EXPECT_TRUE(summary.match(text).hasMatch()) << text.toStdString();
    EXPECT_EQ(text.count("> Clicked"), 2) << text.toStdString();
    EXPECT_EQ(text.count("> Dragged"), 1) << text.toStdString();

    const QRegularExpression folderLine(QStringLiteral("^会话目录：(.+)$"),
                                        QRegularExpression::MultilineOption);
    const auto match = folderLine.match(text);
    ASSERT_TRUE(match.hasMatch()) << text.toStdString();
    const QDir session(match.captured(1));
    EXPECT_TRUE(session.absolutePath().startsWith(home.path())) << session.path().toStdString();
    for (const char* name : {"rec.mp4", "session.md", "events.jsonl", "1.jpg", "2.jpg", "3.jpg"})
        EXPECT_TRUE(session.exists(name)) << name;
}

} // namespace
