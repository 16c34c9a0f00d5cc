#pragma once
// The backend of the contribution check: every JSON request of the contribution code is answered
// from per-path queues of canned results and recorded, every part upload is recorded instead of
// sent, and the bearer token is read from here. Cases queue answers, sometimes install a hook,
// run the contribution code and read what was recorded. Any thread: `m_lock` guards every member;
// the hooks run outside it, so they may call back in.

#include "contribution/ContributeEnvironment.h"
#include "core/Json.h"
#include "core/Task.h"
#include "services/Backend.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace quillon::diagnostics {

class ContribCheckStub
{
public:
    // A queued answer: its object, or the failure the request ends with.
    struct Answer
    {
        Backend::Reply<JsonObject> reply;

        static Answer success(JsonObject object) { return {std::move(object)}; }
        static Answer failing(Backend::Failure failure) { return {std::move(failure)}; }
    };
    using Answers = QHash<QString, std::vector<Answer>>;

    struct Call
    {
        QString path;
        JsonObject body;
        std::optional<QString> token;
    };
    struct Put
    {
        QString name;
        QString content;
    };

    // Told (path, number of earlier calls to that path) after each call is recorded.
    using OnCall = std::function<void(const QString& path, int earlier)>;
    // Awaited with the 0-based index of each upload.
    using OnPut = std::function<Task<void>(int index)>;

    static constexpr auto kSampleToken = "kiv-e";

    // New answers; the recorded calls and uploads and both hooks are gone, the token stays.
    void reset(Answers answers);
    // More answers after those still queued; what was recorded stays.
    void queueAnswers(const Answers& answers);
    void setOnCall(OnCall hook);
    void setOnPut(OnPut hook);
    void setToken(std::optional<QString> token);
    std::optional<QString> token() const;

    // The request hook: records the call and hands out the path's next answer ({} when none).
    Task<Backend::Reply<JsonObject>> post(QString path, JsonObject body,
                                          std::optional<QString> token);
    // The upload hook: records the part under the address's last path component, with the
    // file's text ("" for a file that is not UTF-8 text).
    Task<void> put(QUrl address, QString file);

    std::vector<JsonObject> bodies(const QString& path) const;
    std::vector<std::optional<QString>> tokens(const QString& path) const;
    int putCount() const;
    // The text of the first upload named "events.jsonl".
    std::optional<QString> firstEventsPut() const;
    // The text of the last upload named "events.jsonl", "" when there is none.
    QString lastEventsPut() const;
    // The "name" of each "files" entry of the last start request.
    QStringList startFileNames() const;

    // Makes the environment send its requests, uploads and token reads here.
    void connect(Contribute::ContributeEnvironment& environment,
                 const std::shared_ptr<ContribCheckStub>& self);

private:
    mutable std::mutex m_lock; // guards every member below
    std::vector<Call> m_calls;
    Answers m_answers;
    std::vector<Put> m_puts;
    OnPut m_onPut;
    OnCall m_onCall;
    std::optional<QString> m_token = QString::fromLatin1(kSampleToken);
};

// One storage slot per name: "url" on a reserved example domain ending in the name, "path"
// "c/s/" and the name.
JsonArray uploadEntries(const QStringList& names);
// An accepted start offering a slot for each part a session can have.
JsonObject standardStart();

} // namespace quillon::diagnostics
