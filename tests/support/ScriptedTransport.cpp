/*
 * Turns the test's script into answers: reply() and fail() each wrap their arguments in a step for
 * enqueue(), and send() later picks a step by URL path. One mutex guards both the queues and the
 * record of requests. send() holds it only while recording and choosing, then adjusts its own copy
 * of the step and posts it to the pool, so completions run without the lock.
 */
#include "tests/support/ScriptedTransport.h"

#include "core/Executor.h"
#include "services/UrlError.h"

namespace quillon::testing {

void ScriptedTransport::reply(const QString& path, int status, QByteArray body, double delaySeconds)
{
    enqueue(path, {.outcome = {.reply = HttpReply{status, std::move(body)}},
                   .delaySeconds = delaySeconds});
}

void ScriptedTransport::fail(const QString& path, int urlErrorCode, double delaySeconds)
{
    const UrlError error(urlErrorCode, QStringLiteral("scripted"));
    enqueue(path, {.outcome = {.error = error}, .delaySeconds = delaySeconds});
}

void ScriptedTransport::enqueue(const QString& path, Step step)
{
    std::lock_guard lock(m_lock);
    m_steps[path].push_back({std::move(step)});
}

std::vector<HttpRequest> ScriptedTransport::sent() const
{
    std::lock_guard lock(m_lock);
    return m_sent;
}

std::vector<HttpRequest> ScriptedTransport::sentTo(const QString& path) const
{
    std::vector<HttpRequest> matching;
    // sent() locks and returns a copy, so the loop walks a snapshot; taking m_lock here as well
    // would deadlock, since std::mutex is not recursive.
    for (const HttpRequest& request : sent()) {
        if (request.url.path() == path)
            matching.push_back(request);
    }
    return matching;
}

void ScriptedTransport::send(HttpRequest request, Completion done)
{
    Step step{.outcome = {.reply = HttpReply{200, "{}"}}};
    {
        std::lock_guard lock(m_lock);
        m_sent.push_back(request);
        auto& entries = m_steps[request.url.path()];
        // A used entry goes only when another follows it. With A and B queued, the first request
        // takes A, the second drops A and takes B, and the third finds B alone and takes it again.
        while (entries.size() > 1 && entries.front().used)
            entries.pop_front();
        if (!entries.empty()) {
            step = entries.front().step;
            entries.front().used = true;
        }
    }
    if (request.collectMetrics && !step.outcome.metrics)
        step.outcome.metrics = HttpMetrics{};
    // As a real transport: an answer later than the request's time limit is a time-out then.
    if (step.delaySeconds > request.timeoutSeconds) {
        // A 30-second step under a 10-second limit times out after 10; a delay equal to the limit
        // still delivers its scripted outcome.
        step.delaySeconds = request.timeoutSeconds;
        step.outcome = {.error =
                            UrlError(UrlError::timedOut, QStringLiteral("the request timed out"))};
    }
    pool().postAfter(Seconds(step.delaySeconds),
                     [done = std::move(done), outcome = std::move(step.outcome)]() mutable {
                         done(std::move(outcome));
                     });
}

} // namespace quillon::testing
