// The built program, run as a user would run it.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <ctime>
#include <sys/stat.h>
#include <sys/time.h>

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

TEST(EntryProcess, TheNormalStartSweepsStaleImportCopies)
{
    QTemporaryDir runtime;
    ASSERT_TRUE(QFile::setPermissions(
        runtime.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
    const QString root = runtime.filePath("quillon");
    ASSERT_EQ(::mkdir(QFile::encodeName(root).constData(), 0700), 0);
    const QString stale = root + "/Quillon-import-stale";
    const QString fresh = root + "/Quillon-import-fresh";
    ASSERT_TRUE(QDir().mkpath(stale));
    ASSERT_TRUE(QDir().mkpath(fresh));
    const timeval hourAgo[2] = {{::time(nullptr) - 3600, 0}, {::time(nullptr) - 3600, 0}};
    ASSERT_EQ(::utimes(QFile::encodeName(stale).constData(), hourAgo), 0);

    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    environment.insert("XDG_RUNTIME_DIR", runtime.path());
    process.setProcessEnvironment(environment);
    process.start(kProgram, {});
    ASSERT_TRUE(process.waitForStarted(30000));
    // The sweep runs in the background of the start: wait for it, within a limit.
    for (int wait = 0; wait < 100 && QFileInfo::exists(stale); ++wait)
        process.waitForFinished(100);
    EXPECT_FALSE(QFileInfo::exists(stale));
    EXPECT_TRUE(QFileInfo::exists(fresh)) << "a copy in use is left alone";
    ::kill(static_cast<pid_t>(process.processId()), SIGTERM);
    ASSERT_TRUE(process.waitForFinished(30000));
}
