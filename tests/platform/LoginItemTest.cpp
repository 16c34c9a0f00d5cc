// The start-at-login entry: written where the desktop's autostart looks, read back as registered
// (unless the desktop switched it off), removed without touching what a link points at, and
// started by GLib's own desktop-entry launcher with the program's path intact.

#include "platform/LoginItem.h"
#include "platform/Paths.h"
#include "platform/Process.h"
#include "platform/linux/DesktopEntry.h"
#include "tests/services/ServicesTestSupport.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QThread>

#include <gtest/gtest.h>

using namespace quillon;
using namespace quillon::platform;

namespace {

class LoginItem : public test::SandboxTest
{
};

TEST_F(LoginItem, RegisteringWritesTheAutostartEntryAndUnregisteringRemovesIt)
{
    EXPECT_FALSE(loginItemRegistered());
    ASSERT_TRUE(registerLoginItem(QStringLiteral("/opt/quillon/bin/quillon")).ok());
    EXPECT_EQ(loginItemPath(), home() + QStringLiteral("/.config/autostart/quillon.desktop"));
    EXPECT_TRUE(loginItemRegistered());
    const QByteArray entry = test::readFile(loginItemPath());
    EXPECT_TRUE(entry.startsWith("[Desktop Entry]\n")) << entry.toStdString();
    EXPECT_TRUE(entry.contains("\nExec=/opt/quillon/bin/quillon\n")) << entry.toStdString();
    EXPECT_TRUE(entry.contains("\nType=Application\n"));

    ASSERT_TRUE(unregisterLoginItem().ok());
    EXPECT_FALSE(QFile::exists(loginItemPath()));
    EXPECT_FALSE(loginItemRegistered());
    // Nothing there is no failure.
    EXPECT_TRUE(unregisterLoginItem().ok());
}

TEST_F(LoginItem, AnEntryTheDesktopSwitchedOffIsNotRegistered)
{
    const struct
    {
        const char* text;
        bool registered;
    } cases[] = {
        {"[Desktop Entry]\nType=Application\nExec=quillon\n", true},
        {"[Desktop Entry]\nExec=quillon\nHidden=true\n", false},
        {"[Desktop Entry]\nExec=quillon\nHidden = true\n", false},
        {"[Desktop Entry]\nExec=quillon\nHidden=false\n", true},
        // Another group's key is not the entry's.
        {"[Desktop Entry]\nExec=quillon\n[Desktop Action x]\nHidden=true\n", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        test::writeFile(loginItemPath(), c.text);
        EXPECT_EQ(loginItemRegistered(), c.registered);
    }
}

TEST_F(LoginItem, RemovingALinkedEntryLeavesItsTarget)
{
    const QString target = home() + QStringLiteral("/elsewhere.desktop");
    test::writeFile(target, "[Desktop Entry]\nExec=other\n");
    QDir().mkpath(paths::autostartFolder());
    ASSERT_TRUE(QFile::link(target, loginItemPath()));
    ASSERT_TRUE(unregisterLoginItem().ok());
    EXPECT_FALSE(QFileInfo(loginItemPath()).isSymLink());
    EXPECT_TRUE(QFile::exists(target));
}

TEST_F(LoginItem, ARelativeProgramIsRefused)
{
    EXPECT_FALSE(registerLoginItem(QStringLiteral("quillon")).ok());
    EXPECT_FALSE(QFile::exists(loginItemPath()));
}

// GLib's launcher (the one GNOME's and Xfce's sessions start autostart entries with) runs the
// program the entry names, whatever a shell would make of its path.
TEST_F(LoginItem, GLibStartsTheProgramAtAPathWithSpacesQuotesAndDollars)
{
    const QString gio = QStandardPaths::findExecutable(QStringLiteral("gio"));
    ASSERT_FALSE(gio.isEmpty()) << "scripts/setup installs libglib2.0-bin";
    const QString folder = home() + QStringLiteral("/a b$HOME/it's \"quoted\" `x` \\");
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString program = folder + QStringLiteral("/start me.sh");
    const QString marker = home() + QStringLiteral("/started");
    test::writeFile(program,
                    QStringLiteral("#!/bin/sh\necho started > '%1'\n").arg(marker).toUtf8());
    QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    ASSERT_TRUE(registerLoginItem(program).ok());
    const process::ChildResult run = process::runChild(
        gio, {QStringLiteral("launch"), loginItemPath()}, {.timeLimitSeconds = 10});
    ASSERT_TRUE(run.started) << run.error.toStdString();
    ASSERT_EQ(run.exitStatus, 0) << test::readFile(loginItemPath()).toStdString();
    // The launcher does not wait for the program: poll for its marker's words, with a deadline
    // (the shell makes the file before it writes them).
    constexpr int kStartLimitMs = 15'000;
    const QDeadlineTimer deadline(kStartLimitMs);
    while (test::readFile(marker) != "started\n" && !deadline.hasExpired())
        QThread::msleep(50);
    EXPECT_EQ(test::readFile(marker), "started\n");
}

TEST(ExecArgument, IsQuotedOnlyWhereAReservedCharacterMakesItNeeded)
{
    const struct
    {
        const char* argument;
        const char* written;
    } cases[] = {
        {"/opt/quillon/bin/quillon", "/opt/quillon/bin/quillon"},
        {"/home/ana/my apps/quillon", "\"/home/ana/my apps/quillon\""},
        {"/tmp/a$b", "\"/tmp/a\\\\$b\""},
        {"/tmp/100%", "/tmp/100%%"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.argument);
        EXPECT_EQ(quotedExecArgument(QString::fromUtf8(c.argument)).toStdString(), c.written);
    }
}

} // namespace
