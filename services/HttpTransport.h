#pragma once
// The seam under the backend client: one HTTP exchange in, one outcome out. The real transport
// speaks libcurl; tests put a scripted one in place. A transport follows redirects itself, under
// the rules of nextRedirectHop.

#include "core/CancelToken.h"
#include "core/Executor.h"
#include "core/Files.h"
#include "core/ScopedOverride.h"
#include "services/UrlError.h"

#include <QByteArray>
#include <QUrl>

#include <coroutine>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace quillon {

// The header that lets requests into the backend's preview deployments: a credential like
// "Authorization".
inline constexpr char kPreviewBypassHeader[] = "x-vercel-protection-bypass";

// What a reply may hold unless its request says less: the backend's largest JSON answers.
inline constexpr qsizetype kDefaultReplyLimitBytes = 32 * 1024 * 1024;

struct HttpRequest
{
    QUrl url;
    QByteArray method = "GET";
    std::vector<std::pair<QByteArray, QByteArray>> headers;
    QByteArray body;
    // A body streamed from this open file, from its start to its end, in place of `body`.
    std::shared_ptr<FileDescriptor> bodyFile;
    double timeoutSeconds = 60;
    // A reply body longer than this ends the exchange unread (dataLengthExceedsMaximum).
    qsizetype replyLimitBytes = kDefaultReplyLimitBytes;
    // Collect per-hop timing facts for the outcome.
    bool collectMetrics = false;
    // Follow redirects, or hand the redirect reply back with its Location.
    enum class Redirects { follow, report };
    Redirects redirects = Redirects::follow;
    CancelToken cancel;

    std::optional<QByteArray> header(QByteArrayView name) const;
    void removeHeader(QByteArrayView name);
};

// The timing facts of one hop (one request and its reply) of an exchange.
struct HttpTransaction
{
    enum class FetchType { unknown, networkLoad, localCache };
    FetchType fetchType = FetchType::networkLoad;
    bool reusedConnection = false;
    // Seconds on any one time base; absent when no connection was made (a reused one).
    std::optional<double> connectStart;
    std::optional<double> connectEnd;
};

struct HttpMetrics
{
    std::vector<HttpTransaction> transactions;
};

struct HttpReply
{
    // 0 when the reply was not an HTTP reply.
    int status = 0;
    QByteArray body;
    // The Location of a redirect reply that was reported rather than followed.
    QByteArray location;
};

// Either a reply or the error that ended the exchange.
struct HttpOutcome
{
    std::optional<HttpReply> reply;
    std::optional<UrlError> error;
    // Present when the request asked for metrics.
    std::optional<HttpMetrics> metrics;
};

class HttpTransport
{
public:
    using Completion = std::function<void(HttpOutcome)>;
    virtual ~HttpTransport() = default;
    // Starts the exchange and returns at once; `done` runs once, on any thread.
    virtual void send(HttpRequest request, Completion done) = 0;
};

// The process-wide transport: the one in place (the application's services own libcurl's, or a
// test put its own in place).
HttpTransport& httpTransport();

// co_await on a named HttpExchange sends its request on the process-wide transport and resumes
// on the executor it was sent from with the outcome. (Name it before awaiting: g++ 12 destroys
// aggregate temporaries of a co_await expression twice.)
struct HttpExchange
{
    HttpRequest request;
    HttpOutcome outcome;

    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> handle);
    HttpOutcome await_resume() { return std::move(outcome); }
};

// Test hook: puts a transport in place for one scope.
using ScopedHttpTransport = ScopedOverride<HttpTransport>;

// https, or http to this machine only (127.0.0.0/8, ::1, "localhost").
bool isPermittedAddress(const QUrl& url);
bool isLoopbackHost(const QString& host);
// An address the backend hands out for a file upload: absolute, permitted, without user info.
std::optional<QUrl> storageAddress(const QString& text);

// The request a redirect leads to, or the error that stops it. 303, and 301/302 after a POST,
// become a GET without a body; credentials ("Authorization" and the preview-bypass header) never
// follow to another origin; a redirect to a forbidden address is refused.
struct RedirectHop
{
    std::optional<HttpRequest> next;
    std::optional<UrlError> error;
};
RedirectHop nextRedirectHop(const HttpRequest& current, int status, const QUrl& location);
bool isRedirectStatus(int status);

} // namespace quillon
