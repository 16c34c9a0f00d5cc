/*
 * Gathers the facts of one recording, such as stage times, values and masked error texts, and
 * writes them as one JSON file into the session folder. Changes and snapshots go through m_lock,
 * while the current instance is shared under a lock of its own. Writing works on a snapshot, so
 * the file work holds up no thread that is still adding facts.
 */
#include "services/RecordingDiag.h"

#include "core/Files.h"
#include "core/IsoDate.h"
#include "core/Text.h"
#include "platform/Paths.h"
#include "services/AppVersion.h"
#include "services/SessionFiles.h"
#include "services/Vendor.h"

namespace quillon {

namespace {

constexpr qsizetype kMaskedTextLength = 300;

std::mutex g_sharedLock; // guards the process-wide value below
std::shared_ptr<RecordingDiag> g_current;

} // namespace

QString maskErrorText(QStringView text)
{
    QString masked = text.toString();
    const QString home = platform::paths::home();
    // A home of "/" would turn every slash into "~", so one character is not enough.
    // "/home/me/a.wav" becomes "~/a.wav", and the length limit below counts the shortened text.
    if (home.size() > 1)
        masked.replace(home, QStringLiteral("~"));
    // Masking before the cut too keeps a name that the cut would split from escaping.
    masked = Vendor::mask(masked);
    masked = text::cutGraphemes(masked, kMaskedTextLength);
    return Vendor::mask(masked);
}

// The host time serves as the base for durations, the wall time for the date in the file. The
// preset values stand for steps that never report one.
RecordingDiag::RecordingDiag()
    : m_start(currentClock().hostTime())
    , m_startedAt(currentClock().wallTime())
    , m_values{{QStringLiteral("transcriber"), "none"},
               {QStringLiteral("polish"), "skipped"},
               {QStringLiteral("paste"), "none"},
               {QStringLiteral("target"), "agent"}}
{
}

std::shared_ptr<RecordingDiag> RecordingDiag::current()
{
    std::lock_guard guard(g_sharedLock);
    // The returned pointer keeps the instance alive even if setCurrent replaces it right after.
    return g_current;
}

void RecordingDiag::setCurrent(std::shared_ptr<RecordingDiag> diag)
{
    std::lock_guard guard(g_sharedLock);
    g_current = std::move(diag);
}

std::int64_t RecordingDiag::millisecondsSinceStart() const
{
    // Seconds become whole milliseconds with the fraction dropped: 1.2349 gives 1234.
    return std::int64_t((currentClock().hostTime() - m_start) * 1000.0);
}

void RecordingDiag::stage(const QString& name)
{
    // Read before the lock is taken, so waiting for it does not add to the stage's time. A name
    // given twice keeps the later time.
    const std::int64_t milliseconds = millisecondsSinceStart();
    std::lock_guard guard(m_lock);
    m_stages[name] = milliseconds;
}

void RecordingDiag::set(const QString& key, JsonValue value)
{
    std::lock_guard guard(m_lock);
    m_values.insert(key, std::move(value));
}

void RecordingDiag::setMasked(const QString& text, const QString& key)
{
    std::lock_guard guard(m_lock);
    m_values.insert(key, maskErrorText(text));
}

void RecordingDiag::setCounts(const RecordingCounts& counts)
{
    // One lock for both counts, so no snapshot holds a new one beside an old one.
    std::lock_guard guard(m_lock);
    m_values.insert(QStringLiteral("points"), counts.points);
    m_values.insert(QStringLiteral("words"), counts.words);
}

JsonObject RecordingDiag::snapshotWhileLocked() const
{
    // The caller must hold m_lock. The stages and the elapsed time go into this copy, which leaves
    // m_values as it was for later snapshots.
    JsonObject snapshot = m_values;
    JsonObject stages;
    for (const auto& [name, milliseconds] : m_stages)
        stages.insert(name, milliseconds);
    snapshot.insert(QStringLiteral("stages_ms"), std::move(stages));
    snapshot.insert(QStringLiteral("elapsed_ms"), millisecondsSinceStart());
    return snapshot;
}

JsonObject RecordingDiag::lockedSnapshot() const
{
    std::lock_guard guard(m_lock);
    return snapshotWhileLocked();
}

void RecordingDiag::write(const QString& sessionFolder) const
{
    JsonObject file = lockedSnapshot();
    file.insert(QStringLiteral("version"), appVersion());
    file.insert(QStringLiteral("started_at"), isoDate(m_startedAt));
    const QByteArray bytes =
        writeJson(file, {.sortedKeys = true, .pretty = true, .escapeSlashes = true});
    writeAtomically(sessionFolder + u'/' + SessionFiles::kDiagnostics, bytes);
}

} // namespace quillon
