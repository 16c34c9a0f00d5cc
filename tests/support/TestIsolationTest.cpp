// The isolation every test runs in (tests/support/TestIsolation.h), and, under scripts/test, the
// preloaded refusal of connections outside the loopback.
#include <QDir>
#include <QProcess>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

TEST(TestIsolation, EveryTestExecutableHasAHomeOfItsOwnHoldingTheDataFolders)
{
    const QString home = QDir::homePath();
    // Only the prefix can be compared, as QTemporaryDir replaces the X's of its template with
    // random characters.
    EXPECT_TRUE(home.startsWith(QDir::tempPath() + "/quillon-test-home-")) << qPrintable(home);
    for (const auto location : {QStandardPaths::GenericConfigLocation,
                                QStandardPaths::GenericDataLocation,
                                QStandardPaths::GenericCacheLocation}) {
        const QString folder = QStandardPaths::writableLocation(location);
        SCOPED_TRACE(folder.toStdString());
        // The slash keeps a sibling folder whose name merely begins like the home's from passing.
        EXPECT_TRUE(folder.startsWith(home + "/"));
    }
}

TEST(TestIsolation, TheBackendAndTheHubAreOnTheLoopbackUnlessATestSaysOtherwise)
{
    for (const char* variable : {"QUILLON_API", "QUILLON_HUB"}) {
        SCOPED_TRACE(variable);
        // TestIsolation keeps a variable that already has a value, so this holds only when the run
        // set neither address beforehand.
        EXPECT_EQ(qEnvironmentVariable(variable), "http://127.0.0.1:9");
    }
}

// The shell's exit code, and the refusal log's text, empty also when no log file was made.
struct Attempt {
    int status;
    QString log;
};

// Opens a connection from a child shell with the refusal preloaded; bash's /dev/tcp calls connect.
Attempt connectFromChild(const QString& host, quint16 port)
{
    QTemporaryDir folder;
    // A fresh folder for each attempt, so the log holds nothing from an earlier one.
    const QString logPath = folder.filePath("outside.log");
    QProcess shell;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Set for the child alone; this process's own connections are not affected by it.
    environment.insert("LD_PRELOAD", QUILLON_OUTSIDE_CONNECTIONS);
    environment.insert("QUILLON_OUTSIDE_LOG", logPath);
    shell.setProcessEnvironment(environment);
    // The redirection is the shell's only command, so a failed connect becomes a non-zero exit
    // code and a successful one gives 0.
    shell.start("bash", {"-c", QString("exec 3<>/dev/tcp/%1/%2").arg(host).arg(port)});
    constexpr int kShellDeadlineMs = 10'000;
    shell.waitForFinished(kShellDeadlineMs);
    QFile log(logPath);
    const QString logged = log.open(QIODevice::ReadOnly) ? QString::fromUtf8(log.readAll()) : "";
    return {shell.exitCode(), logged};
}

TEST(OutsideConnections, AnAddressOrNameOutsideTheLoopbackIsRefusedAtOnceAndLogged)
{
    // An address is logged with its port and the program's name, a host name without the port. The
    // whole log is compared, so a second line for one attempt would fail too.
    struct Case {
        const char* host;
        const char* logged;
    };
    // A TEST-NET address is never routed: without the refusal the attempt would hang.
    const Case cases[] = {
        {"192.0.2.1", "192.0.2.1 443 bash\n"},
        {"example.com", "example.com bash\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.host);
        const Attempt attempt = connectFromChild(c.host, 443);
        EXPECT_NE(attempt.status, 0);
        EXPECT_EQ(attempt.log, c.logged);
    }
}

TEST(OutsideConnections, TheLoopbackIsLeftAlone)
{
    QTcpServer server;
    // With no port given, the system picks a free one. Nothing accepts the connection: the kernel
    // completes it from the listen queue, so the child succeeds even while this thread is blocked
    // waiting for it.
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost));
    for (const char* host : {"127.0.0.1", "localhost"}) {
        SCOPED_TRACE(host);
        const Attempt attempt = connectFromChild(host, server.serverPort());
        EXPECT_EQ(attempt.status, 0);
        EXPECT_EQ(attempt.log, "");
    }
}

} // namespace
