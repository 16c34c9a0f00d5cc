// The Linux crash and hang reports, with a real crash and a real hang of a child program that
// subscribes as the application does: each leaves its report in the data folder, the next run
// delivers both as the "crash" and "hang" events with the home folder shown as "~", and removes
// them once delivered.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

constexpr int kChildLimitMs = 30'000;
// Longer than the watchdog waits before it counts a hang.
constexpr int kHangSeconds = 7;

class CrashReportsOnLinux : public ::testing::Test
{
protected:
    QTemporaryDir m_home;
    QString m_child = m_home.filePath("bin/crash-report-child");

    void SetUp() override
    {
        // Run from inside the home, so that the reports name a path under it.
        ASSERT_TRUE(QDir().mkpath(m_home.filePath("bin")));
        ASSERT_TRUE(QFile::copy(QUILLON_CRASH_REPORT_CHILD, m_child));
    }

    struct Run
    {
        QProcess::ExitStatus status = QProcess::NormalExit;
        QStringList lines;
    };
    Run runChild(const QStringList& arguments)
    {
        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("HOME", m_home.path());
        environment.remove("QUILLON_PLATFORM");
        // Under AddressSanitizer the crash stays the child's own, as in the shipped program.
        const QString sanitizer = environment.value("ASAN_OPTIONS");
        environment.insert("ASAN_OPTIONS",
                           (sanitizer.isEmpty() ? QString() : sanitizer + ':') + "handle_segv=0");
        child.setProcessEnvironment(environment);
        child.start(m_child, arguments);
        if (!child.waitForFinished(kChildLimitMs)) {
            child.kill();
            child.waitForFinished();
            ADD_FAILURE() << "the child did not end";
        }
        return {child.exitStatus(),
                QString::fromUtf8(child.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts)};
    }

    QStringList reportFiles() const
    {
        return QDir(m_home.filePath(".quillon"))
            .entryList({".crash-report-*", ".hang-report-*"}, QDir::Files | QDir::Hidden);
    }
};

QJsonObject payloadOf(const QString& line)
{
    return QJsonDocument::fromJson(line.section('\t', 1).toUtf8()).object();
}

TEST_F(CrashReportsOnLinux, ACrashAndAHangAreDeliveredAtTheNextRun)
{
    const QString home = m_home.path();
    EXPECT_EQ(runChild({"crash"}).status, QProcess::CrashExit);
    EXPECT_EQ(reportFiles().filter(".crash-report-").size(), 1) << reportFiles().join(' ').toStdString();

    // The next run delivers the crash, then hangs.
    const Run hang = runChild({"hang", QString::number(kHangSeconds)});
    EXPECT_EQ(hang.status, QProcess::NormalExit);
    ASSERT_EQ(hang.lines.size(), 1) << hang.lines.join('\n').toStdString();
    ASSERT_TRUE(hang.lines[0].startsWith("crash\t")) << hang.lines[0].toStdString();
    const QJsonObject crash = payloadOf(hang.lines[0]);
    const QJsonObject crashed = crash.value("crashDiagnostics").toArray().at(0).toObject();
    EXPECT_EQ(crashed.value("signalName").toString(), "SIGSEGV") << hang.lines[0].toStdString();
    EXPECT_FALSE(crashed.value("callStack").toArray().isEmpty()) << hang.lines[0].toStdString();
    EXPECT_EQ(crash.value("executable").toString(), "~/bin/crash-report-child");
    EXPECT_FALSE(hang.lines[0].contains(home)) << hang.lines[0].toStdString();
    EXPECT_EQ(reportFiles(), reportFiles().filter(".hang-report-"));
    EXPECT_EQ(reportFiles().size(), 1) << reportFiles().join(' ').toStdString();

    // And the run after it delivers the hang.
    const Run next = runChild({"deliver"});
    ASSERT_EQ(next.lines.size(), 1) << next.lines.join('\n').toStdString();
    ASSERT_TRUE(next.lines[0].startsWith("hang\t")) << next.lines[0].toStdString();
    const QJsonObject hung = payloadOf(next.lines[0]);
    EXPECT_GE(hung.value("hangDiagnostics").toArray().at(0).toObject().value("hangDurationMs").toInt(),
              5000)
        << next.lines[0].toStdString();
    EXPECT_EQ(hung.value("executable").toString(), "~/bin/crash-report-child");
    EXPECT_FALSE(next.lines[0].contains(home)) << next.lines[0].toStdString();

    // Delivered once: the files are gone, and a run that neither crashed nor hung left none.
    EXPECT_TRUE(reportFiles().isEmpty()) << reportFiles().join(' ').toStdString();
    EXPECT_TRUE(runChild({"deliver"}).lines.isEmpty());
    EXPECT_TRUE(reportFiles().isEmpty()) << reportFiles().join(' ').toStdString();
}

