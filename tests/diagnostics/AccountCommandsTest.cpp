// The account checks as commands: the administrator-flag table in process and from the entry,
// and "--auth-test" and "--backend-check" from the entry against the mock backend on loopback.
#include "account/AccessTokenStore.h"
#include "account/Account.h"
#include "account/AccountSettings.h"
#include "account/SignInProof.h"
#include "core/Files.h"
#include "core/ScopedInstance.h"
#include "core/VirtualTime.h"
#include "diagnostics/account/AccountCheckHarness.h"
#include "diagnostics/account/AccountScenarios.h"
#include "diagnostics/account/AdminGateCheck.h"
#include "diagnostics/account/BackendCheck.h"
#include "platform/MemoryDefaults.h"
#include "platform/sim/SimKeychain.h"
#include "services/CurlTransport.h"
#include "services/TestBuild.h"
#include "tests/support/MockBackend.h"
#include "tests/support/RunTask.h"
#include "tests/support/ScopedEnvironment.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QHostAddress>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

using namespace quillon;

namespace {

// The defaults are what a run that never finished gives back. -1 matches neither the 0 nor the 1
// the tests expect, so such a run cannot pass for a result.
struct CommandRun
{
    int exitCode = -1;
    QStringList lines;
};

// Runs the real executable as a child process with a home folder of its own, so no settings carry
// over from one run to another. The folder is declared before the process, so the process has
// ended before the folder is removed.
CommandRun runCommand(const QString& command, const QString& apiBase = {})
{
    QTemporaryDir home;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("HOME", home.path());
    // Set along with HOME because the inherited environment may already name these folders, and
    // they would then be used in place of the ones under the temporary home.
    environment.insert("XDG_CONFIG_HOME", home.path() + "/config");
    environment.insert("XDG_DATA_HOME", home.path() + "/data");
    environment.insert("QUILLON_PLATFORM", "sim");
    // Without an address the variable is left as it was inherited.
    if (!apiBase.isEmpty())
        environment.insert("QUILLON_API", apiBase);
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral(QUILLON_EXECUTABLE), {command});
    // False after a minute, and also when the program could not be started. A child still running
    // is killed when the QProcess is destroyed.
    if (!process.waitForFinished(60000))
        return {};
    // Only standard output is collected; what the command writes to standard error is not among
    // the lines.
    return {process.exitCode(),
            QString::fromUtf8(process.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts)};
}

