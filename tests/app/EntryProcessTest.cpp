// The built program, run as a user would run it.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <ctime>
#include <sys/stat.h>
#include <sys/time.h>

namespace {

const QString kProgram = QStringLiteral(QUILLON_EXECUTABLE);

// A normal start of its own: a home and a private runtime folder of its own, so it neither hands
// over to another test's running copy (the instance socket lives in the runtime folder) nor
// touches the user's data.
QProcessEnvironment ownStart(const QTemporaryDir& home, const QTemporaryDir& runtime)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    environment.insert("HOME", home.path());
    environment.insert("XDG_RUNTIME_DIR", runtime.path());
    environment.remove("XDG_CONFIG_HOME");
    environment.remove("XDG_DATA_HOME");
    return environment;
}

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
    QTemporaryDir home;
    QTemporaryDir runtime;
    QProcess process;
    process.setProcessEnvironment(ownStart(home, runtime));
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
    QTemporaryDir home;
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
    process.setProcessEnvironment(ownStart(home, runtime));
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

namespace {

// The PNG that "--menu-preview" writes for a user whose stored settings are these; empty when it
// writes none.
QByteArray menuPreview(const QByteArray& settings)
{
    QTemporaryDir home;
    QDir(home.path()).mkpath(".config/quillon");
    QFile file(home.filePath(".config/quillon/quillon.mac.json"));
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(settings);
    file.close();
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("HOME", home.path());
    environment.remove("XDG_CONFIG_HOME");
    environment.remove("QUILLON_PLATFORM");
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    process.setProcessEnvironment(environment);
    const QString image = home.filePath("menu.png");
    // Diagnostic runs keep to settings in memory unless told to use the user's.
    process.start(kProgram, {"--menu-preview", image, "--use-vocabulary"});
    EXPECT_TRUE(process.waitForFinished(30000));
    EXPECT_EQ(QString::fromUtf8(process.readAllStandardOutput()), "ok\n");
    QFile written(image);
    EXPECT_TRUE(written.open(QIODevice::ReadOnly));
    return written.readAll();
}

} // namespace

// The menu takes the appearance the settings choose: dark, a dark menu; light, a light one.
TEST(EntryProcess, TheMenuPreviewFollowsTheChosenAppearance)
{
    auto meanGrey = [](const char* appearance) {
        const QImage shown = QImage::fromData(
            menuPreview(QByteArray(R"({"appearance": ")") + appearance + R"("})"), "PNG");
        EXPECT_FALSE(shown.isNull());
        double sum = 0;
        for (int y = 0; y < shown.height(); ++y)
            for (int x = 0; x < shown.width(); ++x)
                sum += qGray(shown.pixel(x, y));
        return shown.isNull() ? -1.0 : sum / (shown.width() * shown.height());
    };
    const double dark = meanGrey("dark");
    const double light = meanGrey("light");
    EXPECT_LT(dark, 100) << "a dark menu";
    EXPECT_GT(light, 155) << "a light menu";
}

// "--menu-preview" draws the menu of the program's own ports: the toggle shortcut it shows is
// the stored one, so two stored shortcuts give two different pictures.
TEST(EntryProcess, TheMenuPreviewShowsTheStoredShortcut)
{
    // The default, Alt+Super+R, and Ctrl+Shift+R: {"modifiers":393216,"keyCode":15} as data.
    const QByteArray standard = menuPreview(R"({"fnHotkey": false})");
    const QByteArray stored = menuPreview(R"({"fnHotkey": false,
                    "toggleShortcut": {"$data": "eyJtb2RpZmllcnMiOjM5MzIxNiwia2V5Q29kZSI6MTV9"}})");
    ASSERT_FALSE(standard.isEmpty());
    EXPECT_NE(standard, stored);
}
