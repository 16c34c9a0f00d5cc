// Other applications as the XDG data folders know them: an application id finds its desktop
// files in every data folder, and an id that is not a plain file name finds nothing.
#include "platform/linux/DesktopForeignApplications.h"

#include "platform/DesktopConnection.h"
#include "tests/support/ScopedEnvironment.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

using namespace quillon::platform;
using quillon::testing::ScopedEnvironment;

namespace {

// The content is the same for each id, so a lookup can tell these entries apart only by folder and
// file name.
void writeDesktopFile(const QString& dataFolder, const QString& id)
{
    ASSERT_TRUE(QDir().mkpath(dataFolder + "/applications"));
    QFile file(dataFolder + "/applications/" + id + ".desktop");
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("[Desktop Entry]\nType=Application\nName=Editor\nExec=true\n");
}

class DesktopForeignApplicationsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_home.isValid() && m_system.isValid());
        writeDesktopFile(m_home.path(), "org.example.Editor");
        writeDesktopFile(m_system.path(), "org.example.Editor");
        writeDesktopFile(m_system.path(), "org.example.Viewer");
    }

    QTemporaryDir m_home;
    QTemporaryDir m_system;
    // Members are built in the order they stand here: the folders first, then the variables that
    // name them, then the applications object, which thus starts with both variables set.
    // Destruction runs the other way, so the environment is restored before the folders go.
    ScopedEnvironment m_dataHome{"XDG_DATA_HOME", m_home.path().toUtf8()};
    ScopedEnvironment m_dataDirs{"XDG_DATA_DIRS", m_system.path().toUtf8()};
    // Opening first looks for a window of the application to bring to the front.
    ScopedDesktopConnection m_desktop;
    DesktopForeignApplications m_applications;
};

TEST_F(DesktopForeignApplicationsTest, AnIdFindsItsDesktopFileInEveryDataFolder)
{
    // The order counts: the user's data folder comes before the system's, and a file found in the
    // first does not hide the one in the second.
    EXPECT_EQ(m_applications.applicationPaths("org.example.Editor"),
              QStringList({m_home.path() + "/applications/org.example.Editor.desktop",
                           m_system.path() + "/applications/org.example.Editor.desktop"}));
    EXPECT_EQ(m_applications.applicationPaths("org.example.Viewer"),
              QStringList{m_system.path() + "/applications/org.example.Viewer.desktop"});
}

TEST_F(DesktopForeignApplicationsTest, AnIdThatIsNoPlainFileNameFindsNothing)
{
    // The third id is the telling one. Joined to the applications folder it would lead back to the
    // Editor entry that SetUp wrote, so only refusing the id itself gives an empty list. The
    // second is a plain name that simply has no file.
    for (const QString& id : {QString(), QStringLiteral("org.example.Missing"),
                              QStringLiteral("../applications/org.example.Editor"),
                              QStringLiteral("applications/org.example.Viewer")}) {
        SCOPED_TRACE(id.toStdString());
        EXPECT_TRUE(m_applications.applicationPaths(id).isEmpty());
    }
}

TEST(DesktopExec, TheArgumentVectorOfAnExecValue)
{
    // A field code standing alone disappears with its argument, while one inside an argument
    // leaves the rest: --file=%f becomes "--file=". A doubled percent sign gives one, and an empty
    // quoted argument is dropped.
    const std::pair<const char*, QStringList> cases[] = {
        {"editor", {"editor"}},
        {"editor %U", {"editor"}},
        {"editor --new-window %f", {"editor", "--new-window"}},
        {R"("/opt/My Editor/editor" -x)", {"/opt/My Editor/editor", "-x"}},
        {R"(sh -c "echo \"quoted\" \$HOME")", {"sh", "-c", R"(echo "quoted" $HOME)"}},
        {"editor 100%%", {"editor", "100%"}},
        {"editor --file=%f %i %c %k", {"editor", "--file="}},
        {"  editor   two  ", {"editor", "two"}},
        {R"(editor "")", {"editor"}},
        {"", {}},
    };
    for (const auto& [exec, expected] : cases) {
        SCOPED_TRACE(exec);
        EXPECT_EQ(execArguments(QString::fromUtf8(exec)), expected);
    }
}

TEST_F(DesktopForeignApplicationsTest, ALaunchRunsTheEntrysProgramWithoutAShell)
{
    // A shell would split this name at the semicolon and make "launched" instead.
    const QString marker = m_home.path() + "/launched; touch injected";
    QFile file(m_home.path() + "/applications/org.example.Marker.desktop");
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The quotes keep the marker's path, with its space and semicolon, as one argument. The %U is
    // dropped because no files are passed.
    file.write(
        QByteArray("[Desktop Entry]\nType=Application\nName=Marker\nExec=/usr/bin/touch \"") +
        marker.toUtf8() + "\" %U\n");
    file.close();
    ASSERT_TRUE(m_applications.open(file.fileName()));
    // The program runs in a process of its own, which a loaded machine may start late.
    constexpr int kRunLimitMs = 15'000;
    // A true answer from open does not mean that the program has finished, so the marker is polled
    // for. The loop ends early once the file exists and the limit is spent only on failure.
    const QDeadlineTimer deadline(kRunLimitMs);
    while (!QFile::exists(marker) && !deadline.hasExpired())
        QThread::msleep(20);
    EXPECT_TRUE(QFile::exists(marker));
    EXPECT_FALSE(QFile::exists(m_home.path() + "/launched"));
    EXPECT_FALSE(m_applications.open(m_home.path() + "/applications/missing.desktop"));
}

} // namespace
