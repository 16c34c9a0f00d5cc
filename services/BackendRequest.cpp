// One backend request: built with the standard headers, sent through the transport, and its
// reply accepted only as a 200 with a JSON object.
#include "services/Backend.h"

#include "core/Clock.h"
#include "core/Result.h"
#include "services/AccountLink.h"
#include "services/AppVersion.h"
#include "services/HttpStatus.h"
#include "services/L.h"
#include "services/ProductSite.h"
#include "services/TestBuild.h"
#include "services/UrlError.h"

#include <QStringDecoder>

#include <cmath>

namespace quillon::Backend {

// Bytes that are not valid UTF-8 give an empty string instead of text with replacement characters,
// so a caller cannot tell them from an empty body.
QString bodyText(const QByteArray& body)
{
    QStringDecoder decoder(QStringDecoder::Utf8);
    QString text = decoder(body);
    return decoder.hasError() ? QString() : text;
}

namespace {

QUrl addressFor(const QString& path)
{
    // With a base path of "/v1", the path "api/x" becomes "/v1/api/x". Callers pass it without a
    // leading slash, and a "?" in it would be taken as part of the path, not as the start of a
    // query.
    QUrl url = baseURL();
    QString fullPath = url.path();
    if (!fullPath.endsWith(u'/'))
        fullPath += u'/';
    url.setPath(fullPath + path);
    return url;
}

// The error that stops a request before anything is sent to its address, if any.
std::optional<UrlError> addressError(const QUrl& url)
{
    if (!url.isValid() || url.host().isEmpty())
        return UrlError(UrlError::badURL, QStringLiteral("the backend address is not a URL"));
    if (!isPermittedAddress(url))
        return UrlError(UrlError::appTransportSecurityRequiresSecureConnection,
                        QStringLiteral("plain http is allowed only to this machine"));
    return std::nullopt;
}

std::optional<QString> bearerToken(const RequestOptions& options)
{
    // A token given in the options wins over the stored one. Without either, the request goes out
    // with no Authorization header rather than failing.
    if (options.token)
        return options.token;
    const AccountLink* account = AccountLink::installed();
    if (!account || !account->readToken)
        return std::nullopt;
    const StoredToken stored = account->readToken();
    if (stored.state != StoredToken::State::found)
        return std::nullopt;
    return stored.token;
}

Reply<HttpRequest> buildRequest(const QString& path, const QString& method,
                                          const RequestOptions& options)
{
    HttpRequest request;
    request.url = addressFor(path);
    request.method = method.toUtf8();
    request.timeoutSeconds = options.timeout;
    request.collectMetrics = bool(options.metrics);
    auto add = [&request](QByteArray name, const QString& value) {
        request.headers.emplace_back(std::move(name), value.toUtf8());
    };
    // An anonymous request leaves out both the device and the token, yet still tells the version
    // and locale.
    if (!options.anonymous && options.device)
        add("X-Quillon-Device", deviceID());
    add("X-Quillon-Version", appVersion());
    add("X-Quillon-Locale", currentUILanguage());
    if (!options.anonymous) {
        if (const auto token = bearerToken(options))
            add("Authorization", QStringLiteral("Bearer ") + *token);
    }
    // Preview deployments of the backend want the bypass value; the product's own host never
    // gets it, and only the test build sends it at all.
    if (TestBuild::isTestBuild() && request.url.host() != productHost()) {
        if (const auto bypass = TestBuild::previewBypass())
            add(kPreviewBypassHeader, *bypass);
    }
    // Every method but GET carries a JSON body, `{}` when the options have none; a body given with
    // GET is ignored.
    if (method != u"GET") {
        const JsonObject body = options.body.value_or(JsonObject{});
        if (!holdsOnlyFiniteNumbers(body))
            return Failure::unsendable(
                QStringLiteral("the request body holds a number JSON cannot carry"));
        add("Content-Type", QStringLiteral("application/json"));
        request.body = writeJson(body);
    }
    return request;
}

std::optional<QString> tokenSent(const HttpRequest& request, const RequestOptions& options)
{
    if (options.anonymous)
        return std::nullopt;
    const auto authorization = request.header("Authorization");
    if (!authorization)
        return std::nullopt;
    // Drops the 7 characters of "Bearer ", so "Bearer abc" gives "abc". Taking the token from the
    // built request names the one this request carries, even if the stored token changes before
    // the reply arrives.
    return QString::fromUtf8(authorization->mid(7));
}

void handRefusalToAccount(int status, std::optional<QString> code, std::optional<QString> token)
{
    // The values are moved into the task because it outlives this call. The account is looked up
    // when the task runs, so one that is not installed by then is simply passed over.
    mainExecutor().post([status, code = std::move(code), token = std::move(token)] {
        const AccountLink* account = AccountLink::installed();
        if (account && account->handleRefusal)
            account->handleRefusal(status, code, token);
    });
}

Reply<JsonObject> evaluateReply(const QString& path, const HttpReply& reply,
                                          const std::optional<QString>& token)
{
    if (reply.status == HttpStatus::kOk) {
        const auto parsed = parseJson(reply.body);
        if (!parsed)
            return Failure::unparsable(parsed.error().message);
        if (parsed->isObject())
            return parsed->toObject();
        // An array is valid JSON of the wrong shape and counts as a bad response; a bare number or
        // string counts as unparsable.
        if (parsed->isArray())
            return Failure::badResponse();
        return Failure::unparsable(
            QStringLiteral("the reply's top level is neither an object nor an array"));
    }
    const QString text = bodyText(reply.body);
    // A refusal under "api/auth/" goes back to the caller only and is not handed to the account.
    // The test relies on `path` being relative, as `addressFor` expects it.
    if ((reply.status == HttpStatus::kUnauthorized ||
         reply.status == HttpStatus::kUpgradeRequired) &&
        !path.startsWith(u"api/auth/"))
        handRefusalToAccount(reply.status, errorCode(text), token);
    return Failure::http(reply.status, text);
}

std::int64_t millisecondsSince(double start)
{
    // Part milliseconds are dropped: 0.0129 seconds gives 12.
    return std::int64_t(std::trunc((currentClock().uptime() - start) * 1000));
}

} // namespace

// The parameters are taken by value because the coroutine's frame must own them across its
// suspensions. A body that cannot be sent returns before any metrics are reported.
Task<Reply<JsonObject>> request(QString path, QString method, RequestOptions options)
{
    Reply<HttpRequest> built = buildRequest(path, method, options);
    if (!built)
        co_return built.error();
    HttpRequest http = std::move(*built);
    http.cancel = co_await currentCancelToken();
    // Must be read before `http` is moved into the exchange below.
    const std::optional<QString> token = tokenSent(http, options);

    // A refused address is still reported to the metrics, with 0 ms and no status, although
    // nothing was sent.
    if (std::optional<UrlError> refused = addressError(http.url)) {
        const Failure failure = Failure::transport(std::move(*refused));
        if (options.metrics)
            options.metrics(Connection(0, std::nullopt, std::nullopt, failureKind(failure)));
        co_return failure;
    }

    const double start = currentClock().uptime();
    HttpExchange exchange{std::move(http), {}};
    HttpOutcome outcome = co_await exchange;
    const std::int64_t ms = millisecondsSince(start);

    if (outcome.error) {
        const Failure failure = Failure::transport(*outcome.error);
        if (options.metrics)
            options.metrics(Connection(ms, outcome.metrics, std::nullopt, failureKind(failure)));
        co_return failure;
    }
    // Reported before the reply is judged, so a 401 or a 200 with broken JSON appears here with
    // its status and no failure kind.
    if (options.metrics)
        options.metrics(Connection(ms, outcome.metrics, outcome.reply->status, std::nullopt));
    co_return evaluateReply(path, *outcome.reply, token);
}

} // namespace quillon::Backend
