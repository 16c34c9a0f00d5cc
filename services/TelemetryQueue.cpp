/*
 * Holds telemetry events in memory and in a JSON file, and sends them in batches. track, clear and
 * dropPending post their work to one serial queue, with a shared pointer that keeps the object
 * alive until it has run. Each tracked record also schedules a flush, which repeats take, send and
 * finish until the list is empty, a send fails, sharing is off or another flush has a batch in
 * flight. The file is read once, before the list is first used.
 */
#include "services/TelemetryQueue.h"

#include "core/Files.h"
#include "platform/Paths.h"
#include "services/Backend.h"
#include "services/LegacyMigration.h"
#include "services/Telemetry.h"

#include <algorithm>
#include <unordered_set>

namespace quillon {

std::shared_ptr<TelemetryQueue> TelemetryQueue::shared()
{
    if (TelemetryHooks* hooks = ScopedOverride<TelemetryHooks>::active()) {
        if (!hooks->m_queue)
            hooks->m_queue = std::make_shared<TelemetryQueue>(queueFile());
        return hooks->m_queue;
    }
    // shared_from_this needs an object that a shared_ptr already owns, so the queue in place
    // cannot be a plain local or member.
    return ScopedOverride<TelemetryQueue>::required("telemetry queue").shared_from_this();
}

QString TelemetryQueue::queueFile()
{
    return platform::paths::applicationSupport() + QStringLiteral("/telemetry-queue.json");
}

TelemetryQueue::TelemetryQueue(QString file)
    : m_file(std::move(file))
{
}

void TelemetryQueue::track(JsonObject record)
{
    m_queue.post([self = shared_from_this(), record = std::move(record)]() mutable {
        self->enqueue(std::move(record));
    });
    // Ten records in a row schedule ten flushes; those that find nothing pending or a batch in
    // flight simply end.
    scheduleFlush();
}

void TelemetryQueue::clear()
{
    m_queue.post([self = shared_from_this()] { self->emptyList(true); });
}

void TelemetryQueue::dropPending()
{
    m_queue.post([self = shared_from_this()] { self->emptyList(false); });
}

void TelemetryQueue::enqueue(JsonObject record)
{
    // Loading comes first, or the save below would overwrite the records an earlier run left. It
    // also puts those ahead of the new one.
    loadOnce();
    m_pending.push_back({m_nextSequence++, std::move(record)});
    // At 501 records the single oldest one goes.
    if (m_pending.size() > kCapacity)
        m_pending.erase(m_pending.begin(), m_pending.end() - kCapacity);
    save();
}

TelemetryQueue::Batch TelemetryQueue::take()
{
    loadOnce();
    Batch batch;
    // An empty batch tells flush to stop. The flag keeps two flushes from sending the same
    // records, since these stay in the list until finish.
    if (m_inFlight || m_pending.empty())
        return batch;
    m_inFlight = true;
    const std::size_t count = std::min(m_pending.size(), kBatchSize);
    for (std::size_t i = 0; i < count; ++i) {
        batch.sequences.push_back(m_pending[i].sequence);
        batch.events.push_back(m_pending[i].event);
    }
    return batch;
}

void TelemetryQueue::finish(const Batch& batch, bool sent)
{
    // Cleared after a failure as well, or no later flush could take a batch. The unsent records
    // remain for that flush.
    m_inFlight = false;
    if (!sent)
        return;
    // Matches by sequence, not position: if records 1 to 50 are in flight and the cap drops 1 to
    // 10, this removes 11 to 50 and leaves 51 onwards.
    const std::unordered_set<std::uint64_t> done(batch.sequences.begin(), batch.sequences.end());
    std::erase_if(m_pending,
                  [&done](const Record& record) { return done.count(record.sequence) > 0; });
    save();
}

bool TelemetryQueue::hasPending()
{
    loadOnce();
    return !m_pending.empty();
}

void TelemetryQueue::emptyList(bool rewriteWhenEmpty)
{
    // Marks the file as loaded before the list is emptied, so a later first load cannot bring the
    // old records back.
    loadOnce();
    if (m_pending.empty() && !rewriteWhenEmpty)
        return;
    m_pending.clear();
    save();
}

void TelemetryQueue::loadOnce()
{
    // Set before reading, so there is one attempt only. A file that cannot be read or parsed
    // counts as an empty list and is replaced by the next save.
    if (std::exchange(m_loaded, true))
        return;
    // 500 masked events come nowhere near this.
    constexpr qint64 kQueueFileLimitBytes = 16 << 20;
    const Result<QByteArray> file = readRegularFile(m_file, kQueueFileLimitBytes);
    if (!file)
        return;
    const auto parsed = parseJson(*file);
    if (!parsed || !parsed->isArray())
        return;
    const JsonArray& records = parsed->toArray();
    // One entry that is not an object rejects the whole file; no part of it is taken over.
    if (!std::all_of(records.begin(), records.end(),
                     [](const JsonValue& record) { return record.isObject(); }))
        return;
    // The file holds no sequence numbers, so records get new ones in file order.
    for (const JsonValue& record : records)
        m_pending.push_back({m_nextSequence++, record.toObject()});
}

void TelemetryQueue::save() const
{
    JsonArray records;
    records.reserve(m_pending.size());
    for (const Record& record : m_pending)
        records.push_back(record.event);
    // The folder is made on the first write, not before: the launch's move of the earlier
    // product's folder must find it missing. The queue holds masked window titles: private.
    makeSupportFolder();
    // Housekeeping: a queue that cannot be written still holds its events in memory.
    (void)writeAtomically(m_file, writeJson(JsonValue(std::move(records))), 0600);
}

void TelemetryQueue::scheduleFlush()
{
    m_queue.postAfter(Seconds(kFlushDelaySeconds),
                      [self = shared_from_this()] { spawn(self->m_queue, flush(self)); });
}

// The pointer is taken by value so that the coroutine's frame owns the queue object across the
// await. Sharing is tested again before each batch: 120 records go as 50, 50 and 20, and switching
// off in between stops the rest.
Task<void> TelemetryQueue::flush(std::shared_ptr<TelemetryQueue> self)
{
    // Runs on the queue; the request's await lets the queue serve other work meanwhile.
    while (shareUsageDataEnabled()) {
        const Batch batch = self->take();
        if (batch.events.empty())
            co_return;
        const bool sent = co_await send(batch.events);
        self->finish(batch, sent);
        if (!sent || !self->hasPending())
            co_return;
    }
}

// True means the batch can leave the list, which covers both accepted and permanently refused
// events; false keeps it for a later flush.
Task<bool> TelemetryQueue::send(JsonArray events)
{
    JsonObject body;
    body.insert(QStringLiteral("events"), std::move(events));
    // Sent only for an explicit choice; under the regional default the member is absent.
    if (shareUsageDataExplicit())
        body.insert(QStringLiteral("consent"), true);
    Backend::RequestOptions options{.body = std::move(body), .timeout = kRequestTimeoutSeconds};
    const Backend::Reply<JsonObject> answer = co_await Backend::request(
        QStringLiteral("api/events"), QStringLiteral("POST"), std::move(options));
    if (answer)
        co_return true;
    // The backend will never take these: drop them. Anything else may pass later.
    co_return answer.error().isHttp(400) || answer.error().isHttp(413);
}

} // namespace quillon
