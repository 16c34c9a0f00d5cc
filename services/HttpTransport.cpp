/*
 * Decides which addresses may be contacted, builds the request a redirect leads to, and hands
 * awaited exchanges to the transport in place. nextRedirectHop resolves the target and checks it
 * first, then strips a copy of the current request of what must not go along. An awaited
 * HttpExchange resumes on the executor that suspended it, whatever thread the transport completes
 * on.
 */
#include "services/HttpTransport.h"

#include "services/UrlError.h"

#include <QHostAddress>

namespace quillon {

namespace {

bool sameOrigin(const QUrl& a, const QUrl& b)
{
    return a.scheme() == b.scheme() && a.host().compare(b.host(), Qt::CaseInsensitive) == 0 &&
           a.port(a.scheme() == u"https" ? 443 : 80) == b.port(b.scheme() == u"https" ? 443 : 80);
}

} // namespace

std::optional<QByteArray> HttpRequest::header(QByteArrayView name) const
{
    for (const auto& [key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    return std::nullopt;
}

void HttpRequest::removeHeader(QByteArrayView name)
{
    std::erase_if(headers, [name](const auto& header) {
        return header.first.compare(name, Qt::CaseInsensitive) == 0;
    });
}

HttpTransport& httpTransport()
{
    return ScopedOverride<HttpTransport>::required("HTTP transport");
}

bool isLoopbackHost(const QString& host)
{
    if (host.compare(u"localhost", Qt::CaseInsensitive) == 0)
        return true;
    const QHostAddress address(host);
    // Names are not looked up: any host but "localhost" must be a literal IP address, else the
    // address is null.
    return !address.isNull() && address.isLoopback();
}

bool isPermittedAddress(const QUrl& url)
{
    if (!url.isValid() || url.host().isEmpty())
        return false;
    const QString scheme = url.scheme().toLower();
    return scheme == u"https" || (scheme == u"http" && isLoopbackHost(url.host()));
}

std::optional<QUrl> storageAddress(const QString& text)
{
    const QUrl address(text, QUrl::StrictMode);
    if (!address.isValid() || address.isRelative() || !address.userInfo().isEmpty() ||
        !isPermittedAddress(address))
        return std::nullopt;
    return address;
}

bool isRedirectStatus(int status)
{
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

RedirectHop nextRedirectHop(const HttpRequest& current, int status, const QUrl& location)
{
    const QUrl target = current.url.resolved(location);
    if (!isPermittedAddress(target)) {
        return {.error = UrlError(UrlError::appTransportSecurityRequiresSecureConnection,
                                  QStringLiteral("redirect to a plain http address refused"))};
    }
    HttpRequest next = current;
    next.url = target;
    // A 302 after a PUT stays a PUT, as do 307 and 308 for every method.
    const bool becomesGet =
        status == 303 || ((status == 301 || status == 302) && current.method == "POST");
    if (becomesGet) {
        next.method = "GET";
        next.body.clear();
        next.removeHeader("Content-Type");
    }
    if (!sameOrigin(current.url, target)) {
        next.removeHeader("Authorization");
        next.removeHeader(kPreviewBypassHeader);
    }
    return {.next = std::move(next)};
}

void HttpExchange::await_suspend(std::coroutine_handle<> handle)
{
    // Read before sending, because the completion may run on a thread with another current
    // executor.
    Executor* resumeOn = &Executor::current();
    httpTransport().send(std::move(request), [this, handle, resumeOn](HttpOutcome result) {
        outcome = std::move(result);
        // The outcome is stored before this post; once resumed, the coroutine may destroy the
        // exchange, so nothing may touch it afterwards.
        resumeOn->post([handle] { handle.resume(); });
    });
}

} // namespace quillon