TEST(WaitUntil, PollsSixtyTimesAndSleepsOnlyAfterAPollThatFails)
{
    struct Case
    {
        const char* name;
        // Polls are counted from 1, because the condition increments the counter before it passes
        // it on.
        std::function<bool(int poll)> holdsAt;
        double lastPollAt; // seconds after the start
        double endsAt;
    };
    // Each failed poll is followed by 0.1 s of sleep. Holding from the fifth means four failures,
    // so the clock stays at 0.4. Never holding puts the last poll after 59 sleeps, at 5.9, and the
    // end at 6.0. Holding only at the first two leaves 58 failures: the last poll comes at 5.7 and
    // the end at 5.8.
    const Case cases[] = {
        {"holds at once", [](int) { return true; }, 0.0, 0.0},
        {"holds from the fifth poll", [](int poll) { return poll >= 5; }, 0.4, 0.4},
        {"never holds", [](int) { return false; }, 5.9, 6.0},
        {"holds at the first two polls, then never", [](int poll) { return poll <= 2; }, 5.7, 5.8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        VirtualTime time;
        const double start = time.now();
        int polls = 0;
        double lastPollAt = -1;
        const auto condition = [&] {
            lastPollAt = time.now() - start;
            return c.holdsAt(++polls);
        };
        // The coroutine reaches its captures through the lambda object, so the lambda needs a name
        // that lives until the task is done; a temporary one would be gone at the first
        // suspension.
        const auto waitedAt = [&]() -> Task<double> {
            co_await diagnostics::waitUntil(condition);
            co_return time.now() - start;
        };
        const auto outcome = quillon::testing::runInVirtualTime(time, waitedAt(), 10, 0.05);
        ASSERT_TRUE(outcome->done);
        // Sixty in every case, even when the condition holds at once: a poll that holds skips its
        // sleep but does not end the loop.
        EXPECT_EQ(polls, 60);
        // The times are sums of 0.1, which binary floating point cannot hold exactly, hence the
        // tolerance.
        EXPECT_NEAR(lastPollAt, c.lastPollAt, 1e-6);
        EXPECT_NEAR(*outcome->value, c.endsAt, 1e-6);
    }
}

TEST(AdminGateCheck, EveryCaseHoldsForTheProfileDecoder)
{
    for (const auto& gateCase : diagnostics::adminGateCases()) {
        SCOPED_TRACE(gateCase.name.toStdString());
        EXPECT_TRUE(diagnostics::adminGateCasePasses(gateCase));
    }
    // A case that must fail, to show that the check can say no: a string in place of a bool does
    // not count as notAdmin.
    const diagnostics::AdminGateCase wrong{"a flag that is no bool",
                                           R"({"id":"u1","is_admin":"yes"})",
                                           diagnostics::AdminGateCase::Expect::notAdmin};
    EXPECT_FALSE(diagnostics::adminGateCasePasses(wrong));
}

TEST(AdminGateCheck, RunsFromTheEntry)
{
    const CommandRun run = runCommand("--admin-gate-check");
    EXPECT_EQ(run.exitCode, 0) << run.lines.join('\n').toStdString();
    ASSERT_EQ(run.lines.size(), 3);
    for (const QString& line : run.lines)
        EXPECT_TRUE(line.startsWith("✓")) << line.toStdString();
}

TEST(AuthTest, PassesAgainstTheMockBackend)
{
    // This thread blocks until the command ends, so the mock has to answer without the help of
    // this thread's event loop. It must also outlive the command.
    quillon::testing::MockBackend mock;
    const CommandRun run = runCommand("--auth-test", mock.baseAddress());
    const std::string output = run.lines.join('\n').toStdString();
    EXPECT_EQ(run.exitCode, 0) << output;
    // last() on an empty list is undefined, so the test has to stop here if nothing was printed.
    ASSERT_FALSE(run.lines.isEmpty()) << output;
    EXPECT_EQ(run.lines.last(), "全部通过") << output;
    // The exact count notices a check that was silently skipped; it has to change whenever a check
    // is added or removed.
    EXPECT_EQ(run.lines.filter(QRegularExpression("^✓ ")).size(), 17) << output;
}

TEST(AuthTest, FailsWhenNoBackendRedirects)
{
    quillon::testing::MockBackend mock;
    // A plain 200 takes the place of the redirect that the sign-in waits for, so the command must
    // give up with its own message and exit code 1.
    mock.script("/login/", quillon::testing::MockBackend::Answer{.status = 200});
    const CommandRun run = runCommand("--auth-test", mock.baseAddress());
    EXPECT_EQ(run.exitCode, 1);
    ASSERT_FALSE(run.lines.isEmpty());
    EXPECT_EQ(run.lines.last(), "✗ 模拟后台没跳回");
}

TEST(AccountScenarios, PassAgainstTheMockBackend)
{
    quillon::testing::MockBackend mock;
    const CommandRun run = runCommand("--account-scenarios", mock.baseAddress());
    const std::string output = run.lines.join('\n').toStdString();
    EXPECT_EQ(run.exitCode, 0) << output;
    ASSERT_FALSE(run.lines.isEmpty()) << output;
    EXPECT_EQ(run.lines.last(), "全部通过") << output;
    EXPECT_EQ(run.lines.filter(QRegularExpression("^✓ ")).size(), 28) << output;
    EXPECT_TRUE(run.lines.contains("✓ V5 换算（有登录这一步）：[0, 1, 2, 3, 4, 5, 5, 6, 8, 9]"))
        << output;
}

// The backend address the mock services of a dictation by hand print ("export QUILLON_API=…");
// empty when they say nothing of it within the limit.
QString mockServicesBackend(QProcess& services)
{
    constexpr int kSayLimitMs = 20000;
    // One deadline for the whole search: each wait below gets only the time that is left, so a
    // program that keeps printing other lines cannot stretch it.
    const QDeadlineTimer deadline(kSayLimitMs);
    static const QRegularExpression line(QStringLiteral("^export QUILLON_API=(\\S+)$"));
    while (!deadline.hasExpired()) {
        // Only whole lines are taken. A line still being written stays in the buffer until its end
        // arrives, so half an address is never matched.
        while (services.canReadLine()) {
            const QRegularExpressionMatch match =
                line.match(QString::fromUtf8(services.readLine()).trimmed());
            if (match.hasMatch())
                return match.captured(1);
        }
        // Also false when the program has ended, so a start that failed returns the empty address
        // without using up the limit.
        if (!services.waitForReadyRead(int(deadline.remainingTime())))
            break;
    }
    return {};
}

// The whole answer to one request of the credential, asked as a client that closes after it.
QByteArray credentialAnswer(const QString& api)
{
    constexpr int kAnswerLimitMs = 10000;
    QTcpSocket socket;
    // Only the port is taken from the address; the host is always loopback.
    socket.connectToHost(QHostAddress::LocalHost, quint16(QUrl(api).port()));
    if (!socket.waitForConnected(kAnswerLimitMs))
        return {};
    // Content-Length must match the two bytes of the body "{}". "Connection: close" makes the
    // server end the connection after its answer, and that end is what the loop below waits for.
    socket.write("POST /api/stt-token HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n"
                 "Content-Type: application/json\r\nContent-Length: 2\r\n\r\n{}");
    QByteArray answer;
    const QDeadlineTimer deadline(kAnswerLimitMs);
    while (socket.state() == QAbstractSocket::ConnectedState && !deadline.hasExpired())
        if (socket.waitForReadyRead(int(deadline.remainingTime())))
            answer += socket.readAll();
    // The last bytes can arrive together with the close, after which the loop no longer reads;
    // this picks up what is still buffered.
    return answer + socket.readAll();
}

// The services a dictation by hand runs against are the backend the account commands are run
// against too: their credential keeps the backend's records and refusals, and names the
// script's speech service.
TEST(AccountScenarios, PassAgainstTheMockServicesOfADictationByHand)
{
    // Declared before the process, so the script's folder is removed only after the services have
    // been stopped.
    QTemporaryDir scratch;
    const QString script = scratch.filePath(QStringLiteral("dictation.json"));
    ASSERT_TRUE(writeAtomically(script, R"({"provider": "elevenlabs", "text": "hello"})"));
    QProcess services;
    services.start(QStringLiteral(QUILLON_MOCK_SERVICES), {script});
    // Returns once the address has been printed, which also serves as the sign that the services
    // can be called.
    const QString api = mockServicesBackend(services);
    ASSERT_FALSE(api.isEmpty()) << services.readAllStandardError().toStdString();

    const CommandRun run = runCommand("--account-scenarios", api);
    const std::string output = run.lines.join('\n').toStdString();
    EXPECT_EQ(run.exitCode, 0) << output;
    // Compares the failed lines themselves with nothing, so a failure shows which checks went
    // wrong.
    EXPECT_EQ(run.lines.filter(QRegularExpression("^✗ ")).join(u'\n').toStdString(), "");
    ASSERT_FALSE(run.lines.isEmpty()) << output;
    EXPECT_EQ(run.lines.last(), "全部通过") << output;

    // Searches the raw answer, headers included, so the body must be written without a space after
    // the colon.
    EXPECT_TRUE(credentialAnswer(api).contains(R"("provider":"elevenlabs")"));
}

TEST(BackendCheck, SeesTheRefusalsOfAnUnknownToken)
{
    quillon::testing::MockBackend mock;
    // The real backend refuses a token it never issued; the mock is told to.
    mock.script("/api/stt-token", quillon::testing::MockBackend::Answer{
                                      .status = 401, .body = R"({"error":"sign_in_required"})"});
    mock.script("/api/polish", quillon::testing::MockBackend::Answer{
                                   .status = 401, .body = R"({"error":"sign_in_required"})"});
    mock.script("/api/auth/me", quillon::testing::MockBackend::Answer{
                                    .status = 401, .body = R"({"error":"signed_out"})"});
    mock.script("/login/", quillon::testing::MockBackend::Answer{.status = 200, .body = "<html/>"});
    const CommandRun run = runCommand("--backend-check", mock.baseAddress());
    const std::string output = run.lines.join('\n').toStdString();
    const QStringList expectedPasses = {
        "✓ stt-token：401 sign_in_required",
        "✓ 没登录：不整理、不算出错",
        "✓ polish：401 sign_in_required",
        "✓ /me：401 signed_out → 删掉令牌、要登录",
    };
    // Each text must equal a whole printed line, not just a part of one.
    for (const QString& line : expectedPasses)
        EXPECT_TRUE(run.lines.contains(line)) << line.toStdString() << "\n" << output;
    // Nothing left a cached profile behind in this fresh home, so the account starts signed out:
    // the first case fails as it should, and the refusal has no sign-in of that token to end.
    EXPECT_EQ(
        run.lines.filter(QRegularExpression("^✗ ")),
        QStringList({"✗ 带着（无效的）令牌启动：先当作已登录", "✗ 删掉令牌、回到登录、云端关掉"}))
        << output;
    // The two failures expected above are enough to make the whole command fail.
    EXPECT_EQ(run.exitCode, 1);
}

TEST(AccountScenarios, AFailedTranscriptionIsJudgedByItsReasonAndShownEvents)
{
    // Runs inside the test process. The word given here ends up in the name of the temporary
    // folder checked below.
    const std::vector<diagnostics::ScenarioOutcome> cases =
        diagnostics::failedTranscriptionCases("testcase");
    // Without this an empty list would pass, since the loop would have nothing to judge.
    ASSERT_EQ(cases.size(), 4u);
    for (const diagnostics::ScenarioOutcome& outcome : cases) {
        SCOPED_TRACE(outcome.label.toStdString());
        EXPECT_TRUE(outcome.held);
    }
    EXPECT_FALSE(QFileInfo::exists(QDir(privateTempRoot()).filePath("quillon-fail-testcase")))
        << "the folder is removed";
}

TEST(AccountCheck, SignedOutItSaysSoAndStops)
{
    quillon::testing::MockBackend mock;
    const CommandRun run = runCommand("--account-check", mock.baseAddress());
    EXPECT_EQ(run.exitCode, 1);
    // Compares the whole output, so any further line after the signed-out notice fails the test.
    EXPECT_EQ(run.lines, QStringList({"后台： " + mock.baseAddress() + " 已登录： false"}));
    EXPECT_TRUE(mock.received().empty()) << "nothing is asked of the backend";
}

// Signed in with a token in the keychain: the profile, the credential and the polish are asked
// with the token, and the account stays signed in.
TEST(AccountCheck, SignedInItAsksTheBackendWithTheToken)
{
    // Everything from here to the token is put in place before the account is made, and is undone
    // in reverse order when the test ends.
    quillon::testing::MockBackend mock;
    quillon::testing::ScopedEnvironment api{"QUILLON_API", mock.baseAddress().toUtf8()};
    const ScopedInstance<CurlTransport, HttpTransport> transport;
    auto defaults = std::make_shared<platform::MemoryDefaults>();
    platform::ScopedSettings settings{defaults};
    platform::sim::SimKeychain keychain;
    platform::ScopedKeychain useKeychain{keychain};
    const ScopedInstance<account::AccessTokenStore> tokenStore;
    TestBuildHooks build;
    const QString token = "qn_" + account::randomBase64URL(account::kVerifierBytes);
    keychain.setItem(account::AccessTokenStore::keychainService(),
                     account::AccessTokenStore::keychainAccount(), token.toUtf8());
    // Drops whatever token the store remembers, so the next read goes to the keychain and finds
    // the item just written.
    account::AccessTokenStore::shared().resetCache();
    // The cached profile is the other half of being signed in: without one the account would start
    // signed out despite the token.
    defaults->setObject("accountUser", QByteArray(R"({"id":"u1"})"));
    {
        // Lives in a block of its own, so the account is gone before the token cache is cleared
        // and before the keychain and settings are taken away.
        account::Account::Scoped scoped;
        ASSERT_TRUE(scoped.account().signedIn());
        // The command really talks to the mock over HTTP here, so it needs the running main loop
        // and not virtual time.
        const auto outcome = quillon::testing::runOnMainLoop(diagnostics::runAccountCheck(), 60);
        ASSERT_TRUE(outcome->done);
        EXPECT_EQ(outcome->get(), 0);
        EXPECT_TRUE(scoped.account().signedIn());
    }
    account::AccessTokenStore::shared().resetCache();
    for (const std::string path : {"/api/auth/me", "/api/stt-token", "/api/polish"}) {
        SCOPED_TRACE(path);
        // Empty if the path was never asked, so it must be checked before the header is read.
        const auto request = mock.lastTo(path);
        ASSERT_TRUE(request);
        EXPECT_EQ(request->header("authorization"), "Bearer " + token.toStdString());
    }
}

} // namespace
