#pragma once
// The real HTTP transport: one libcurl multi handle served by one thread, so requests run side by
// side, reuse connections and never block the caller's executor. TLS verification is always on;
// redirects are followed here, hop by hop, under nextRedirectHop.

#include "services/HttpTransport.h"
#include "services/UrlError.h"

#include <memory>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <vector>

namespace quillon {

// The UrlError of a libcurl result code (a CURLcode); `replyTooLarge` tells a refused reply from
// another write error.
UrlError urlErrorForCurl(int code, bool replyTooLarge = false);

class CurlTransport : public HttpTransport
{
public:
    CurlTransport();
    ~CurlTransport() override;
    CurlTransport(const CurlTransport&) = delete;
    CurlTransport& operator=(const CurlTransport&) = delete;

    void send(HttpRequest request, Completion done) override;

private:
    struct Exchange;

    void serve();
    void startHop(std::unique_ptr<Exchange> exchange);
    void finishHop(void* easy, int result);
    void complete(std::unique_ptr<Exchange> exchange, HttpOutcome outcome);

    void* m_multi;
    std::mutex m_lock;
    std::vector<std::unique_ptr<Exchange>> m_incoming;
    bool m_stopping = false;
    // Touched by the serving thread only.
    std::unordered_map<void*, std::unique_ptr<Exchange>> m_active;
    std::thread m_thread;
};

} // namespace quillon
