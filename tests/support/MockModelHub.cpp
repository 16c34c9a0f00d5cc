/*
 * Answers GET requests from a map of files that tests fill in, on a server thread of its own. The
 * handler copies a file's entry under m_lock, uses up one count each of its pending cuts and
 * corruptions, and builds the reply from that copy with the lock released. A setter called during
 * a transfer therefore changes later requests, not the one under way.
 */
#include "tests/support/MockModelHub.h"

#include <httplib.h>

#include <chrono>
#include <memory>
#include <optional>
#include <thread>

namespace quillon::testing {

namespace {
constexpr auto kTrickleGap = std::chrono::milliseconds(5);
}

MockModelHub::MockModelHub()
    : m_server(std::make_unique<httplib::Server>())
{
    m_server->Get(".*", [this](const httplib::Request& request, httplib::Response& response) {
        const std::string range = request.get_header_value("Range");
        File file;
        {
            std::lock_guard guard(m_lock);
            // Recorded before the lookup, so a request answered with 404 shows up in requests()
            // too.
            m_requests.push_back({request.path, range});
            const auto found = m_files.find(request.path);
            if (found == m_files.end()) {
                response.status = 404;
                return;
            }
            // Copied before the counters drop, so the copy still counts this transfer: with cuts
            // at 1, this one is cut and the next is whole.
            file = found->second;
            if (found->second.cuts > 0)
                --found->second.cuts;
            if (found->second.corruptions > 0)
                --found->second.corruptions;
        }
        // Shares its data with the map's entry until the write below detaches it, so the stored
        // bytes stay intact. Of 10 bytes, the one at index 5 changes.
        QByteArray body = file.bytes;
        if (file.corruptions > 0 && !body.isEmpty())
            body[body.size() / 2] = char(body[body.size() / 2] ^ 0x5A);
        // cpp-httplib answers a "Range" request itself (206 and the slice) from the whole body.
        const qint64 cutAfter = file.cuts > 0 ? file.cutAfter : -1;
        if (cutAfter < 0 && !file.trickles) {
            response.set_content(body.constData(), std::size_t(body.size()),
                                 "application/octet-stream");
            return;
        }
        // Where this transfer started: the first offset asked of the provider.
        auto start = std::make_shared<std::optional<std::size_t>>();
        // The provider runs after this handler has returned, so it holds copies, not references to
        // locals.
        const bool fromStart = file.cutsFromStart;
        const bool trickles = file.trickles;
        response.set_content_provider(
            std::size_t(body.size()), "application/octet-stream",
            [body, cutAfter, fromStart, trickles, start](std::size_t at, std::size_t length,
                                                         httplib::DataSink& sink) {
                if (!*start)
                    *start = at;
                if (trickles) {
                    std::this_thread::sleep_for(kTrickleGap);
                    length = 1;
                }
                // With cutAfter at 100 and a transfer resumed at 400, the cut falls at 500 when
                // counted from the start; otherwise it falls at 100, already passed, and no body
                // byte is sent.
                const std::size_t cutAt = cutAfter < 0
                                              ? std::size_t(body.size())
                                              : (fromStart ? **start : 0) + std::size_t(cutAfter);
                const std::size_t end = at + length;
                if (end > cutAt) {
                    if (at < cutAt)
                        sink.write(body.constData() + at, cutAt - at);
                    return false; // drops the connection mid-body
                }
                return sink.write(body.constData() + at, end - at);
            });
    });
    // Binding before the thread starts makes the port known to address() at once.
    m_port = m_server->bind_to_any_port("127.0.0.1");
    m_thread = std::thread([this] { m_server->listen_after_bind(); });
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!m_server->is_running() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

MockModelHub::~MockModelHub()
{
    // Makes listen_after_bind() return; without it the join would not end.
    m_server->stop();
    m_thread.join();
}

QString MockModelHub::address() const
{
    return QStringLiteral("http://127.0.0.1:%1").arg(m_port);
}

void MockModelHub::serve(const std::string& path, QByteArray bytes)
{
    std::lock_guard guard(m_lock);
    // Replaces the bytes alone: cuts, trickling and corruptions set earlier for the path stay.
    m_files[path].bytes = std::move(bytes);
}

void MockModelHub::cutAfter(const std::string& path, qint64 bytes, int count)
{
    std::lock_guard guard(m_lock);
    m_files[path].cutAfter = bytes;
    m_files[path].cutsFromStart = false;
    m_files[path].cuts = count;
}

void MockModelHub::cutEachAfter(const std::string& path, qint64 bytes, int count)
{
    std::lock_guard guard(m_lock);
    m_files[path].cutAfter = bytes;
    m_files[path].cutsFromStart = true;
    m_files[path].cuts = count;
}

void MockModelHub::trickle(const std::string& path)
{
    std::lock_guard guard(m_lock);
    m_files[path].trickles = true;
}

void MockModelHub::corrupt(const std::string& path, int count)
{
    std::lock_guard guard(m_lock);
    m_files[path].corruptions = count;
}

std::vector<MockModelHub::Request> MockModelHub::requests() const
{
    std::lock_guard guard(m_lock);
    return m_requests;
}

} // namespace quillon::testing
