/*
 * Runs HTTP requests through libcurl on one thread of its own. `send()` queues an exchange and
 * wakes that thread, whose loop in `serve()` starts new exchanges, drives the running transfers
 * and finishes those curl reports as done. A redirect puts the same exchange through another hop
 * with a fresh easy handle, while its deadline and hop count carry over. Each exchange that ends
 * while the loop runs leaves through `complete()`, which calls its completion on the serving
 * thread. The lock covers just the incoming queue and the stop flag; the active map belongs to the
 * serving thread until that has been joined.
 */
#include "services/CurlTransport.h"

#include "services/UrlError.h"

#include <curl/curl.h>

#include <chrono>

#include <sys/stat.h>
#include <unistd.h>

namespace quillon {

namespace {

// Ten redirects are followed; the eleventh ends the request with an error.
constexpr int kMaxRedirects = 10;
// How often a running transfer looks at its cancel token.
constexpr int kCancelPollMs = 100;

// The steady clock keeps deadlines right when the system time is changed.
double steadySeconds()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

std::once_flag g_curlInit;

} // namespace

UrlError urlErrorForCurl(int code, bool replyTooLarge)
{
    const auto result = static_cast<CURLcode>(code);
    const QString detail = QString::fromUtf8(curl_easy_strerror(result));
    switch (result) {
    case CURLE_OPERATION_TIMEDOUT:
        return UrlError(UrlError::timedOut, detail);
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
        return UrlError(UrlError::cannotFindHost, detail);
    case CURLE_COULDNT_CONNECT:
        return UrlError(UrlError::cannotConnectToHost, detail);
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR:
    case CURLE_GOT_NOTHING:
    case CURLE_PARTIAL_FILE:
    case CURLE_HTTP2:
    case CURLE_HTTP2_STREAM:
        return UrlError(UrlError::networkConnectionLost, detail);
    case CURLE_ABORTED_BY_CALLBACK:
        return UrlError(UrlError::cancelled, detail);
    // `write` refuses an oversized reply by returning 0, which curl reports as a plain write
    // error; the flag tells the two apart.
    case CURLE_WRITE_ERROR:
        return UrlError(replyTooLarge ? UrlError::dataLengthExceedsMaximum : UrlError::unknown,
                        detail);
    case CURLE_PEER_FAILED_VERIFICATION:
        return UrlError(UrlError::serverCertificateUntrusted, detail);
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_CACERT_BADFILE:
        return UrlError(UrlError::secureConnectionFailed, detail);
    case CURLE_URL_MALFORMAT:
        return UrlError(UrlError::badURL, detail);
    case CURLE_UNSUPPORTED_PROTOCOL:
        return UrlError(UrlError::unsupportedURL, detail);
    case CURLE_WEIRD_SERVER_REPLY:
        return UrlError(UrlError::badServerResponse, detail);
    default:
        return UrlError(UrlError::unknown, detail);
    }
}

// One request through all its hops. The easy handle and header list belong to the current hop.
struct CurlTransport::Exchange
{
    HttpRequest request;
    Completion done;
    // A point on the `steadySeconds()` clock, set once in `send()`, so all hops share one time
    // budget.
    double deadline = 0;
    int hops = 0;
    CURL* easy = nullptr;
    curl_slist* headers = nullptr;
    QByteArray replyBody;
    off_t bodyOffset = 0;
    bool replyTooLarge = false;
    HttpMetrics metrics;

    ~Exchange() { releaseHop(); }

    void releaseHop()
    {
        // curl does not copy the header list, so the handle that uses it goes first. Clearing both
        // pointers lets the destructor call this again after `complete()` has.
        if (easy)
            curl_easy_cleanup(easy);
        if (headers)
            curl_slist_free_all(headers);
        easy = nullptr;
        headers = nullptr;
    }

