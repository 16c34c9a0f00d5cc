#pragma once
// RecordingDiag: the collector of one dictation's diagnostics — stage timings and values — that
// becomes the session's ".diag.json" and the properties of the "recording" telemetry event.
//
// One instance per dictation, shared by reference. The dictation controller makes one when a
// recording stops and publishes it as `current` until the dictation has finished; components
// working for that dictation read `current` once, keep the reference, and add their values
// from any thread. Every read and write of the stages and values holds the collector's lock.
//
// Values are JSON values by construction, so the whole map always serialises.

#include "core/Clock.h"
#include "core/Json.h"

#include <QString>

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>

namespace quillon {

// An error text as the diagnostics store it: the home folder shown as "~", vendor names masked,
// cut to 300 characters (graphemes), then masked again. Also for other places that keep error
// texts the same way.
QString maskErrorText(QStringView text);

// The counts a recording's diagnostics store.
struct RecordingCounts
{
    std::int64_t points = 0; // pointing gestures shown
    std::int64_t words = 0;  // of the session's history item
};

class RecordingDiag
{
public:
    // Starts at the clock's now with the initial values: "transcriber" "none", "polish"
    // "skipped", "paste" "none", "target" "agent".
    RecordingDiag();
    RecordingDiag(const RecordingDiag&) = delete;
    RecordingDiag& operator=(const RecordingDiag&) = delete;

    // The diagnostics of the dictation in progress, or null.
    static std::shared_ptr<RecordingDiag> current();
    static void setCurrent(std::shared_ptr<RecordingDiag> diag);

    // Whole milliseconds since the start under the stage name; a repeated name keeps the latest.
    void stage(const QString& name);
    void set(const QString& key, JsonValue value);
    // Stores maskErrorText(text).
    void setMasked(const QString& text, const QString& key);
    // Stores "points" and "words".
    void setCounts(const RecordingCounts& counts);

    // The values plus "stages_ms" and "elapsed_ms", copied under the lock.
    JsonObject lockedSnapshot() const;
    // Writes ".diag.json" into the folder atomically: the snapshot plus "version" and
    // "started_at", pretty-printed with sorted keys and "/" escaped. A failure leaves no file and
    // is not reported.
    void write(const QString& sessionFolder) const;

    WallTime startedAt() const { return m_startedAt; }

private:
    JsonObject snapshotWhileLocked() const;
    std::int64_t millisecondsSinceStart() const;

    mutable std::mutex m_lock;
    const double m_start;
    const WallTime m_startedAt;
    std::map<QString, std::int64_t> m_stages;
    JsonObject m_values;
};

} // namespace quillon
