/*
 * Shared steps for checks that drive the account against a mock backend. Some set what the mock
 * answers, others read back what it recorded, and followLogin stands in for the browser by loading
 * the login page and returning where it redirects. signInThroughMock hands that address to the
 * shared account and waits for the exchange. Failed control requests are dropped or become empty
 * values, so they show only as expectations that do not hold.
 */
#include "diagnostics/account/AccountCheckHarness.h"

#include "account/Account.h"
#include "account/AccountSettings.h"
#include "platform/Defaults.h"
#include "services/Backend.h"
#include "services/HttpTransport.h"

namespace quillon::diagnostics {

namespace {

constexpr double kPollSleepSeconds = 0.1;
constexpr double kMockTimeoutSeconds = 5;
constexpr double kLoginTimeoutSeconds = 60;
const QString kGet = QStringLiteral("GET");
const QString kPost = QStringLiteral("POST");

} // namespace

Task<void> waitUntil(std::function<bool()> condition, int polls)
{
    // Every poll is made: once the condition holds the rest cost no time, and a condition that
    // turns false again is waited for again.
    for (int poll = 1; poll <= polls; ++poll)
        if (!condition())
            co_await after(Seconds(kPollSleepSeconds));
}

Task<void> mockPost(QString path, JsonObject body)
{
    // Named, not a temporary inside co_await: g++ 12 destroys such temporaries twice.
    Backend::RequestOptions options{.body = std::move(body), .timeout = kMockTimeoutSeconds};
    (void)co_await Backend::request(std::move(path), kPost, options);
}

Task<void> mockSet(JsonObject body)
{
    co_await mockPost(QStringLiteral("test/set"), std::move(body));
}

Task<JsonObject> mockState()
{
    Backend::RequestOptions options{.timeout = kMockTimeoutSeconds};
    const Backend::Reply<JsonObject> state =
        co_await Backend::request(QStringLiteral("test/state"), kGet, options);
    co_return state.valueOr(JsonObject{});
}

Task<JsonObject> mockLast(QString name)
{
    const JsonObject state = co_await mockState();
    const JsonValue& record = state.value("last").toObject().value(name);
    co_return record.isObject() ? record.toObject() : JsonObject{};
}

Task<std::optional<QUrl>> followLogin(QUrl address)
{
    HttpExchange exchange{.request = {.url = std::move(address),
                                      .timeoutSeconds = kLoginTimeoutSeconds,
                                      .redirects = HttpRequest::Redirects::report}};
    const HttpOutcome outcome = co_await exchange;
    // A reply without a Location, such as a plain page, counts as no redirect, just like a failed
    // request.
    if (!outcome.reply || outcome.reply->location.isEmpty())
        co_return std::nullopt;
    // Strict parsing makes a malformed Location invalid, and so none, where the tolerant mode
    // would try to repair it.
    const QUrl location = QUrl::fromEncoded(outcome.reply->location, QUrl::StrictMode);
    co_return location.isValid() ? std::optional(location) : std::nullopt;
}

QString expectedBearer(const std::optional<QString>& token)
{
    return QStringLiteral("Bearer ") + token.value_or(QStringLiteral("-"));
}

bool signedInAndExchanged()
{
    const account::Account& account = account::Account::shared();
    // A running exchange keeps this false, so a wait on it does not end halfway through a sign-in.
    return account.signedIn() && !account.exchanging();
}

Task<bool> signInThroughMock(QUrl login, WithoutRedirect withoutRedirect)
{
    const auto callback = co_await followLogin(std::move(login));
    if (callback)
        account::Account::shared().handleCallback(*callback);
    else if (withoutRedirect == WithoutRedirect::giveUp)
        co_return false;
    // With waitAnyway this also runs when no redirect came: 60 polls of 0.1 s, about 6 s, unless
    // the account gets signed in meanwhile.
    co_await waitUntil(signedInAndExchanged);
    // Tells whether a redirect came, not whether the sign-in succeeded; the account's state shows
    // that.
    co_return callback.has_value();
}

void forgetAccountTraces()
{
    const auto settings = platform::settings();
    for (const QString& key :
         {account::kAuthPendingKey, account::kAccountUserKey, account::kAccountCheckedAtKey})
        settings->remove(key);
    account::AccessTokenStore::shared().remove();
}

} // namespace quillon::diagnostics