    static size_t write(char* data, size_t size, size_t count, void* self)
    {
        auto* exchange = static_cast<Exchange*>(self);
        const size_t bytes = size * count;
        // Checked before appending, so the buffer never grows past the limit. With a limit of 100
        // and 90 bytes held, 10 more are taken and 11 are refused.
        if (exchange->replyBody.size() + qsizetype(bytes) > exchange->request.replyLimitBytes) {
            exchange->replyTooLarge = true;
            return 0;
        }
        exchange->replyBody.append(data, qsizetype(bytes));
        return bytes;
    }

    // The body read from the file as curl asks for it; each hop starts again at the beginning.
    void streamBodyFile()
    {
        struct stat status
        {
        };
        const off_t size = fstat(request.bodyFile->get(), &status) == 0 ? status.st_size : 0;
        bodyOffset = 0;
        curl_easy_setopt(easy, CURLOPT_UPLOAD, 1L);
        curl_easy_setopt(easy, CURLOPT_INFILESIZE_LARGE, curl_off_t(size));
        curl_easy_setopt(easy, CURLOPT_READFUNCTION, &Exchange::read);
        curl_easy_setopt(easy, CURLOPT_READDATA, this);
    }

    static size_t read(char* into, size_t size, size_t count, void* self)
    {
        auto* exchange = static_cast<Exchange*>(self);
        // `pread` works from the exchange's own offset and leaves the descriptor's position alone,
        // so resetting `bodyOffset` is enough to send the file again. A result of 0 tells curl the
        // body has ended.
        const ssize_t got =
            pread(exchange->request.bodyFile->get(), into, size * count, exchange->bodyOffset);
        if (got < 0)
            return CURL_READFUNC_ABORT;
        exchange->bodyOffset += got;
        return size_t(got);
    }

    // curl calls this during the transfer; a non-zero result aborts it, and `urlErrorForCurl`
    // turns that into `cancelled`.
    static int progress(void* self, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
    {
        return static_cast<Exchange*>(self)->request.cancel.isCancelled() ? 1 : 0;
    }

    // Sets up the easy handle for the current hop; false when the time is already up.
    bool configure()
    {
        // With a 30 second timeout and 12 seconds spent on earlier hops, this one gets 18. The
        // check comes before the handle is made, so a false return leaves nothing to release.
        const double remaining = deadline - steadySeconds();
        if (remaining <= 0)
            return false;
        easy = curl_easy_init();
        replyBody.clear();
        const QByteArray url = request.url.toEncoded();
        curl_easy_setopt(easy, CURLOPT_URL, url.constData());
        curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
        // curl must not follow redirects itself, or they would bypass the hop limit and
        // `nextRedirectHop` in `finishHop`.
        curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 0L);
        curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
        curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
        curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(easy, CURLOPT_ACCEPT_ENCODING, "");
        // curl reads a timeout of 0 as no limit, so a remainder of 0.0004 seconds is raised to 1
        // ms.
        curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, std::max(1L, long(remaining * 1000)));
        // Keeps requests to this machine from going through a proxy set in the environment.
        if (isLoopbackHost(request.url.host()))
            curl_easy_setopt(easy, CURLOPT_NOPROXY, "*");

