/*
 * Converts usage records between history items, memory and JSON. An item gives the basic figures,
 * and clean-up counts are joined to it by the item's id. Writing leaves out optional members that
 * have no value; reading accepts a record only as a whole, so one bad member rejects it rather
 * than producing a partly filled entry.
 */
#include "history/UsageEntry.h"

#include "core/IsoDate.h"

namespace quillon::history {

namespace {

// A value of another JSON type gives none, not 0, so that the record can be rejected.
std::optional<double> number(const JsonValue& value)
{
    return value.isNumber() ? std::optional(value.toDouble()) : std::nullopt;
}

} // namespace

UsageEntry UsageEntry::fromItem(const HistoryItem& item)
{
    UsageEntry entry;
    entry.key = item.id;
    entry.date = item.date;
    entry.words = item.words;
    entry.typingSeconds = item.typingSeconds;
    entry.duration = item.duration;
    entry.shots = item.shots.size();
    entry.points = item.points;
    entry.pasted = item.pasted;
    // The app is taken over only when it is known whether the text was pasted; a mark of false is
    // enough, since this tests for a value and not for true.
    if (item.pasted) {
        entry.app = item.app;
        entry.bundleID = item.bundleID;
    }
    return entry;
}

// An item without a record in `counts` keeps both clean-up fields empty, as does one whose record
// holds no count.
UsageEntry UsageEntry::fromItem(const HistoryItem& item, const CleanupCounts& counts)
{
    UsageEntry entry = fromItem(item);
    const auto found = counts.constFind(item.id);
    if (found != counts.constEnd())
        entry.setCleanup(*found);
    return entry;
}

// Sets both fields together; none clears earlier values, and a count of 0 stays distinct from
// none.
void UsageEntry::setCleanup(const std::optional<CleanupCount>& count)
{
    fillers = count ? std::optional(count->fillers) : std::nullopt;
    fixes = count ? std::optional(count->fixes) : std::nullopt;
}

JsonValue UsageEntry::toJson() const
{
    JsonObject object{
        {"key", key},           {"date", isoDate(date)},
        {"words", words},       {"typingSeconds", typingSeconds},
        {"duration", duration}, {"shots", shots},
        {"points", points},
    };
    if (app)
        object.insert("app", *app);
    if (bundleID)
        object.insert("bundleID", *bundleID);
    if (pasted)
        object.insert("pasted", *pasted);
    if (fillers)
        object.insert("fillers", *fillers);
    if (fixes)
        object.insert("fixes", *fixes);
    return object;
}

std::optional<UsageEntry> UsageEntry::fromJson(const JsonValue& value)
{
    if (!value.isObject())
        return std::nullopt;
    const JsonObject& object = value.toObject();
    const auto key = object.value("key").stringValue();
    const auto date = parseIsoDate(object.value("date").toString());
    const auto words = exactInteger(object.value("words"));
    const auto typingSeconds = number(object.value("typingSeconds"));
    const auto duration = number(object.value("duration"));
    const auto shots = exactInteger(object.value("shots"));
    const auto points = exactInteger(object.value("points"));
    // These seven members are required. A 0 passes, since the tests ask whether a value was read,
    // not whether it is above zero.
    if (!key || !date || !words || !typingSeconds || !duration || !shots || !points)
        return std::nullopt;

    // Filled by position, so the order of the first seven fields in UsageEntry must match this
    // list; the optional fields start empty.
    UsageEntry entry{*key, *date, *words, *typingSeconds, *duration, *shots, *points};
    const auto string = [](const JsonValue& v) { return v.stringValue(); };
    const auto boolean = [](const JsonValue& v) {
        return v.isBool() ? std::optional(v.toBool()) : std::nullopt;
    };
    // Stops at the first member that cannot be read; the fields filled until then are dropped with
    // the entry.
    const bool optionalsRead = readOptionalMember(object, "app", entry.app, string) &&
                               readOptionalMember(object, "bundleID", entry.bundleID, string) &&
                               readOptionalMember(object, "pasted", entry.pasted, boolean) &&
                               readOptionalMember(object, "fillers", entry.fillers, exactInteger) &&
                               readOptionalMember(object, "fixes", entry.fixes, exactInteger);
    if (!optionalsRead)
        return std::nullopt;
    return entry;
}

} // namespace quillon::history
