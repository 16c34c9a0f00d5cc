#include "services/RecordingDiag.h"

#include "core/Files.h"
#include "core/IsoDate.h"
#include "core/Text.h"
#include "platform/Paths.h"
#include "services/AppVersion.h"
#include "services/HistoryItem.h"
#include "services/SessionFiles.h"
#include "services/Vendor.h"

namespace quillon {

namespace {

constexpr qsizetype kMaskedTextLength = 300;

std::mutex g_sharedLock; // guards the process-wide value below
std::shared_ptr<RecordingDiag> g_current;

bool isShownPoint(const JsonValue& event)
{
    if (!event.isObject())
        return false;
    const JsonObject& object = event.toObject();
    static const QStringList kinds = {"click", "drag", "scroll", "hover", "point", "move"};
    const JsonValue& kind = object.value(QStringLiteral("kind"));
    const bool decodes = kind.isString() && kinds.contains(kind.toString()) &&
                         object.value(QStringLiteral("t")).isNumber() &&
                         object.value(QStringLiteral("x")).isNumber() &&
                         object.value(QStringLiteral("y")).isNumber();
    const JsonValue& shown = object.value(QStringLiteral("shown"));
    if (!decodes || !(shown.isNull() || shown.isBool()))
        return false;
    return kind.toString() == u"point" && shown.toBool(true);
}

} // namespace

QString maskErrorText(QStringView text)
{
    QString masked = text.toString();
    const QString home = platform::paths::home();
    if (home.size() > 1)
        masked.replace(home, QStringLiteral("~"));
    // Masking before the cut too keeps a name that the cut would split from escaping.
    masked = Vendor::mask(masked);
    masked = text::cutGraphemes(masked, kMaskedTextLength);
    return Vendor::mask(masked);
}

std::int64_t shownPointCount(const QString& sessionFolder)
{
    const FileRead read = readRegularFile(sessionFolder + u'/' + SessionFiles::events,
                                          SessionFiles::kTextFileLimitBytes);
    if (!read)
        return 0;
    std::int64_t count = 0;
    for (const QByteArray& line : read.bytes.split('\n')) {
        if (line.isEmpty())
            continue;
        const auto parsed = parseJson(line);
        if (parsed && isShownPoint(*parsed.value))
            ++count;
    }
    return count;
}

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
    return g_current;
}

void RecordingDiag::setCurrent(std::shared_ptr<RecordingDiag> diag)
{
    std::lock_guard guard(g_sharedLock);
    g_current = std::move(diag);
}

std::int64_t RecordingDiag::millisecondsSinceStart() const
{
    return std::int64_t((currentClock().hostTime() - m_start) * 1000.0);
}

void RecordingDiag::stage(const QString& name)
{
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

void RecordingDiag::setCounts(const QString& sessionFolder)
{
    const std::int64_t points = shownPointCount(sessionFolder);
    set(QStringLiteral("points"), points);
    // The history's own count, so diagnostics and statistics report one number.
    const auto item = HistoryItem::load(sessionFolder);
    set(QStringLiteral("words"), item ? item->words : std::int64_t(0));
}

JsonObject RecordingDiag::snapshotWhileLocked() const
{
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
    writeAtomically(sessionFolder + u'/' + SessionFiles::diagnostics, bytes);
}

} // namespace quillon
