/*
 * Keeps a list of session records in the settings and reports each one to the finish path as an
 * abort until the server settles it. Records enter through recordAborts, which also prunes the
 * list; scheduleAborts starts runAborts after a delay, and that calls sendAborts to post the due
 * records and drop the settled ones. One mutex covers each read-modify-write of the list, and a
 * separate pair of flags lets one run work at a time. Neither lock is held while a request is
 * awaited, so records can be added during a post.
 */
#include "contribution/AbortRecords.h"

#include "contribution/Consent.h"
#include "contribution/ContributeEnvironment.h"
#include "contribution/ContributePost.h"
#include "contribution/UploadQueue.h"
#include "services/Backend.h"

#include <QVariantList>
#include <QVariantMap>

#include <mutex>

namespace quillon::Contribute {

namespace {

// The session and contributor keys serve both the stored records and the request body; after and
// keep are not copied into the body.
const QString kAfter = QStringLiteral("after");
const QString kKeep = QStringLiteral("keep");
const QString kSession = QStringLiteral("session");
const QString kContributor = QStringLiteral("contributor");
const QString kAbort = QStringLiteral("abort");
const QString kFinishPath = QStringLiteral("api/contrib/finish");

// Guards the read-modify-write of the stored records.
std::mutex& recordsLock()
{
    static std::mutex lock;
    return lock;
}

// Lets a call that arrives during a run hand its work to that run instead of starting a second
// one.
struct RunnerFlags
{
    // Guards both flags.
    std::mutex lock;
    bool running = false;
    // Set by a call that found a run in progress; the run then makes another pass before it ends.
    bool again = false;
};

RunnerFlags& runner()
{
    static RunnerFlags flags;
    return flags;
}

// Records are stored as settings dictionaries; JSON is their form in code. Keys beyond the
// known ones are kept as they are, nested values included.
JsonValue jsonOf(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::Bool:
        return value.toBool();
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return std::int64_t(value.toLongLong());
    case QMetaType::Double:
    case QMetaType::Float:
        return value.toDouble();
    case QMetaType::QString:
        return value.toString();
    case QMetaType::QVariantList: {
        JsonArray array;
        for (const QVariant& item : value.toList())
            array.push_back(jsonOf(item));
        return array;
    }
    case QMetaType::QVariantMap: {
        JsonObject object;
        const QVariantMap map = value.toMap();
        for (auto field = map.cbegin(); field != map.cend(); ++field)
            object.insert(field.key(), jsonOf(field.value()));
        return object;
    }
    default:
        // A type not listed above becomes null, so it does not survive being stored again.
        return nullptr;
    }
}

QVariant variantOf(const JsonValue& value)
{
    switch (value.type()) {
    case JsonValue::Type::Bool:
        return value.toBool();
    case JsonValue::Type::Integer:
        return qint64(value.toInteger());
    case JsonValue::Type::Double:
        return value.toDouble();
    case JsonValue::Type::String:
        return value.toString();
    case JsonValue::Type::Array: {
        QVariantList list;
        for (const JsonValue& item : value.toArray())
            list.append(variantOf(item));
        return list;
    }
    case JsonValue::Type::Object: {
        QVariantMap map;
        for (const JsonMember& member : value.toObject().members())
            map.insert(member.key, variantOf(member.value));
        return map;
    }
    default:
        return {};
    }
}

// Callers hold recordsLock. The list is read whole or not at all: a single item that is not a
// dictionary makes the result empty.
std::vector<JsonObject> storedRecords()
{
    const std::optional<QVariantList> list = defaults().array(QString::fromLatin1(kAbortsKey));
    if (!list)
        return {};
    std::vector<JsonObject> records;
    for (const QVariant& item : *list) {
        if (item.typeId() != QMetaType::QVariantMap)
            return {};
        JsonObject record;
        const QVariantMap map = item.toMap();
        for (auto field = map.cbegin(); field != map.cend(); ++field)
            record.insert(field.key(), jsonOf(field.value()));
        records.push_back(std::move(record));
    }
    return records;
}

void storeRecords(const std::vector<JsonObject>& records)
{
    QVariantList list;
    for (const JsonObject& record : records) {
        QVariantMap map;
        for (const JsonMember& member : record.members())
            map.insert(member.key, variantOf(member.value));
        list.append(map);
    }
    defaults().setObject(QString::fromLatin1(kAbortsKey), list);
}

// Only a boolean true exempts a record from the age limit; a record without the key is not kept.
bool kept(const JsonObject& record)
{
    return record.value(kKeep) == JsonValue(true);
}

// Taken, or refused for good: any 4xx but 429.
bool settles(const Backend::Reply<JsonObject>& reply)
{
    // For example, 404 settles the record, while 429, 503 or a failure that is not an HTTP one
    // leaves it stored for a later run.
    if (reply)
        return true;
    const Backend::Failure& failure = reply.error();
    return failure.kind() == Backend::Failure::Kind::http && failure.status() >= 400 &&
           failure.status() < 500 && failure.status() != 429;
}

} // namespace

