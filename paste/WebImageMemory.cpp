#include "paste/WebImageMemory.h"

#include "core/Executor.h"
#include "core/IsoDate.h"
#include "core/Json.h"
#include "paste/PasteDomains.h"
#include "paste/QueuedFileWriter.h"
#include "platform/Paths.h"

#include <QFile>

#include <algorithm>

namespace quillon::WebImageMemory {

namespace {

const QString kFileName = QStringLiteral("web-images.json");
const QString kOkKey = QStringLiteral("ok");
const QString kAtKey = QStringLiteral("at");
constexpr auto kWriteWait = std::chrono::seconds(2);

// Main executor only.
struct State
{
    std::optional<Entries> memory;
    std::optional<QString> file;
    QueuedFileWriter writer{"quillon.webimages", kWriteWait};
};

State& state()
{
    static State shared;
    return shared;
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
    state().writer.write(currentFile(), encode(*state().memory));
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
    state().writer.restart();
    state().file = path;
    state().memory.reset();
}

} // namespace quillon::WebImageMemory
