/*
 * Answers whether images pasted into a site landed there lately, from a map of verdicts by site
 * key held in the store in place. lookup and record both go through load, so the file is read on
 * first use; record then merges, trims and hands the result to the store for writing. Age is
 * checked on lookup as well as on trimming, so a verdict that expires between writes is no longer
 * given out.
 */
#include "paste/WebImageMemory.h"

#include "core/IsoDate.h"
#include "core/ScopedOverride.h"
#include "paste/PasteDomains.h"

#include <algorithm>

namespace quillon::WebImageMemory {

namespace {

const QString kOkKey = QStringLiteral("ok");
const QString kAtKey = QStringLiteral("at");
constexpr auto kWriteWait = std::chrono::seconds(2);

double ageSeconds(const Entry& entry, WallTime now)
{
    return std::chrono::duration<double>(now - entry.at).count();
}

bool isValid(const Entry& entry, WallTime now)
{
    // The end is exclusive: a failed verdict exactly 604800 seconds old has expired. One dated
    // later than now has a negative age and counts as valid.
    return ageSeconds(entry, now) < (entry.ok ? kLandedLifetimeSeconds : kFailedLifetimeSeconds);
}

// One faulty site makes the whole memory empty.
std::optional<Entries> decode(const JsonObject& object)
{
    Entries entries;
    for (const JsonMember& member : object.members()) {
        const JsonValue& ok = member.value[kOkKey];
        const std::optional<QString> at = member.value[kAtKey].stringValue();
        const std::optional<WallTime> date = at ? parseIsoDate(*at) : std::nullopt;
        if (!member.value.isObject() || !ok.isBool() || !date)
            return std::nullopt;
        entries[member.key] = Entry{ok.toBool(), *date};
    }
    return entries;
}

JsonObject encode(const Entries& entries)
{
    JsonObject object;
    for (const auto& [key, entry] : entries)
        object.insert(key, JsonObject{{kAtKey, isoDate(entry.at)}, {kOkKey, entry.ok}});
    return object;
}

// Main executor only.
CachedJsonFile<Entries>& memoryFile()
{
    return ScopedOverride<Store>::required("web image memory").file();
}

} // namespace

Store::Store()
    : m_file({.fileName = QStringLiteral("web-images.json"),
              .queueLabel = "quillon.webimages",
              .switchWait = kWriteWait,
              .decode = decode,
              .encode = encode})
{
}

QString currentFile()
{
    return memoryFile().path();
}

const Entries& load()
{
    return memoryFile().value();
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
    // Sites found only in the file are kept, and for a site in both, the memory wins a tie because
    // of the >= below.
    Entries merged = memoryFile().readFile();
    for (const auto& [key, entry] : load()) {
        const auto onFile = merged.find(key);
        if (onFile == merged.end() || entry.at >= onFile->second.at)
            merged[key] = entry;
    }
    // Set after the merge, the new verdict replaces the site's entry whatever that entry's date.
    merged[PasteDomains::hostKey(host)] = Entry{ok, at};
    memoryFile().store(trimmed(std::move(merged), at));
}

Entries trimmed(Entries entries, WallTime now)
{
    // Expired entries go first, so they don't use up the limit: 310 entries with 20 expired leave
    // 290, and nothing more is dropped.
    std::erase_if(entries, [now](const auto& item) { return !isValid(item.second, now); });
    if (entries.size() <= kMostEntries)
        return entries;
    std::vector<std::pair<WallTime, QString>> byAge;
    for (const auto& [key, entry] : entries)
        byAge.emplace_back(entry.at, key);
    // Pairs sort by time, then by key, so equal times still give a fixed order. Of 303 valid
    // entries the first 3 are erased.
    std::sort(byAge.begin(), byAge.end());
    const std::size_t excess = entries.size() - kMostEntries;
    for (std::size_t i = 0; i < excess; ++i)
        entries.erase(byAge[i].second);
    return entries;
}

void useFile(const QString& path)
{
    memoryFile().useFile(path);
}

} // namespace quillon::WebImageMemory
