/*
 * Runs two command-line checks of the process-wide account against a live backend, printing a line
 * per case or probe. The first stores a made-up token and lets the credential, polish and profile
 * requests run into the backend's refusal, then tries a random sign-in code. Its sections are
 * ordered: a refusal is expected to remove the token and sign the account out, so a section that
 * needs a token stores a fresh one first. The second works with the account already signed in and
 * prints what the profile, credential and polish requests give, without judging them.
 */
#include "diagnostics/account/BackendCheck.h"

#include "account/Account.h"
#include "account/AccountSettings.h"
#include "account/SignInProof.h"
#include "diagnostics/account/AccountCheckHarness.h"
#include "diagnostics/account/AccountProbes.h"
#include "diagnostics/support/CaseLines.h"
#include "platform/Defaults.h"
#include "services/Backend.h"
#include "services/CloudGate.h"
#include "services/HttpStatus.h"
#include "services/HttpTransport.h"
#include "services/L.h"
#include "services/TestBuild.h"
#include "speech/SpeechCredentials.h"

namespace quillon::diagnostics {

namespace {

using account::AccessTokenStore;
using account::Account;
using account::TokenRead;

// Upper limit on the polls for the sign-out. The check polls instead of looking once, because the
// account may react only after the refused request has already returned to its caller.
constexpr int kSignOutPolls = 80;
constexpr double kLoginPageTimeoutSeconds = 60;

// Each call gives a different token: "qn_" followed by fresh random base64url text. No section
// therefore reuses a token that an earlier one has already had refused.
QString throwAwayToken()
{
    return QStringLiteral("qn_") + account::randomBase64URL(account::kVerifierBytes);
}

void storeToken(const QString& token)
{
    AccessTokenStore::shared().save(token);
}

void dropToken()
{
    AccessTokenStore::shared().remove();
}

// True for every read state other than found, so it covers more than a plain "no entry" result.
bool noTokenStored()
{
    return AccessTokenStore::shared().read().state != TokenRead::State::found;
}

// The sign-in page's status (0 when no HTTP answer came); redirects are followed.
Task<int> loginPageStatus(QUrl address)
{
    HttpRequest request{.url = std::move(address), .timeoutSeconds = kLoginPageTimeoutSeconds};
    // An unset variable and an empty one are treated alike: the request then goes out without the
    // header.
    if (const auto bypass = qEnvironmentVariable("QUILLON_BYPASS"); !bypass.isEmpty())
        request.headers.emplace_back(kPreviewBypassHeader, bypass.toUtf8());
    HttpExchange exchange{.request = std::move(request)};
    const HttpOutcome outcome = co_await exchange;
    // A missing reply needs no branch in the caller: 0 differs from 200, so the login page case
    // fails and shows 0 in its label.
    co_return outcome.reply ? outcome.reply->status : 0;
}

// Both parts must match. A 401 carrying another error code, or the same code under another status,
// is not taken as the sign-in refusal.
bool isSignInRefusal(const Backend::Failure& failure)
{
    return failure.isHttp(HttpStatus::kUnauthorized) &&
           Backend::errorCode(failure.body()) == u"sign_in_required";
}

// A refusal or a bad answer: the backend answered, unlike a failed transfer or unreadable JSON.
bool isBackendAnswer(const Backend::Failure& failure)
{
    return failure.kind() == Backend::Failure::Kind::http ||
           failure.kind() == Backend::Failure::Kind::badResponse;
}

// Sorts the answer three ways: a granted credential fails the case, an answer from the backend is
// judged by its content, and a failure on the way is reported with its own description, so that a
// broken connection is not mistaken for a wrong refusal.
Task<void> checkCredentialRefusal(bool& failed)
{
    const Backend::Reply<Backend::SttTokenAnswer> credential = co_await Backend::sttToken();
    if (credential) {
        reportCase(false, QStringLiteral("无效令牌拿到了 stt 令牌"), failed);
    } else if (const Backend::Failure& failure = credential.error(); isBackendAnswer(failure)) {
        // The refusal must also be one that cloudBlock recognises, since a correct status and code
        // that give no block would leave the cloud features open.
        reportCase(isSignInRefusal(failure) &&
                       Backend::cloudBlock(failure.status(), failure.body()).has_value(),
                   QStringLiteral("stt-token：401 sign_in_required"), failed);
    } else {
        reportCase(false, QStringLiteral("stt-token 报了别的错：") + failure.description(),
                   failed);
    }
}

// Follows the same three-way split as the credential check, but works on the optional failure of
// probePolish, where no value means the polish went through. That counts as a failed case here, as
// the stored token is made up.
Task<void> checkPolishRefusal(bool& failed)
{
    const std::optional<Backend::Failure> failure = co_await probePolish();
    if (!failure)
        reportCase(false, QStringLiteral("无效令牌整理成功了"), failed);
    else if (isBackendAnswer(*failure))
        reportCase(isSignInRefusal(*failure), QStringLiteral("polish：401 sign_in_required"),
                   failed);
    else
        reportCase(false, QStringLiteral("polish 报了别的错"), failed);
}

// Prints the line of one probe of the read-out; the probe gives its failure, none when it passed.
Task<void> reportProbe(QString name, Task<std::optional<Backend::Failure>> probe)
{
    // The name and the probe are taken by value, so the coroutine owns both while it is suspended
    // here.
    const std::optional<Backend::Failure> failure = co_await probe;
    if (!failure) {
        printLine(name + QStringLiteral("：200（放行）"));
    } else if (isBackendAnswer(*failure)) {
        // Only an HTTP refusal has a status worth printing; a bad response shows 0. A 401 with
        // sign_in_required that cloudBlock recognises prints the name, "401 sign_in_required" and
        // the blocked note, while a failure without an error code shows "-" in its place.
        const bool http = failure->kind() == Backend::Failure::Kind::http;
        const auto code = Backend::errorCode(failure->body());
        const bool blocked = http && Backend::cloudBlock(failure->status(), failure->body());
        printLine(name + QStringLiteral("：") + u' ' +
                  QString::number(http ? failure->status() : 0) + u' ' +
                  code.value_or(QStringLiteral("-")) + u' ' +
                  (blocked ? QStringLiteral("（拦下）")
                           : QStringLiteral("（放行后失败，不是登录拦截）")));
    } else {
        printLine(name + QStringLiteral("：") + u' ' + failure->description());
    }
}

// Adapts the credential request to the form reportProbe takes. On success it prints the provider
// and the time limit itself, so that line comes before the "200" line of the probe.
Task<std::optional<Backend::Failure>> probeCredential()
{
    const Backend::Reply<Backend::SttTokenAnswer> answer = co_await Backend::sttToken();
    if (!answer)
        co_return answer.error();
    printLine(QStringLiteral("转写令牌：") + u' ' + answer->provider.value_or(QStringLiteral("-")) +
              QStringLiteral(" max_seconds：") + u' ' +
              (answer->maxSeconds ? QString::number(*answer->maxSeconds) : QStringLiteral("nil")));
    co_return std::nullopt;
}

QString boolText(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

} // namespace

Task<int> runBackendCheck()
{
    bool failed = false;
    printLine(QStringLiteral("后台：") + u' ' + Backend::baseURL().toString());
    // The token goes into the store before the account is asked for, because the first case is
    // about starting with a token already there: its presence alone counts as signed in until a
    // request is refused.
    storeToken(throwAwayToken());
    Account& account = Account::shared();
    account.showWindows = false;
    account.isBusy = [] { return true; };
    reportCase(account.signedIn() && CloudGate::current() == CloudGate::Block::none,
               QStringLiteral("带着（无效的）令牌启动：先当作已登录"), failed);

    const QUrl login = account.startSignIn(QStringLiteral("email"));
    const int status = co_await loginPageStatus(login);
    reportCase(status == 200,
               QStringLiteral("登录页打得开（") + login.path() + QStringLiteral("，") +
                   QString::number(status) + QStringLiteral("）"),
               failed);
    // Abandons the sign-in started above, for which no callback will come. Without these two lines
    // the later cases would run with a pending attempt and an account still waiting.
    platform::settings()->remove(account::kAuthPendingKey);
    account.setWaiting(false);

    co_await checkCredentialRefusal(failed);
    co_await waitUntil([&] { return !account.signedIn(); }, kSignOutPolls);
    // The sign-out has to reach every place that holds it: the account state, the token store, the
    // need to sign in, and the cloud gate. One of them lagging behind fails the case.
    reportCase(!account.signedIn() && noTokenStored() && account.needsSignIn() &&
                   CloudGate::current() == CloudGate::Block::signIn && !cloudAllowed(),
               QStringLiteral("删掉令牌、回到登录、云端关掉"), failed);

    // Relies on the account being signed out by the refusal above. A transcript without a polish
    // model shows that no polish took place, and the missing error shows that this was not treated
    // as a failure.
    const QString sentence = QStringLiteral("hello there my friend");
    const auto polished = co_await polishOneSentence(sentence);
    reportCase(!polished.error && !polished.transcript.polishModel,
               QStringLiteral("没登录：不整理、不算出错"), failed);

    storeToken(throwAwayToken());
    co_await checkPolishRefusal(failed);
    // The next section stores its own token, so this one is dropped whatever the polish refusal
    // did with it.
    dropToken();

    // The earlier refusal left the account signed out, so the signed-in state is put together by
    // hand. Without a token, a user and the signed-in flag, the refused refresh would have nothing
    // to undo and the case would prove nothing.
    storeToken(throwAwayToken());
    account.setUser(account::AccountUser{.id = QStringLiteral("u_check")});
    account.setSignedIn(true);
    account.setUpdateRequired(false);
    const bool refreshed = co_await account.refresh();
    reportCase(!refreshed && noTokenStored() && !account.signedIn(),
               QStringLiteral("/me：401 signed_out → 删掉令牌、要登录"), failed);

    // Both values are random, so the backend has no sign-in that matches them.
    co_await account.exchangeCode(account::randomBase64URL(account::kVerifierBytes),
                                  account::randomBase64URL(account::kVerifierBytes));
    // A missing error becomes an empty text. The comparison goes through L, so it holds in
    // whichever language the program is running.
    const QString error = account.error().value_or(QString());
    reportCase(!account.signedIn() && error == L(QStringLiteral("account.expired")),
               QStringLiteral("过期 / 不存在的 code：提示“") + error + QStringLiteral("”"), failed);

    // Reached whatever the cases gave: a failed case sets the flag and the run goes on, so the
    // clean-up is not skipped.
    forgetAccountTraces();
    printLine(failed ? QStringLiteral("有失败") : QStringLiteral("全部通过"));
    co_return failed ? 1 : 0;
}

Task<int> runAccountCheck()
{
    Account& account = Account::shared();
    account.showWindows = false;
    account.isBusy = [] { return true; };
    // With this hook empty, the read-out cannot open a browser page through it.
    account.neighbours.openURL = [](const QUrl&) {};
    printLine(QStringLiteral("后台：") + u' ' + Backend::baseURL().toString() + u' ' +
              QStringLiteral("已登录：") + u' ' + boolText(account.signedIn()));
    // The only way to exit status 1. Once an account is signed in, failed requests are printed and
    // the status stays 0.
    if (!account.signedIn())
        co_return 1;

    const bool received = co_await account.refresh();
    const auto& user = account.user();
    printLine(QStringLiteral("/me：") + u' ' +
              (received ? QStringLiteral("ok") : QStringLiteral("失败")) + u' ' +
              QStringLiteral("user id：") + u' ' + (user ? user->id : QStringLiteral("-")) + u' ' +
              QStringLiteral("登录方式：") + u' ' +
              (user && user->provider ? *user->provider : QStringLiteral("-")));
    // Printed before the probes and again after them, because a refused probe can close the gate
    // or sign the account out; the two lines show whether that happened.
    printLine(QStringLiteral("云端开关：") + u' ' + blockName(CloudGate::current()));
    co_await reportProbe(QStringLiteral("stt-token"), probeCredential());
    co_await reportProbe(QStringLiteral("polish"), probePolish());
    printLine(QStringLiteral("云端开关（之后）：") + u' ' + blockName(CloudGate::current()) + u' ' +
              QStringLiteral("仍登录：") + u' ' + boolText(account.signedIn()));
    co_return 0;
}

} // namespace quillon::diagnostics
