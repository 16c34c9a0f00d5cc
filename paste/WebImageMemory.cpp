#include "paste/WebImageMemory.h"

#include "core/Executor.h"
#include "core/Files.h"
#include "core/IsoDate.h"
#include "core/Json.h"
#include "paste/PasteDomains.h"
#include "platform/Paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <condition_variable>
#include <memory>
#include <mutex>

namespace quillon::WebImageMemory {

namespace {

const QString kFileName = QStringLiteral("web-images.json");
const QString kOkKey = QStringLiteral("ok");
const QString kAtKey = QStringLiteral("at");
constexpr auto kWriteWait = std::chrono::seconds(2);

// Counts the writes queued and not yet done, so switching files can wait for them.
struct PendingWrites
{
    std::mutex lock;
    std::condition_variable done;
    int count = 0; // guarded by lock
};

struct State
{
    std::optional<Entries> memory;
    std::optional<QString> file;
    PendingWrites pending;
    // Made on first use and again after a switch of file, so it runs on the time base (real or
    // a test's virtual one) of the file's users.
    std::unique_ptr<SerialQueue> queue;
};

State& state()
{
    static State shared;
    return shared;
}

SerialQueue& writeQueue()
{
    std::unique_ptr<SerialQueue>& queue = state().queue;
    if (!queue)
        queue = std::make_unique<SerialQueue>("quillon.webimages");
    return *queue;
}

double ageSeconds(const Entry& entry, WallTime now)
{
    return std::chrono::duration<double>(now - entry.at).count();
}

bool isValid(const Entry& entry, WallTime now)
{
    return ageSeconds(entry, now) < (entry.ok ? kLandedLifetimeSeconds : kFailedLifetimeSeconds);
}

Entries readFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const JsonParseResult parsed = parseJson(file.readAll());
    if (!parsed.value || !parsed.value->isObject())
        return {};
    Entries entries;
    for (const JsonMember& member : parsed.value->toObject().members()) {
        const JsonValue& ok = member.value[kOkKey];
        const std::optional<QString> at = member.value[kAtKey].stringValue();
        const std::optional<WallTime> date = at ? parseIsoDate(*at) : std::nullopt;
        if (!member.value.isObject() || !ok.isBool() || !date)
            return {};
        entries[member.key] = Entry{ok.toBool(), *date};
    }
    return entries;
}

QByteArray encode(const Entries& entries)
{
    JsonObject object;
    for (const auto& [key, entry] : entries)
        object.insert(key, JsonObject{{kAtKey, isoDate(entry.at)}, {kOkKey, entry.ok}});
    return writeJson(object, {.sortedKeys = true});
}

void queueWrite(const QString& path, QByteArray bytes)
{
    PendingWrites& pending = state().pending;
    {
        std::lock_guard guard(pending.lock);
        ++pending.count;
    }
    writeQueue().post([path, bytes = std::move(bytes), &pending] {
        QDir().mkpath(QFileInfo(path).absolutePath());
        writeAtomically(path, bytes); // a failed write leaves the memory current for this run
        std::lock_guard guard(pending.lock);
        --pending.count;
        pending.done.notify_all();
    });
}

} // namespace

QString currentFile()
{
    return state().file.value_or(platform::paths::applicationSupport() + u'/' + kFileName);
}

const Entries& load()
{
    State& shared = state();
    if (!shared.memory)
        shared.memory = readFile(currentFile());
    return *shared.memory;
}

std::optional<bool> lookup(const QString& host)
{
    const Entries& entries = load();
    const auto found = entries.find(PasteDomains::hostKey(host));
    if (found == entries.end() || !isValid(found->second, currentClock().wallTime()))
        return std::nullopt;
    return found->second.ok;
}

void record(const QString& host, bool ok, WallTime at)
{
    Entries merged = readFile(currentFile());
    for (const auto& [key, entry] : load()) {
        const auto onFile = merged.find(key);
        if (onFile == merged.end() || entry.at >= onFile->second.at)
            merged[key] = entry;
    }
    merged[PasteDomains::hostKey(host)] = Entry{ok, at};
    state().memory = trimmed(std::move(merged), at);
    queueWrite(currentFile(), encode(*state().memory));
}

Entries trimmed(Entries entries, WallTime now)
{
    std::erase_if(entries, [now](const auto& item) { return !isValid(item.second, now); });
    if (entries.size() <= kMostEntries)
        return entries;
    std::vector<std::pair<WallTime, QString>> byAge;
    for (const auto& [key, entry] : entries)
        byAge.emplace_back(entry.at, key);
    std::sort(byAge.begin(), byAge.end());
    const std::size_t excess = entries.size() - kMostEntries;
    for (std::size_t i = 0; i < excess; ++i)
        entries.erase(byAge[i].second);
    return entries;
}

void useFile(const QString& path)
{
    PendingWrites& pending = state().pending;
    {
        std::unique_lock guard(pending.lock);
        pending.done.wait_for(guard, kWriteWait, [&pending] { return pending.count == 0; });
    }
    state().queue.reset();
    {
        // A write its queue never ran (a test's virtual time that was not advanced) is gone.
        std::lock_guard guard(pending.lock);
        pending.count = 0;
    }
    state().file = path;
    state().memory.reset();
}

} // namespace quillon::WebImageMemory
