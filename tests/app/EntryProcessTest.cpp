// The built program, run as a user would run it.
#include <QProcess>

#include <gtest/gtest.h>

#include <csignal>

namespace {

const QString kProgram = QStringLiteral(QUILLON_EXECUTABLE);

} // namespace

TEST(EntryProcess, AnUnknownSwitchIsRefusedWithStatusTwo)
{
    QProcess process;
    process.start(kProgram, {"--no-such-switch"});
    ASSERT_TRUE(process.waitForFinished(30000));
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(process.exitCode(), 2);
    EXPECT_EQ(QString::fromUtf8(process.readAllStandardError()),
              QStringLiteral("Quillon: 不认识的参数 --no-such-switch，不启动 "
                             "App（调试命令要在这之前处理完并退出）\n"));
    EXPECT_TRUE(process.readAllStandardOutput().isEmpty());
}

TEST(EntryProcess, TheNormalStartQuitsCleanlyOnAQuitRequest)
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    process.setProcessEnvironment(environment);
    process.start(kProgram, {});
    ASSERT_TRUE(process.waitForStarted(30000));
    // Still running: the event loop is up and waiting.
    EXPECT_FALSE(process.waitForFinished(1500));
    ::kill(static_cast<pid_t>(process.processId()), SIGTERM);
    ASSERT_TRUE(process.waitForFinished(30000));
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(process.exitCode(), 0);
}
