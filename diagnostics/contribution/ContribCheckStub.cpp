/*
 * Plays the backend from memory for the contribution code. `connect` points an environment's
 * token, request and upload hooks at one shared stub; `post` then records each request and takes
 * the oldest canned answer for its path, and `put` records the text of an uploaded file. Cases
 * fill the queues first, run the contribution code and read copies of the records afterwards. The
 * lock is released before a hook runs or a coroutine suspends, so a hook can call the stub's own
 * methods.
 */
#include "diagnostics/contribution/ContribCheckStub.h"

#include "core/Files.h"

#include <QUrl>

namespace quillon::diagnostics {

namespace {

// The check's parts are a few hundred bytes; images and audio are recorded without content.
constexpr qint64 kRecordedContentLimit = 1024 * 1024;

} // namespace

void ContribCheckStub::reset(Answers answers)
{
    std::lock_guard guard(m_lock);
    m_answers = std::move(answers);
    m_calls.clear();
    m_puts.clear();
    // Hooks of an earlier case must not fire in the next one, so a case installs its hooks after
    // the reset.
    m_onCall = {};
    m_onPut = {};
}

void ContribCheckStub::queueAnswers(const Answers& answers)
{
    std::lock_guard guard(m_lock);
    // With a still queued for a path and b, c passed in, the next three requests to it get a, b,
    // c. Paths missing from the argument keep their queues.
    for (auto path = answers.begin(); path != answers.end(); ++path)
        m_answers[path.key()].insert(m_answers[path.key()].end(), path->begin(), path->end());
}

void ContribCheckStub::setOnCall(OnCall hook)
{
    std::lock_guard guard(m_lock);
    m_onCall = std::move(hook);
}

void ContribCheckStub::setOnPut(OnPut hook)
{
    std::lock_guard guard(m_lock);
    m_onPut = std::move(hook);
}

void ContribCheckStub::setToken(std::optional<QString> token)
{
    std::lock_guard guard(m_lock);
    m_token = std::move(token);
}

std::optional<QString> ContribCheckStub::token() const
{
    std::lock_guard guard(m_lock);
    return m_token;
}

Task<Backend::Reply<JsonObject>> ContribCheckStub::post(QString path, JsonObject body,
                                                        std::optional<QString> token)
{
    std::optional<Answer> answer;
    int earlier = 0;
    OnCall onCall;
    {
        std::lock_guard guard(m_lock);
        // Counted before this call is added, so the first request to a path reports 0 and the
        // third reports 2, whatever went to other paths.
        for (const Call& call : m_calls)
            earlier += call.path == path ? 1 : 0;
        m_calls.push_back({path, std::move(body), std::move(token)});
        if (std::vector<Answer>& queued = m_answers[path]; !queued.empty()) {
            // The answer is taken before the hook runs, so a hook that resets or refills the
            // queues changes later requests only.
            answer = std::move(queued.front());
            queued.erase(queued.begin());
        }
        // Copied so that it can run without the guard; a hook that read `bodies` under it would
        // lock the same non-recursive mutex twice.
        onCall = m_onCall;
    }
    if (onCall)
        onCall(path, earlier);
    if (!answer)
        co_return JsonObject{};
    co_return std::move(answer->reply);
}

Task<void> ContribCheckStub::put(QUrl address, QString file)
{
    // A file that cannot be read still counts as an upload: it keeps its index and is recorded
    // with empty text.
    const Result<QString> text = readUtf8File(file, kRecordedContentLimit, Links::Refuse);
    OnPut onPut;
    int index = 0;
    {
        std::lock_guard guard(m_lock);
        // Taken in the same locked step as the append, so parallel uploads get different indexes
        // that match their places in `m_puts`.
        index = int(m_puts.size());
        m_puts.push_back({address.fileName(), text ? *text : QString()});
        onPut = m_onPut;
    }
    // The upload is already recorded here, and the caller's upload stays open until the hook's
    // task ends.
    if (onPut)
        co_await onPut(index);
}

std::vector<JsonObject> ContribCheckStub::bodies(const QString& path) const
{
    std::lock_guard guard(m_lock);
    std::vector<JsonObject> found;
    for (const Call& call : m_calls)
        if (call.path == path)
            found.push_back(call.body);
    return found;
}

// A request without a token gives an empty entry instead of being skipped, so the list has one
// entry per call to the path.
std::vector<std::optional<QString>> ContribCheckStub::tokens(const QString& path) const
{
    std::lock_guard guard(m_lock);
    std::vector<std::optional<QString>> found;
    for (const Call& call : m_calls)
        if (call.path == path)
            found.push_back(call.token);
    return found;
}

int ContribCheckStub::putCount() const
{
    std::lock_guard guard(m_lock);
    return int(m_puts.size());
}

// No value means no such upload; an empty text means one whose file was empty or unreadable.
// `lastEventsPut` gives "" for both.
std::optional<QString> ContribCheckStub::firstEventsPut() const
{
    std::lock_guard guard(m_lock);
    for (const Put& put : m_puts)
        if (put.name == QStringLiteral("events.jsonl"))
            return put.content;
    return std::nullopt;
}

QString ContribCheckStub::lastEventsPut() const
{
    std::lock_guard guard(m_lock);
    for (auto put = m_puts.rbegin(); put != m_puts.rend(); ++put)
        if (put->name == QStringLiteral("events.jsonl"))
            return put->content;
    return {};
}

QStringList ContribCheckStub::startFileNames() const
{
    // No guard is taken here because `bodies` locks the mutex itself.
    const std::vector<JsonObject> starts = bodies(QStringLiteral("api/contrib/start"));
    QStringList names;
    if (starts.empty())
        return names;
    const JsonValue& files = starts.back().value(QStringLiteral("files"));
    if (!files.isArray())
        return names;
    for (const JsonValue& file : files.toArray())
        if (const std::optional<QString> name =
                file.toObject().value(QStringLiteral("name")).stringValue())
            names.append(*name);
    return names;
}

void ContribCheckStub::connect(Contribute::ContributeEnvironment& environment,
                               const std::shared_ptr<ContribCheckStub>& self)
{
    // Each hook holds the shared pointer by value, which keeps the stub alive as long as the
    // environment has one of them.
    environment.token = [self] { return self->token(); };
    environment.post = [self](QString path, JsonObject body, std::optional<QString> token) {
        return self->post(std::move(path), std::move(body), std::move(token));
    };
    environment.put = [self](QUrl address, QString file) {
        return self->put(std::move(address), std::move(file));
    };
}

JsonArray uploadEntries(const QStringList& names)
{
    JsonArray entries;
    for (const QString& name : names) {
        JsonObject entry;
        entry.insert(QStringLiteral("name"), name);
        entry.insert(QStringLiteral("url"),
                     QString(QStringLiteral("https://storage.example.com/u/") + name));
        entry.insert(QStringLiteral("path"), QString(QStringLiteral("c/s/") + name));
        entries.push_back(std::move(entry));
    }
    return entries;
}

JsonObject standardStart()
{
    JsonObject start;
    start.insert(QStringLiteral("accept"), true);
    start.insert(QStringLiteral("uploads"),
                 uploadEntries({"session.md", "events.jsonl", "diag.json", "meta.json", "audio.m4a",
                                "1.jpg", "1.heic", "1-full.jpg", "1-full.heic", "1.txt"}));
    return start;
}

} // namespace quillon::diagnostics