TEST_F(CrashReportsOnLinux, AJumpToAddressZeroStillLeavesTheStackItCameFrom)
{
    EXPECT_EQ(runChild({"jump-to-null"}).status, QProcess::CrashExit);
    const Run next = runChild({"deliver"});
    ASSERT_EQ(next.lines.size(), 1) << next.lines.join('\n').toStdString();
    ASSERT_TRUE(next.lines[0].startsWith("crash\t")) << next.lines[0].toStdString();
    const QJsonObject crashed =
        payloadOf(next.lines[0]).value("crashDiagnostics").toArray().at(0).toObject();
    EXPECT_EQ(crashed.value("signalName").toString(), "SIGSEGV") << next.lines[0].toStdString();
    // The handler's frames, the C library's return from the signal, and past the null address
    // the frames of the program that made the call.
    const QJsonArray stack = crashed.value("callStack").toArray();
    qsizetype returnFromSignal = -1;
    qsizetype lastOfTheProgram = -1;
    for (qsizetype i = 0; i < stack.size(); ++i) {
        const QString frame = stack.at(i).toString();
        if (returnFromSignal < 0 && frame.contains("libc.so"))
            returnFromSignal = i;
        if (frame.startsWith("~/bin/crash-report-child"))
            lastOfTheProgram = i;
    }
    EXPECT_GE(returnFromSignal, 0) << next.lines[0].toStdString();
    EXPECT_GT(lastOfTheProgram, returnFromSignal) << next.lines[0].toStdString();
}

// Reports as a run killed mid-write leaves them, and a link put in a report's place: the next
// run delivers what was written, drops what holds nothing, and reads nothing through the link.
TEST_F(CrashReportsOnLinux, ReportsCutShortOrLinkedAwayAreTakenAsFarAsTheyAreReports)
{
    const QDir data(m_home.filePath(".quillon"));
    ASSERT_TRUE(QDir().mkpath(data.path()));
    const auto place = [&data](const QString& name, const QByteArray& bytes) {
        QFile file(data.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(bytes), bytes.size());
    };
    place(".crash-report-1-1", "signal 6\npid 5\nexecutable /opt/q\nframes\n/opt/q(+0x1) [0x");
    place(".crash-report-1-2", "sig");
    place(".hang-report-1-3-1", "hang_ms 6100\npid 5\nexec");
    const QString secret = m_home.filePath("secret");
    {
        QFile file(secret);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("signal 11\npid 9\nframes\nsecret frame\n");
    }
    ASSERT_TRUE(QFile::link(secret, data.filePath(".crash-report-1-4")));

    const Run next = runChild({"deliver"});
    ASSERT_EQ(next.lines.size(), 2) << next.lines.join('\n').toStdString();
    ASSERT_TRUE(next.lines[0].startsWith("crash\t")) << next.lines[0].toStdString();
    const QJsonObject crashed =
        payloadOf(next.lines[0]).value("crashDiagnostics").toArray().at(0).toObject();
    EXPECT_EQ(crashed.value("signalName").toString(), "SIGABRT");
    EXPECT_EQ(crashed.value("callStack").toArray().at(0).toString(), "/opt/q(+0x1) [0x");
    ASSERT_TRUE(next.lines[1].startsWith("hang\t")) << next.lines[1].toStdString();
    EXPECT_EQ(payloadOf(next.lines[1])
                  .value("hangDiagnostics")
                  .toArray()
                  .at(0)
                  .toObject()
                  .value("hangDurationMs")
                  .toInteger(),
              6100);
    EXPECT_FALSE(next.lines.join('\n').contains("secret")) << next.lines.join('\n').toStdString();

    // Each report read is gone, the one that held nothing too; the link's target is untouched.
    for (const char* name : {".crash-report-1-1", ".crash-report-1-2", ".hang-report-1-3-1"})
        EXPECT_FALSE(QFileInfo::exists(data.filePath(name))) << name;
    QFile kept(secret);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), "signal 11\npid 9\nframes\nsecret frame\n");
}

} // namespace
