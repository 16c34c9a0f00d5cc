#pragma once
// The telemetry queue: the pending event records, oldest first and at most 500, mirrored in
// "telemetry-queue.json" after every change, and the batches sent from it to "api/events". The
// serial queue "quillon.telemetry" owns the list, the file and the in-flight flag.
//
// Each record carries a sequence number in memory, and a finished batch removes exactly the
// records it sent: the cap trimming the oldest records, or a clear, while a batch is in flight
// never makes the finish remove newer records that were never sent.

#include "core/Executor.h"
#include "core/Json.h"
#include "core/Task.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace quillon {

class TelemetryQueue : public std::enable_shared_from_this<TelemetryQueue>
{
public:
    static constexpr std::size_t kCapacity = 500;
    static constexpr std::size_t kBatchSize = 50;
    static constexpr double kFlushDelaySeconds = 2.0;
    static constexpr double kRequestTimeoutSeconds = 10.0;

    // The queue of the active TelemetryHooks, else the one in place (the application's services
    // own it, made with make_shared, or a test's scope).
    static std::shared_ptr<TelemetryQueue> shared();

    // "telemetry-queue.json" in the application support folder, which is created when missing.
    static QString queueFile();

    explicit TelemetryQueue(QString file);

    // Appends the record on the queue and schedules a flush of its own.
    void track(JsonObject record);
    // Empties the list and writes an empty array; ordered before anything tracked afterwards.
    void clear();
    // Like clear, but an already empty list is not rewritten.
    void dropPending();

private:
    struct Record
    {
        std::uint64_t sequence;
        JsonObject event;
    };
    struct Batch
    {
        std::vector<std::uint64_t> sequences;
        JsonArray events;
    };

    // These run on m_queue only.
    void enqueue(JsonObject record);
    Batch take();
    void finish(const Batch& batch, bool sent);
    bool hasPending();
    void emptyList(bool rewriteWhenEmpty);
    void loadOnce();
    void save() const;

    void scheduleFlush();
    static Task<void> flush(std::shared_ptr<TelemetryQueue> self);
    static Task<bool> send(JsonArray events);

    SerialQueue m_queue{"quillon.telemetry"};
    const QString m_file;
    bool m_loaded = false;
    std::vector<Record> m_pending;
    std::uint64_t m_nextSequence = 1;
    bool m_inFlight = false;
};

} // namespace quillon
