/*
 * Takes the shared account through one fixed sequence against the mock backend: signed out, signed
 * in, refused, then the sign-in service down and back, and last how a folder with a failed
 * transcription is judged. The groups run in order on the same account, and each starts from the
 * state the one before left. Within a group the mock is told its answer first, then a request or
 * probe brings that answer to the account, then the case is judged. One failed flag passes through
 * all the groups and decides the exit status.
 */
#include "diagnostics/account/AccountScenarios.h"

#include "account/Account.h"
#include "account/AccountSettings.h"
#include "account/SignInProof.h"
#include "core/Files.h"
#include "diagnostics/account/AccountCheckHarness.h"
#include "diagnostics/account/AccountProbes.h"
#include "diagnostics/account/OnboardingStepScenarios.h"
#include "diagnostics/support/CaseLines.h"
#include "platform/Defaults.h"
#include "services/Backend.h"
#include "services/CloudGate.h"
#include "services/FeatureSwitches.h"
#include "services/HttpStatus.h"
#include "services/L.h"
#include "services/SessionFiles.h"
#include "session/SessionMeta.h"
#include "speech/SpeechCredentials.h"
#include "speech/TranscriptOutput.h"

#include <QDir>
#include <QUrlQuery>

namespace quillon::diagnostics {

namespace {

using account::AccessTokenStore;
using account::Account;
using CloudGate::Block;

const QString kTranscriptionModeKey = QStringLiteral("transcriptionMode");
const QString kSttTokenRecord = QStringLiteral("stt-token");
const QString kPolishRecord = QStringLiteral("polish");
constexpr int kRecordingSuffixBytes = 6;

QString currentBearer()
{
    // Read at each comparison, because a sign-in or a refusal changes the stored token.
    return expectedBearer(AccessTokenStore::shared().currentToken());
}

Task<void> requestCredential(std::optional<QString> recording = std::nullopt)
{
    // Only what the mock recorded, and the account's reaction, are judged.
    (void)co_await Backend::sttToken(std::move(recording));
}

// Cases 2 to 8: signed out, sign-in, the token and recording id on requests, the refusals.
Task<bool> signInAndRefusals(bool& failed)
{
    Account& account = Account::shared();
    reportCase(account.needsSignIn() && CloudGate::current() == Block::signIn && !cloudAllowed(),
               QStringLiteral("没登录：要登录，云端关着"), failed);
    const QUrl login = account.startSignIn(QStringLiteral("google"));
    reportCase(login.hasQuery() && login.query().contains(QStringLiteral("method=google")),
               QStringLiteral("登录页带 method=google"), failed);
    // The cases below need a stored token, so a missing redirect ends the whole check instead of
    // failing them one by one.
    if (!co_await signInThroughMock(login, WithoutRedirect::giveUp)) {
        printLine(QStringLiteral("✗ 模拟后台没跳回"));
        co_return false;
    }

    co_await requestCredential();
    JsonObject last = co_await mockLast(kSttTokenRecord);
    reportCase(last.value("auth").stringValue() == currentBearer(),
               QStringLiteral("/api/stt-token 带 Authorization: Bearer qn_…"), failed);

    const QString sentence = QStringLiteral("um hello there my friend");
    const auto polished = co_await polishOneSentence(sentence);
    last = co_await mockLast(kPolishRecord);
    // Two things are judged: the mock's record shows which header was sent, and the model name
    // "mock" on the returned transcript shows that the answer was used.
    reportCase(last.value("auth").stringValue() == currentBearer() &&
                   polished.transcript.polishModel == u"mock",
               QStringLiteral("/api/polish 带令牌，整理了"), failed);

    // The random tail differs from run to run, so a record left in the mock by an earlier run
    // cannot pass for this one.
    const QString recording =
        QStringLiteral("rec-1") + account::randomBase64URL(kRecordingSuffixBytes);
    co_await requestCredential(recording);
    last = co_await mockLast(kSttTokenRecord);
    reportCase(last.value("body").toObject().value("recording").stringValue() == recording,
               QStringLiteral("stt-token 带上录制编号"), failed);

    const JsonObject updateRefusal{{"stt", 426}};
    // The mock must be set before the request, since the refusal reaches the account as the answer
    // to an ordinary credential request. The wait then gives the account time to take it in.
    co_await mockSet(updateRefusal);
    co_await requestCredential();
    co_await waitUntil([&] { return account.updateRequired(); });
    reportCase(account.updateRequired() && CloudGate::current() == Block::update && !cloudAllowed(),
               QStringLiteral("426：要更新，云端关掉"), failed);

    const JsonObject signInRefusal{{"stt", 401}};
    // Comes last in the group because the 401 takes the token away, and the earlier cases compare
    // requests with a stored token.
    co_await mockSet(signInRefusal);
    co_await requestCredential();
    co_await waitUntil([&] { return !account.signedIn(); });
    reportCase(!account.signedIn() && !AccessTokenStore::shared().currentToken() &&
                   account.needsSignIn(),
               QStringLiteral("401 sign_in_required：删掉令牌、要重新登录"), failed);
    co_return true;
}

// Cases 21 to 24: the sign-in service down and back; no token is not an unreadable one.
Task<void> signInServiceAndKeychain(bool& failed)
{
    Account& account = Account::shared();
    // The update refusal of the earlier group stays for the process; these cases are about the
    // sign-in service alone.
    account.setUpdateRequired(false);
    const QUrl login = account.startSignIn();
    const JsonObject normalCredential{{"stt", 200}};
    // The refusal cases left the mock set to answer credential requests with 401; this puts it
    // back to 200.
    co_await mockSet(normalCredential);
    co_await signInThroughMock(login, WithoutRedirect::waitAnyway);
    // Signing in and straight out again replaces the state the refusal left with that of an
    // ordinary sign-out.
    account.signOut();

    const JsonObject serviceDown{{"auth_down", true}};
    co_await mockSet(serviceDown);
    // Setting the mock does not by itself tell the account anything; the probe does, here and
    // again once the service is back.
    co_await account.probeSignIn();
    reportCase(account.needsSignIn() && account.signInServiceDown(),
               QStringLiteral("登录服务 404：先让用本机转写录"), failed);

    const QUrl again = account.startSignIn();
    // Without a redirect there is nothing to exchange; the wait below then runs its course and the
    // case judges whatever error the account holds.
    if (const auto callback = co_await followLogin(again))
        account.handleCallback(*callback);
    // exchanging() is also false before an exchange begins, so the error is needed to show that
    // one has ended.
    co_await waitUntil([&] { return !account.exchanging() && account.error().has_value(); });
    // The gate only has to be something other than signIn, so both none and update would pass.
    reportCase(
        account.error() == L(QStringLiteral("account.serviceDown2")) &&
            account.signInServiceDown() && CloudGate::current() != Block::signIn,
        QStringLiteral("换令牌 404：说登录服务用不了（不说“链接过期”），也不因为没登录挡住云端"),
        failed);

    const JsonObject serviceBack{{"auth_down", false}};
    co_await mockSet(serviceBack);
    co_await account.probeSignIn();
    reportCase(!account.signInServiceDown(), QStringLiteral("登录服务回来了：照常要求登录"),
               failed);

    forgetAccountTraces();
    // Takes away the cloud mode that runAccountScenarios stored before the first group.
    platform::settings()->remove(kTranscriptionModeKey);
    // Read the keychain itself, not the cache the removal set.
    AccessTokenStore::shared().resetCache();
    const bool notFound =
        AccessTokenStore::shared().read().state == account::TokenRead::State::notFound;
    reportCase(notFound,
               notFound ? QStringLiteral("钥匙串里没有令牌：当没登录（找不到和读不出来分开算）")
                        : QStringLiteral("钥匙串读出了东西"),
               failed);
}

// Every write replaces the whole file; a failure shows in the cases' expectations.
void writeEvents(const QString& folder, const QByteArray& text)
{
    writeAtomically(QDir(folder).filePath(SessionFiles::kEvents), text);
}

// Neither form has any segments. With an error it stands for a transcription that failed, with
// nullopt for one that ran and found no words.
void writeFailedTranscript(const QString& folder, const std::optional<QString>& error)
{
    TranscriptOutput transcript;
    transcript.model = QStringLiteral("local");
    transcript.transcribeError = error;
    writeAtomically(QDir(folder).filePath(SessionFiles::kTranscript), transcript.encoded().value());
}

} // namespace

// The cases share one folder and rewrite its files in place, so each probe must run before the
// next write. No events with an error is a session to keep; no events without an error is an empty
// one; a shown click counts as something to show even though the transcription failed.
std::vector<ScenarioOutcome> failedTranscriptionCases(const QString& suffix)
{
    const QString folder =
        QDir(privateTempRoot()).filePath(QStringLiteral("quillon-fail-") + suffix);
    QDir().mkpath(folder);
    // Taken from a real 401 failure instead of a fixed text, so the case still fits when the
    // wording changes.
    const QString signInText = Backend::Failure::http(HttpStatus::kUnauthorized, {}).description();
    std::vector<ScenarioOutcome> cases;

    writeEvents(folder, {});
    writeFailedTranscript(folder, signInText);
    cases.push_back({!SessionProbes::isEmptySession(folder) &&
                         SessionProbes::transcribeError(folder) == signInText,
                     QStringLiteral("转写失败：记录留着，说明原因")});
    cases.push_back({!SessionProbes::hasShownEvents(folder),
                     QStringLiteral("转写失败、没有操作：不复制、不粘贴，胶囊提示“录音已保存”")});

    // Only the events change here; the transcript with its error stays from the step above.
    writeEvents(folder, QByteArrayLiteral(R"({"kind":"click","shown":true})"));
    cases.push_back(
        {SessionProbes::hasShownEvents(folder),
         QStringLiteral(
             "转写失败、但有截图和操作：照常复制、粘贴（文字那里写着可以稍后重新转写）")});

    writeEvents(folder, {});
    writeFailedTranscript(folder, std::nullopt);
    cases.push_back(
        {SessionProbes::isEmptySession(folder) && !SessionProbes::transcribeError(folder),
         QStringLiteral("真的什么都没说：还是“什么都没录到”")});

    removeTree(folder);
    return cases;
}

Task<int> runAccountScenarios()
{
    bool failed = false;
    reportCase(featureAccountEnabled(), QStringLiteral("功能开着（-featureAccount YES）"), failed);

    Account& account = Account::shared();
    account.showWindows = false;
    account.isBusy = [] { return true; };
    // With an openURL that does nothing, no login page opens in a browser; the check loads the
    // address itself through followLogin.
    account.neighbours.openURL = [](const QUrl&) {};
    // A sign-in left from before would make the first gate case fail, as it expects an account
    // that is signed out.
    if (account.signedIn())
        account.signOut();
    platform::settings()->setString(kTranscriptionModeKey, QStringLiteral("cloud"));
    // Sets all three answers, so that refusals left in a mock that kept running do not carry over
    // into this run.
    const JsonObject normalAnswers{{"stt", 200}, {"polish", 200}, {"me", 200}};
    co_await mockSet(normalAnswers);

    // Only a missing redirect stops the run. Failed cases let the later groups go on and show in
    // the exit status.
    if (!co_await signInAndRefusals(failed))
        co_return 1;
    for (const ScenarioOutcome& outcome : onboardingStepCases())
        reportCase(outcome.held, outcome.label, failed);
    co_await signInServiceAndKeychain(failed);
    for (const ScenarioOutcome& outcome :
         failedTranscriptionCases(account::randomBase64URL(kRecordingSuffixBytes)))
        reportCase(outcome.held, outcome.label, failed);
    printLine(failed ? QStringLiteral("有失败") : QStringLiteral("全部通过"));
    co_return failed ? 1 : 0;
}

} // namespace quillon::diagnostics