        if (request.method == "GET") {
            curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
        } else {
            // A custom request replaces only the method's name; what is sent as the body depends
            // on the options below.
            if (request.method != "POST")
                curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, request.method.constData());
            else
                curl_easy_setopt(easy, CURLOPT_POST, 1L);
            if (request.bodyFile)
                streamBodyFile();
            else {
                // curl keeps this pointer without copying the bytes, so `request.body` must stay
                // unchanged until the hop is released. The explicit size lets the body hold zero
                // bytes.
                curl_easy_setopt(easy, CURLOPT_POSTFIELDS, request.body.constData());
                curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE,
                                 curl_off_t(request.body.size()));
            }
        }
        for (const auto& [name, value] : request.headers)
            headers = curl_slist_append(headers, QByteArray(name + ": " + value).constData());
        // No "100-continue" round trip for the small JSON bodies sent here.
        headers = curl_slist_append(headers, "Expect:");
        curl_easy_setopt(easy, CURLOPT_HTTPHEADER, headers);

        curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &Exchange::write);
        curl_easy_setopt(easy, CURLOPT_WRITEDATA, this);
        // curl never calls the progress function, and so never sees a cancellation, unless this is
        // turned off.
        curl_easy_setopt(easy, CURLOPT_NOPROGRESS, 0L);
        curl_easy_setopt(easy, CURLOPT_XFERINFOFUNCTION, &Exchange::progress);
        curl_easy_setopt(easy, CURLOPT_XFERINFODATA, this);
        return true;
    }

    // Reads from the easy handle, so it has to run before `releaseHop()`.
    void recordHopMetrics()
    {
        if (!request.collectMetrics)
            return;
        long newConnections = 0;
        long status = 0;
        curl_off_t lookup = 0, connect = 0, secure = 0;
        curl_easy_getinfo(easy, CURLINFO_NUM_CONNECTS, &newConnections);
        curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
        curl_easy_getinfo(easy, CURLINFO_NAMELOOKUP_TIME_T, &lookup);
        curl_easy_getinfo(easy, CURLINFO_CONNECT_TIME_T, &connect);
        curl_easy_getinfo(easy, CURLINFO_APPCONNECT_TIME_T, &secure);
        HttpTransaction hop{.fetchType = HttpTransaction::FetchType::networkLoad,
                            // No new connection and yet an answer: an open one served.
                            .reusedConnection = newConnections == 0 && status > 0};
        // A new connection is made from the end of the name lookup to the end of the TLS
        // handshake (or of the TCP connect for plain http).
        if (newConnections > 0 && connect > 0) {
            // curl counts microseconds from the start of the hop. A lookup of 20000, connect of
            // 50000 and handshake end of 90000 give 0.02 to 0.09 seconds; plain http would end at
            // 0.05.
            hop.connectStart = double(lookup) / 1e6;
            hop.connectEnd = double(secure > 0 ? secure : connect) / 1e6;
        }
        metrics.transactions.push_back(hop);
    }
};

