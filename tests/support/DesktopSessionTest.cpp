// The headless desktop that every desktop test runs on (tests/support/desktop-session): once its
// command has ended, nothing of the desktop is left running.
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStringList>
#include <QThread>

#include <gtest/gtest.h>

namespace {

// The running processes whose command line or environment names the text. An ended process
// that is not yet reaped has neither.
QStringList processesNaming(const QByteArray& text)
{
    QStringList found;
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs);
    for (const QString& pid : entries) {
        if (pid.toInt() <= 0)
            continue;
        for (const char* part : {"cmdline", "environ"}) {
            QFile file(QStringLiteral("/proc/%1/%2").arg(pid, QLatin1String(part)));
            if (file.open(QIODevice::ReadOnly) && file.readAll().contains(text)) {
                QFile name(QStringLiteral("/proc/%1/comm").arg(pid));
                found << pid + u' ' +
                             QString::fromUtf8(name.open(QIODevice::ReadOnly) ? name.readAll().trimmed()
                                                                              : QByteArray());
                break;
            }
        }
    }
    return found;
}

TEST(DesktopSession, NothingOfTheDesktopRunsOnceItsCommandHasEnded)
{
    QProcess session;
    session.start(QStringLiteral(QUILLON_DESKTOP_SESSION),
                  {QStringLiteral("sh"), QStringLiteral("-c"), QStringLiteral("echo \"$XDG_RUNTIME_DIR\"")});
    constexpr int kSessionLimitMs = 60'000;
    ASSERT_TRUE(session.waitForFinished(kSessionLimitMs));
    ASSERT_EQ(session.exitCode(), 0) << session.readAllStandardError().toStdString();
    // Every daemon of the desktop was started with the session's own runtime folder.
    const QByteArray runtime = session.readAllStandardOutput().trimmed();
    ASSERT_FALSE(runtime.isEmpty());

    // A process killed at the end of the teardown, or one the bus started that goes with the bus,
    // may take a moment to go, and longer on a loaded machine.
    constexpr int kGoneLimitMs = 15'000;
    constexpr unsigned long kPollMs = 50;
    const QDeadlineTimer deadline(kGoneLimitMs);
    QStringList left = processesNaming(runtime);
    while (!left.isEmpty() && !deadline.hasExpired()) {
        QThread::msleep(kPollMs);
        left = processesNaming(runtime);
    }
    EXPECT_TRUE(left.isEmpty()) << "still running: " << left.join(QStringLiteral(", ")).toStdString();
    EXPECT_FALSE(QDir(QString::fromUtf8(runtime)).exists());
}

} // namespace
