// The cache file of the paste-domain lists and their fetch.
#include "paste/PasteDomains.h"

#include "core/Executor.h"
#include "core/IsoDate.h"
#include "core/ScopedOverride.h"
#include "paste/CachedJsonFile.h"
#include "services/Backend.h"

namespace quillon::PasteDomains {

namespace {

constexpr double kFetchTimeout = 10;
constexpr std::chrono::seconds kWriteWait{5};

std::optional<QStringList> stringArray(const JsonValue& value)
{
    if (!value.isArray())
        return std::nullopt;
    QStringList strings;
    for (const JsonValue& element : value.toArray()) {
        if (!element.isString())
            return std::nullopt;
        strings << element.toString();
    }
    return strings;
}

JsonArray toArray(const QStringList& strings)
{
    JsonArray array;
    for (const QString& each : strings)
        array.push_back(each);
    return array;
}

// Nothing is taken from a file in part: any fault makes the whole cache empty.
std::optional<Cache> decode(const JsonObject& object)
{
    const std::optional<QStringList> reported = stringArray(object.value("reported"));
    if (!reported)
        return std::nullopt;
    Cache cache{.reported = *reported};
    if (object.contains("fetchedAt")) {
        const std::optional<QString> text = object.value("fetchedAt").stringValue();
        cache.fetchedAt = text ? parseIsoDate(*text) : std::nullopt;
        if (!cache.fetchedAt)
            return std::nullopt;
    }
    if (object.contains("list")) {
        const JsonValue& list = object.value("list");
        const std::optional<QStringList> images = stringArray(list["images"]);
        const std::optional<QStringList> text = stringArray(list["text"]);
        const std::optional<std::int64_t> version = exactInteger(list["version"]);
        if (!list.isObject() || !images || !text || !version)
            return std::nullopt;
        cache.list = List{.version = int(*version), .images = *images, .text = *text};
    }
    return cache;
}

JsonObject encode(const Cache& cache)
{
    JsonObject object;
    if (cache.fetchedAt)
        object.insert(QStringLiteral("fetchedAt"), isoDate(*cache.fetchedAt));
    if (cache.list)
        object.insert(QStringLiteral("list"), JsonObject{{"images", toArray(cache.list->images)},
                                                         {"text", toArray(cache.list->text)},
                                                         {"version", cache.list->version}});
    object.insert(QStringLiteral("reported"), toArray(cache.reported));
    return object;
}

} // namespace

// Main executor only.
struct Store::State
{
    CachedJsonFile<Cache> file{{.fileName = QStringLiteral("paste-domains.json"),
                                .queueLabel = "quillon.pastedomains",
                                .switchWait = kWriteWait,
                                .decode = decode,
                                .encode = encode}};
    bool fetching = false;
};

Store::Store()
    : m_state(std::make_shared<State>())
{
}

Store& store()
{
    return ScopedOverride<Store>::required("paste-domain lists' cache");
}

namespace {

Store::State& state()
{
    return *store().state();
}

} // namespace

QString cacheFile()
{
    return state().file.path();
}

const Cache& loadCache()
{
    return state().file.value();
}

void saveCache(Cache cache)
{
    state().file.store(std::move(cache));
}

void refreshIfStale()
{
    requireMainExecutor("PasteDomains::refreshIfStale");
    if (!isStale(loadCache().fetchedAt, currentClock().wallTime()) || state().fetching)
        return;
    state().fetching = true;
    spawn(mainExecutor(), fetchList());
}

Task<void> fetchList()
{
    Executor& home = mainExecutor();
    // The store may go while the answer is out (the program's end, a test's).
    const std::weak_ptr<Store::State> fetchedFor = store().state();
    const Backend::RequestOptions options{
        .timeout = kFetchTimeout, .anonymous = true, .device = false};
    const QString path = QStringLiteral("api/paste-domains");
    const QString method = QStringLiteral("GET");
    const Backend::Reply<JsonObject> answer = co_await Backend::request(path, method, options);
    co_await on(home);
    const std::shared_ptr<Store::State> fetched = fetchedFor.lock();
    if (!fetched)
        co_return;
    fetched->fetching = false;
    // Any failure: the lists stay as they are; the next web paste asks again.
    const std::optional<List> lists = answer ? parseList(*answer) : std::nullopt;
    if (!lists)
        co_return;
    Cache cache = fetched->file.value();
    cache.list = *lists;
    cache.fetchedAt = currentClock().wallTime();
    fetched->file.store(std::move(cache));
}

void storeList(const List& list, std::optional<WallTime> fetchedAt)
{
    Cache cache = loadCache();
    cache.list = list;
    cache.fetchedAt = fetchedAt;
    saveCache(std::move(cache));
    state().file.waitForWrites();
}

void useCacheFile(const QString& path)
{
    state().file.useFile(path);
}

bool fetching()
{
    return state().fetching;
}

} // namespace quillon::PasteDomains