CurlTransport::CurlTransport()
{
    std::call_once(g_curlInit, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    m_multi = curl_multi_init();
    // Started last, because `serve()` uses the multi handle at once.
    m_thread = std::thread([this] { serve(); });
}

CurlTransport::~CurlTransport()
{
    {
        std::lock_guard lock(m_lock);
        m_stopping = true;
    }
    // Ends a poll that could otherwise last up to a minute. After the join no other thread touches
    // `m_active`, and the handles must leave the multi handle before they are freed.
    curl_multi_wakeup(static_cast<CURLM*>(m_multi));
    m_thread.join();
    // Exchanges still open at the end of the process are dropped unanswered.
    for (auto& [easy, exchange] : m_active)
        curl_multi_remove_handle(static_cast<CURLM*>(m_multi), static_cast<CURL*>(easy));
    m_active.clear();
    curl_multi_cleanup(static_cast<CURLM*>(m_multi));
}

void CurlTransport::send(HttpRequest request, Completion done)
{
    auto exchange = std::make_unique<Exchange>();
    // The time starts here, so waiting in the queue counts against the timeout. It is read before
    // `request` is moved away.
    exchange->deadline = steadySeconds() + request.timeoutSeconds;
    exchange->request = std::move(request);
    exchange->done = std::move(done);
    {
        std::lock_guard lock(m_lock);
        m_incoming.push_back(std::move(exchange));
    }
    // This is the multi call curl allows from another thread while the serving thread polls.
    curl_multi_wakeup(static_cast<CURLM*>(m_multi));
}

void CurlTransport::serve()
{
    auto* multi = static_cast<CURLM*>(m_multi);
    for (;;) {
        std::vector<std::unique_ptr<Exchange>> arrived;
        {
            std::lock_guard lock(m_lock);
            if (m_stopping)
                return;
            // Swapping the queue out keeps the lock short. Completions run without it, so one may
            // call `send()` again without a deadlock.
            arrived.swap(m_incoming);
        }
        for (auto& exchange : arrived)
            startHop(std::move(exchange));

        int running = 0;
        curl_multi_perform(multi, &running);
        int queued = 0;
        while (CURLMsg* message = curl_multi_info_read(multi, &queued)) {
            // The handle and result are passed by value because the message is no longer valid
            // once `finishHop` removes the handle.
            if (message->msg == CURLMSG_DONE)
                finishHop(message->easy_handle, message->data.result);
        }
        // New requests and shutdown wake the poll, so an idle thread can wait long. A cancel token
        // does not wake it, hence the short wait while transfers run.
        curl_multi_poll(multi, nullptr, 0, m_active.empty() ? 60'000 : kCancelPollMs, nullptr);
    }
}

void CurlTransport::startHop(std::unique_ptr<Exchange> exchange)
{
    if (exchange->request.cancel.isCancelled()) {
        complete(std::move(exchange), {.error = UrlError(UrlError::cancelled, "cancelled")});
        return;
    }
    if (!exchange->configure()) {
        complete(std::move(exchange), {.error = UrlError(UrlError::timedOut, "timed out")});
        return;
    }
    CURL* easy = exchange->easy;
    curl_multi_add_handle(static_cast<CURLM*>(m_multi), easy);
    // Moving the pointer does not move the exchange itself, so the addresses `configure()` gave to
    // curl stay good.
    m_active.emplace(easy, std::move(exchange));
}

void CurlTransport::finishHop(void* easy, int code)
{
    auto found = m_active.find(easy);
    if (found == m_active.end())
        return;
    std::unique_ptr<Exchange> exchange = std::move(found->second);
    m_active.erase(found);
    curl_multi_remove_handle(static_cast<CURLM*>(m_multi), static_cast<CURL*>(easy));

    // Recorded before the result is examined, so failed hops and redirects appear in the metrics
    // too.
    exchange->recordHopMetrics();
    const auto result = static_cast<CURLcode>(code);
    if (result != CURLE_OK) {
        // Built before the call, since the exchange is moved away in the same argument list.
        const UrlError error = urlErrorForCurl(result, exchange->replyTooLarge);
        complete(std::move(exchange), {.error = error});
        return;
    }
    long status = 0;
    char* location = nullptr;
    curl_easy_getinfo(exchange->easy, CURLINFO_RESPONSE_CODE, &status);
    // The string belongs to the easy handle and is gone after `releaseHop()`, so both uses below
    // copy it first.
    curl_easy_getinfo(exchange->easy, CURLINFO_REDIRECT_URL, &location);
    if (isRedirectStatus(int(status)) && location &&
        exchange->request.redirects == HttpRequest::Redirects::report) {
        HttpOutcome outcome{
            .reply = HttpReply{int(status), std::move(exchange->replyBody), QByteArray(location)}};
        complete(std::move(exchange), std::move(outcome));
        return;
    }
    if (isRedirectStatus(int(status)) && location) {
        if (++exchange->hops > kMaxRedirects) {
            complete(std::move(exchange),
                     {.error = UrlError(UrlError::httpTooManyRedirects, "too many redirects")});
            return;
        }
        RedirectHop hop = nextRedirectHop(exchange->request, int(status),
                                          QUrl::fromEncoded(QByteArray(location)));
        if (hop.error) {
            complete(std::move(exchange), {.error = hop.error});
            return;
        }
        // The old handle still points into `request.body`, so it is released before the request is
        // replaced.
        exchange->releaseHop();
        exchange->request = std::move(*hop.next);
        startHop(std::move(exchange));
        return;
    }
    // Any status counts as a reply here, a 404 as much as a 200, and so does a redirect status
    // that names no location.
    HttpOutcome outcome{.reply = HttpReply{int(status), std::move(exchange->replyBody)}};
    complete(std::move(exchange), std::move(outcome));
}

void CurlTransport::complete(std::unique_ptr<Exchange> exchange, HttpOutcome outcome)
{
    if (exchange->request.collectMetrics)
        outcome.metrics = std::move(exchange->metrics);
    exchange->releaseHop();
    // The completion is taken out and the exchange destroyed before the call, so curl's handles
    // are already freed when it runs. Slow work in it would hold up every other transfer.
    Completion done = std::move(exchange->done);
    exchange.reset();
    done(std::move(outcome));
}

} // namespace quillon
