// The timing facts of one backend request and their place in the recording's diagnostics.
#include "services/Backend.h"
#include "services/HttpStatus.h"

#include <cmath>

namespace quillon::Backend {

namespace {

// Searches from the end, so with a network load followed by a hop of another type the network load
// is still chosen. The pointer refers into the given metrics and is valid only as long as they
// are; it is null when there are no hops.
const HttpTransaction* factsHop(const HttpMetrics& metrics)
{
    const auto& hops = metrics.transactions;
    for (auto hop = hops.rbegin(); hop != hops.rend(); ++hop) {
        if (hop->fetchType == HttpTransaction::FetchType::networkLoad)
            return &*hop;
    }
    return hops.empty() ? nullptr : &hops.back();
}

} // namespace

Connection::Connection(std::int64_t ms, const std::optional<HttpMetrics>& metrics,
                       std::optional<int> status, std::optional<QString> failure)
    : ms(ms)
    , status(status)
    , failure(std::move(failure))
{
    const HttpTransaction* hop = metrics ? factsHop(*metrics) : nullptr;
    if (!hop)
        return;
    reused = hop->reusedConnection;
    // Both times are needed for a difference. They are in seconds and the result is cut to whole
    // milliseconds: 0.0129 s becomes 12.
    if (hop->connectStart && hop->connectEnd)
        connectMs = std::int64_t(std::trunc((*hop->connectEnd - *hop->connectStart) * 1000));
}

void Connection::record(RecordingDiag& into) const
{
    into.set(QStringLiteral("polish_req_ms"), ms);
    if (reused)
        into.set(QStringLiteral("polish_conn_reused"), *reused);
    if (connectMs)
        into.set(QStringLiteral("polish_connect_ms"), *connectMs);
    // A status of 200 is left out, so a missing entry means either success or no reply;
    // "polish_req_failed" tells the two apart.
    if (status && *status != HttpStatus::kOk)
        into.set(QStringLiteral("polish_req_status"), *status);
    if (failure)
        into.set(QStringLiteral("polish_req_failed"), *failure);
}

} // namespace quillon::Backend
