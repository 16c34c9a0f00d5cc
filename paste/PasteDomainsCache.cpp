// The cache file of the paste-domain lists and their fetch.
#include "paste/PasteDomains.h"

#include "core/Executor.h"
#include "core/Files.h"
#include "core/IsoDate.h"
#include "platform/Paths.h"
#include "services/Backend.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <condition_variable>
#include <mutex>

namespace quillon::PasteDomains {

namespace {

const QString kFileName = QStringLiteral("paste-domains.json");
constexpr double kFetchTimeout = 10;
constexpr std::chrono::seconds kWriteWait{5};

struct PendingWrites
{
    std::mutex lock;
    std::condition_variable done;
    int count = 0; // guarded by lock
};

// Main executor only, but for the pending count, which the queue changes under its lock.
struct State
{
    std::optional<Cache> cache;
    std::optional<QString> file;
    bool fetching = false;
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
        queue = std::make_unique<SerialQueue>("quillon.pastedomains");
    return *queue;
}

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
Cache readFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const JsonParseResult parsed = parseJson(file.readAll());
    if (!parsed.value || !parsed.value->isObject())
        return {};
    const JsonObject& object = parsed.value->toObject();
    const std::optional<QStringList> reported = stringArray(object.value("reported"));
    if (!reported)
        return {};
    Cache cache{.reported = *reported};
    if (object.contains("fetchedAt")) {
        const std::optional<QString> text = object.value("fetchedAt").stringValue();
        cache.fetchedAt = text ? parseIsoDate(*text) : std::nullopt;
        if (!cache.fetchedAt)
            return {};
    }
    if (object.contains("list")) {
        const JsonValue& list = object.value("list");
        const std::optional<QStringList> images = stringArray(list["images"]);
        const std::optional<QStringList> text = stringArray(list["text"]);
        const std::optional<std::int64_t> version = exactInteger(list["version"]);
        if (!list.isObject() || !images || !text || !version)
            return {};
        cache.list = List{.version = int(*version), .images = *images, .text = *text};
    }
    return cache;
}

QByteArray encode(const Cache& cache)
{
    JsonObject object;
    if (cache.fetchedAt)
        object.insert(QStringLiteral("fetchedAt"), isoDate(*cache.fetchedAt));
    if (cache.list)
        object.insert(QStringLiteral("list"), JsonObject{{"images", toArray(cache.list->images)},
                                                         {"text", toArray(cache.list->text)},
                                                         {"version", cache.list->version}});
    object.insert(QStringLiteral("reported"), toArray(cache.reported));
    return writeJson(object, {.sortedKeys = true});
}

void waitForWrites()
{
    PendingWrites& pending = state().pending;
    std::unique_lock guard(pending.lock);
    pending.done.wait_for(guard, kWriteWait, [&pending] { return pending.count == 0; });
}

} // namespace

QString cacheFile()
{
    return state().file.value_or(platform::paths::applicationSupport() + u'/' + kFileName);
}

const Cache& loadCache()
{
    State& shared = state();
    if (!shared.cache)
        shared.cache = readFile(cacheFile());
    return *shared.cache;
}

void saveCache(Cache cache)
{
    const QByteArray bytes = encode(cache);
    state().cache = std::move(cache);
    PendingWrites& pending = state().pending;
    {
        std::lock_guard guard(pending.lock);
        ++pending.count;
    }
    writeQueue().post([path = cacheFile(), bytes, &pending] {
        QDir().mkpath(QFileInfo(path).absolutePath());
        writeAtomically(path, bytes); // a failed write leaves the cache current for this run
        std::lock_guard guard(pending.lock);
        --pending.count;
        pending.done.notify_all();
    });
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
    std::optional<JsonObject> answer;
    try {
        const Backend::RequestOptions options{
            .timeout = kFetchTimeout, .anonymous = true, .device = false};
        const QString path = QStringLiteral("api/paste-domains");
        const QString method = QStringLiteral("GET");
        answer = co_await Backend::request(path, method, options);
    } catch (...) {
        // Any failure: the lists stay as they are; the next web paste asks again.
    }
    co_await on(home);
    state().fetching = false;
    const std::optional<List> lists = answer ? parseList(*answer) : std::nullopt;
    if (!lists)
        co_return;
    Cache cache = loadCache();
    cache.list = *lists;
    cache.fetchedAt = currentClock().wallTime();
    saveCache(std::move(cache));
}

void storeList(const List& list, std::optional<WallTime> fetchedAt)
{
    Cache cache = loadCache();
    cache.list = list;
    cache.fetchedAt = fetchedAt;
    saveCache(std::move(cache));
    waitForWrites();
}

void useCacheFile(const QString& path)
{
    waitForWrites();
    state().queue.reset();
    {
        // A write its queue never ran (a test's virtual time that was not advanced) is gone.
        std::lock_guard guard(state().pending.lock);
        state().pending.count = 0;
    }
    state().file = path;
    state().cache.reset();
}

bool fetching()
{
    return state().fetching;
}

} // namespace quillon::PasteDomains