// Appends the new records, then prunes by age and by number before storing, all under one lock so
// that a concurrent dropAbort cannot be overwritten.
void recordAborts(const std::vector<JsonObject>& records)
{
    std::lock_guard guard(recordsLock());
    const double oldest = secondsSince1970(currentClock().wallTime()) - kAbortAgeLimitSeconds;
    std::vector<JsonObject> all = storedRecords();
    all.insert(all.end(), records.begin(), records.end());
    // A record that is not kept needs a numeric after no older than the limit. With a limit of 100
    // seconds at time 1000, 900 stays and 899 goes, as does a record with no number.
    std::erase_if(all, [&](const JsonObject& record) {
        const JsonValue& after = record.value(kAfter);
        return !kept(record) && !(after.isNumber() && after.toDouble() >= oldest);
    });
    // Over the limit, the first record not marked keep goes, and the first of all only when every
    // one is kept. With room for two, a kept A followed by B and C loses B.
    while (all.size() > std::size_t(kMaxAbortRecords)) {
        const auto first = std::find_if(all.begin(), all.end(),
                                        [](const JsonObject& record) { return !kept(record); });
        all.erase(first == all.end() ? all.begin() : first);
    }
    storeRecords(all);
}

std::vector<JsonObject> abortedSessions()
{
    std::lock_guard guard(recordsLock());
    return storedRecords();
}

// Reads the list afresh under the lock rather than taking the sender's snapshot, so records added
// during a post survive. Both values must match; a record lacking either string stays.
void dropAbort(const QString& session, const QString& contributor)
{
    std::lock_guard guard(recordsLock());
    std::vector<JsonObject> all = storedRecords();
    std::erase_if(all, [&](const JsonObject& record) {
        return record.value(kSession).stringValue() == session &&
               record.value(kContributor).stringValue() == contributor;
    });
    storeRecords(all);
}

Task<void> sendAborts(QSet<QString>& attempted)
{
    const double now = secondsSince1970(currentClock().wallTime());
    const std::vector<JsonObject> snapshot = abortedSessions();
    for (const JsonObject& record : snapshot) {
        const JsonValue& after = record.value(kAfter);
        // A record waits until its after time has come; one without a numeric after is due at
        // once.
        if (after.isNumber() && after.toDouble() > now)
            continue;
        const std::optional<QString> contributor = record.value(kContributor).stringValue();
        const std::optional<QString> session = record.value(kSession).stringValue();
        if (!contributor || !session || attempted.contains(*session))
            continue;
        // Marked before the post, so a session whose request fails is not tried again in the same
        // run.
        attempted.insert(*session);
        JsonObject body;
        body.insert(kContributor, *contributor);
        body.insert(kSession, *session);
        body.insert(kAbort, true);
        const Backend::Reply<JsonObject> reply = co_await post(
            kFinishPath, std::move(body), kAbortTimeoutSeconds, bearerToken().token, Anonymous::no);
        if (settles(reply))
            dropAbort(*session, *contributor);
    }
}

// Makes passes until no call has asked for another. The attempted set outlives the passes, so a
// repeat pass posts only sessions this run has not tried yet.
Task<void> runAborts()
{
    RunnerFlags& flags = runner();
    {
        std::lock_guard guard(flags.lock);
        if (flags.running) {
            flags.again = true;
            co_return;
        }
        flags.running = true;
        flags.again = false;
    }
    QSet<QString> attempted;
    for (;;) {
        try {
            co_await sendAborts(attempted);
        } catch (...) {
            // A stopped run lets the next one start.
            std::lock_guard guard(flags.lock);
            flags.running = false;
            throw;
        }
        std::lock_guard guard(flags.lock);
        // Testing again and clearing running under the same lock leaves no gap: a call either is
        // seen here or finds running false and starts its own run.
        if (!flags.again) {
            flags.running = false;
            co_return;
        }
        flags.again = false;
    }
}

// The delay is in seconds. The queue's callback only spawns the run on the pool and does not wait
// for the requests.
void scheduleAborts(double delay)
{
    contributeQueue().postAfter(Seconds(delay), [] { spawn(pool(), runAborts()); });
}

} // namespace quillon::Contribute
