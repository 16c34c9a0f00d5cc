/*
 * Takes the shared account through a whole sign-in life against the mock backend: the login
 * address, callbacks that must be ignored and one that must be accepted, the token on later
 * requests, profile refreshes that succeed, fail and sign out, then sign-out and an expired code.
 * The steps build on each other, so their order is part of the check. Results are read from the
 * account, the token store and the headers the mock recorded.
 */
#include "diagnostics/account/AuthTest.h"

#include "account/Account.h"
#include "account/AccountSettings.h"
#include "diagnostics/account/AccountCheckHarness.h"
#include "diagnostics/support/CaseLines.h"
#include "platform/Defaults.h"
#include "services/L.h"

#include <QRegularExpression>
#include <QUrlQuery>

namespace quillon::diagnostics {

namespace {

using account::AccessTokenStore;
using account::Account;

// The sample address the mock backend gives its user.
const QString kSampleEmail = QStringLiteral("sample@example.com");
constexpr double kRefusalSettleSeconds = 0.8;
constexpr double kLogoutSettleSeconds = 0.5;
const QString kEventsPath = QStringLiteral("api/events");
const QString kFailNextMePath = QStringLiteral("test/fail-next-me");
const QString kSignOutNextMePath = QStringLiteral("test/signout-next-me");
const QString kExpireCodesPath = QStringLiteral("test/expire-codes");

bool base64UrlText(const QString& text)
{
    // At least one character is required, and the padding sign, plus and slash of ordinary base64
    // do not match.
    static const QRegularExpression alphabet(QStringLiteral("^[A-Za-z0-9_-]+$"));
    return alphabet.match(text).hasMatch();
}

QString expectedLoginPath()
{
    const QString code = currentUILanguage();
    // English has no prefix: en gives /login/, while de would give /de/login/.
    return code == u"en" ? QStringLiteral("/login/") : u'/' + code + QStringLiteral("/login/");
}

// The refresh cases run within seconds of the sign-in, so the stamp is moved back to make the
// "soon" rule ask for the profile.
void makeProfileStale()
{
    platform::settings()->remove(account::kAccountCheckedAtKey);
}

// Cases 1 to 10: the login address, the callbacks, the first sign-in. False when the mock did not
// redirect back, which ends the check.
Task<bool> firstSignIn(bool& failed)
{
    Account& account = Account::shared();
    const QUrl login = account.startSignIn();
    printLine(QStringLiteral("登录页：") + u' ' + login.toString());
    const QUrlQuery query(login);
    const QString challenge = query.queryItemValue(QStringLiteral("challenge"));
    const QString state = query.queryItemValue(QStringLiteral("state"));

    reportCase(login.path() == expectedLoginPath(),
               QStringLiteral("路径带界面语言前缀（") + currentUILanguage() +
                   QStringLiteral("），英文不带"),
               failed);
    // 43 is the length of 32 bytes, such as a SHA-256 digest, in base64url without padding: 256
    // bits at 6 bits a character, rounded up.
    reportCase(challenge.size() == 43 && base64UrlText(challenge),
               QStringLiteral("challenge 43 个 base64url 字符"), failed);
    reportCase(state.size() >= 8 && state.size() <= 128 && base64UrlText(state),
               QStringLiteral("state 格式"), failed);
    reportCase(account.waiting(), QStringLiteral("等着浏览器跳回"), failed);
    // The address has the right form but a foreign state. waiting() must stay true afterwards,
    // because the real callback further down still has to be accepted for this same sign-in.
    account.handleCallback(QUrl(QStringLiteral("quillon://auth?code=abc&state=wrong")));
    reportCase(!account.exchanging() && !account.signedIn() && account.waiting(),
               QStringLiteral("state 对不上的回调被忽略"), failed);
    // The return value says whether the address is a login callback at all, not whether it was
    // acted on: false is expected here, but true for the used callback that is sent again below.
    reportCase(!account.handleCallback(QUrl(QStringLiteral("https://example.com/auth?code=1"))),
               QStringLiteral("别的网址不当成登录回调"), failed);

    const auto callback = co_await followLogin(login);
    if (!callback) {
        printLine(QStringLiteral("✗ 模拟后台没跳回"));
        co_return false;
    }
    reportCase(account.handleCallback(*callback),
               QStringLiteral("收到回调 ") + callback->scheme() + QStringLiteral("://") +
                   callback->host(),
               failed);
    // The exchange goes on after handleCallback returns, so the user and the token are looked at
    // only after this wait.
    co_await waitUntil(signedInAndExchanged);
    const auto& user = account.user();
    reportCase(account.signedIn() && user && user->email == kSampleEmail &&
                   user->provider == u"google",
               QStringLiteral("换到令牌、拿到账户信息"), failed);
    const auto token = AccessTokenStore::shared().currentToken();
    reportCase(token && token->startsWith(QStringLiteral("qn_")), QStringLiteral("令牌存进钥匙串"),
               failed);
    reportCase(account.handleCallback(*callback) && !account.exchanging(),
               QStringLiteral("同一个回调再来一次：已经用过，忽略"), failed);
    co_return true;
}

// Cases 11 to 17: the token on requests, the refresh and its refusals, sign-out, an expired code.
Task<void> afterSignIn(bool& failed)
{
    Account& account = Account::shared();
    auto& tokens = AccessTokenStore::shared();

    // An empty list of events is enough: the request only has to make the mock record the header
    // it came with.
    const JsonObject noEvents{{"events", JsonArray{}}};
    co_await mockPost(kEventsPath, noEvents);
    JsonObject state = co_await mockState();
    reportCase(state.value("last_auth").stringValue() == expectedBearer(tokens.currentToken()),
               QStringLiteral("普通请求也带上 Authorization: Bearer"), failed);

    makeProfileStale();
    account.refreshIfStale(true);
    // The new name comes with the mock's profile answer, so seeing it shows that the request was
    // made and its result taken over.
    co_await waitUntil([&] { return account.user() && account.user()->name == u"Renamed"; });
    reportCase(account.user() && account.user()->name == u"Renamed",
               QStringLiteral("/api/auth/me 更新了账户信息"), failed);

    // The mock is prepared before the refresh is asked for; the other way round, the refresh could
    // still get a normal answer.
    co_await mockPost(kFailNextMePath, {});
    makeProfileStale();
    account.refreshIfStale(true);
    // A fixed pause, because nothing is expected to change: signedIn() is true from the start, so
    // waiting for it would end before the failed answer arrived.
    co_await after(Seconds(kRefusalSettleSeconds));
    reportCase(account.signedIn(), QStringLiteral("核对时 500：令牌留着"), failed);

    co_await mockPost(kSignOutNextMePath, {});
    makeProfileStale();
    account.refreshIfStale(true);
    co_await waitUntil([&] { return !account.signedIn(); });
    // A 401 has to clear the signed-in state, the stored token and the profile together, while the
    // 500 above leaves the account signed in.
    reportCase(!account.signedIn() && !tokens.currentToken() && !account.user(),
               QStringLiteral("401 signed_out：删掉令牌、显示未登录"), failed);

    // The 401 ended the first sign-in, so another one is needed before signing out can be tested.
    co_await signInThroughMock(account.startSignIn(), WithoutRedirect::waitAnyway);
    // Kept before signing out, because the store is empty afterwards and the logout request has to
    // be compared with the token just removed.
    const auto remembered = tokens.currentToken();
    account.signOut();
    reportCase(!account.signedIn() && !tokens.currentToken(),
               QStringLiteral("退出登录：本地令牌删掉"), failed);
    // The local token is gone as soon as signOut returns, but the logout request still needs time
    // to reach the mock.
    co_await after(Seconds(kLogoutSettleSeconds));
    state = co_await mockState();
    reportCase(state.value("logout_auth").stringValue() == expectedBearer(remembered),
               QStringLiteral("后台收到 logout（带着刚删掉的令牌）"), failed);

    const QUrl login = account.startSignIn();
    const auto callback = co_await followLogin(login);
    if (!callback)
        co_return;
    // The codes expire only after the redirect has delivered one, so the exchange is made with a
    // code that was issued and then ran out.
    co_await mockPost(kExpireCodesPath, {});
    account.handleCallback(*callback);
    co_await waitUntil([&] { return account.error().has_value(); });
    const QString error = account.error().value_or(QString());
    reportCase(!account.signedIn() && error == L(QStringLiteral("account.expired")),
               QStringLiteral("code 过期：提示“") + error + QStringLiteral("”"), failed);
}

} // namespace

Task<int> runAuthTest()
{
    Account& account = Account::shared();
    account.showWindows = false;
    // firstSignIn expects signedIn() to be false until its own exchange, so an earlier sign-in has
    // to go first.
    if (account.signedIn())
        account.signOut();

    bool failed = false;
    if (!co_await firstSignIn(failed))
        co_return 1;
    co_await afterSignIn(failed);
    forgetAccountTraces();
    printLine(failed ? QStringLiteral("有失败") : QStringLiteral("全部通过"));
    co_return failed ? 1 : 0;
}

} // namespace quillon::diagnostics
