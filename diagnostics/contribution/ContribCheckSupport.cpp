/*
 * Lets a case arrange sessions and queue rows, run the queue and read back what the stub recorded.
 * A typical case marks and enqueues a session, resets the stub with canned answers, drains, and
 * then compares the recorded request bodies with the rows left. Rows are handed over to the
 * contribution queue asynchronously, so the row readers and `drain` first wait for it to catch up.
 * The remaining helpers build answers and rows, or turn results and bodies into values that are
 * easy to compare.
 */
#include "diagnostics/contribution/ContribCheckSupport.h"

#include "speech/TranscriptOutput.h"

#include <QDir>
#include <QSet>
#include <QUuid>

#include <algorithm>
#include <chrono>

namespace quillon::diagnostics::contribcheck {

// The fresh UUID keeps simultaneous runs and the remains of earlier ones apart. Only the path is
// built; no folder is created.
QString newRunFolder()
{
    return QDir(privateTempRoot())
        .filePath(QStringLiteral("quillon-contrib-check-") +
                  QUuid::createUuid().toString(QUuid::WithoutBraces));
}

// A failed write is not reported, so it shows only in what the case checks afterwards.
void writeQuietly(const QString& path, const QString& text)
{
    (void)writeAtomically(path, text.toUtf8());
}

QString makeSession(const QString& name, const QString& events, const QString& base)
{
    const QString folder = QDir(base).filePath(name);
    // Creates missing parents too and accepts a folder that exists, so using a name again rewrites
    // the four files in place.
    QDir().mkpath(folder);
    writeQuietly(QDir(folder).filePath(QStringLiteral("session.md")),
                 QStringLiteral("# ") + name + u'\n');
    writeQuietly(QDir(folder).filePath(QStringLiteral("events.jsonl")), events);
    writeQuietly(QDir(folder).filePath(QStringLiteral(".diag.json")), QStringLiteral("{}"));
    writeQuietly(QDir(folder).filePath(QStringLiteral(".meta.json")), QStringLiteral("{}"));
    return folder;
}

QStringList leftoverTempFiles(const QString& folder)
{
    // Compared by hand: name filters ignore case and can leave folders out.
    QStringList copies;
    // Hidden and system entries are asked for too, so a copy whose name starts with a dot, or a
    // broken link, is still listed.
    for (const QString& name :
         QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden |
                                QDir::System))
        if (name.startsWith(QLatin1String(kTempCopyPrefix)))
            copies.append(name);
    return copies;
}

WallTime now()
{
    return currentClock().wallTime();
}

// Checks both the basis for sending and the switch shown in the settings. It also holds for a
// signed-in account that has made no valid choice, so it does not prove that nobody is signed in.
bool signedOutState()
{
    return !consentBasis() && !ui::contributionOn();
}

void signOut()
{
    switchAccount(QString());
}

// The marker has to come first: it keeps the state at the start of the recording, and the id cases
// expect a session to stay out of the queue when that state has changed by the time it is
// enqueued.
void markAndEnqueue(ContribCheckRun& run, const QString& session)
{
    writeMarker(session, Transcription::cloud);
    enqueue(session, run.recordingDate);
}

void settleContributionQueue()
{
    // Shared with the posted task, so that a task that runs only after the wait has given up still
    // has a result to complete. Running out of time is not reported; the caller simply goes on.
    auto reached = std::make_shared<SharedResult<void>>();
    contributeQueue().post([reached] { reached->succeed(); });
    (void)reached->waitFor(kQueueHopLimit);
}

std::vector<QueueSnapshotEntry> queuedRows()
{
    settleContributionQueue();
    return queueSnapshot();
}

std::size_t queuedCount()
{
    return queuedRows().size();
}

QStringList queuedContributors()
{
    QStringList ids;
    // A row without a contributor becomes "", so the list stays as long as the queue.
    for (const QueueSnapshotEntry& row : queuedRows())
        ids.append(row.contributor.value_or(QString()));
    return ids;
}

Task<void> drain()
{
    // Blocks the thread, for up to `kQueueHopLimit`, whereas the drain after it is awaited.
    settleContributionQueue();
    co_await drainQueue(RunAbortsFirst::yes);
}

std::optional<DeleteResult> answeredRun(DeleteResult result)
{
    if (result.kind == DeleteResult::Kind::signedOut)
        return std::nullopt;
    return result;
}

// A failed request and a missing account both come back empty here; `deletionAsksToSignIn` looks
// at the raw reply to tell them apart.
Task<std::optional<DeleteResult>> deleteWithAccount()
{
    const Backend::Reply<DeleteResult> result = co_await deleteContributions(WithAccount::yes);
    co_return result ? answeredRun(*result) : std::nullopt;
}

void resetStub(ContribCheckRun& run, ContribCheckStub::Answers answers)
{
    run.stub->reset(std::move(answers));
}

void writeQueueFile(ContribCheckRun& run, const JsonArray& rows)
{
    (void)writeAtomically(run.queueFile, writeJson(JsonValue(rows)));
    reloadQueue();
}

ContribCheckStub::Answer answerWith(std::initializer_list<std::pair<QString, JsonValue>> fields)
{
    JsonObject object;
    for (const auto& [key, value] : fields)
        object.insert(key, value);
    return ContribCheckStub::Answer::success(std::move(object));
}

// The coroutine reads `body` from the closure and not from its own frame, so the returned case
// must stay alive until its task has finished.
ContribCase at(QString label, std::function<ContribOutcome(ContribCheckRun&)> body)
{
    return {std::move(label),
            [body = std::move(body)](ContribCheckRun& run) -> Task<ContribOutcome> {
                co_return body(run);
            }};
}

Answer failingWith(int status, const QString& body)
{
    return Answer::failing(Backend::Failure::http(status, body));
}

// Stands for a request that got no HTTP response, unlike the overload above, where the server
// answered with an error status.
Answer failingWith(UrlError::Code code)
{
    return Answer::failing(Backend::Failure::transport(UrlError(code, QString())));
}

// Three deleted gives "unfinished(3)" or "done(3, everywhere)". Expects a result that went through
// `answeredRun`, since any kind other than unfinished is printed as done.
QString resultText(const std::optional<DeleteResult>& result)
{
    if (!result)
        return QStringLiteral("nil");
    if (result->kind == DeleteResult::Kind::unfinished)
        return QStringLiteral("unfinished(%1)").arg(result->deleted);
    return QStringLiteral("done(%1, %2)")
        .arg(result->deleted)
        .arg(result->everywhere ? QStringLiteral("everywhere") : QStringLiteral("here"));
}

bool isUnfinished(const std::optional<DeleteResult>& result, std::int64_t deleted)
{
    // Compares the whole result: an empty one never matches, and `everywhere` must be false.
    return result == DeleteResult{DeleteResult::Kind::unfinished, deleted, false};
}

QStringList bodyTexts(const std::vector<JsonObject>& bodies, const QString& key)
{
    QStringList texts;
    for (const JsonObject& body : bodies)
        texts.append(body.value(key).stringValue().value_or(QString()));
    return texts;
}

int deleteCalls(const ContribCheckRun& run)
{
    return int(run.stub->bodies(kDeletePath).size());
}

Task<void> ignoreResult(Task<std::optional<DeleteResult>> deletion)
{
    (void)co_await std::move(deletion);
}

bool allAre(const QStringList& texts, const QString& text)
{
    // `all_of` is true for an empty list, so without the first test a case would pass when nothing
    // was recorded.
    return !texts.isEmpty() && std::all_of(texts.begin(), texts.end(),
                                           [&](const QString& each) { return each == text; });
}

Task<void> sleepSeconds(double seconds)
{
    co_await after(Seconds(seconds));
}

Task<void> pollUntil(std::function<bool()> condition, double limitSeconds)
{
    // The steady clock is not moved by changes to the system time, so the limit stays a real
    // duration.
    const SteadyClock::time_point deadline =
        SteadyClock::now() +
        std::chrono::duration_cast<SteadyClock::duration>(Seconds(limitSeconds));
    // The condition is tested before the first sleep, so one that already holds costs no wait.
    while (!condition() && SteadyClock::now() < deadline)
        co_await sleepSeconds(0.05);
}

Task<double> timedDrain()
{
    // The measured time includes waiting for the queue to settle, not just the drain.
    const SteadyClock::time_point started = SteadyClock::now();
    co_await drain();
    co_return std::chrono::duration<double>(SteadyClock::now() - started).count();
}

QString compactText(const JsonValue& value)
{
    return QString::fromUtf8(writeJson(value));
}

JsonArray asArray(const std::vector<JsonObject>& objects)
{
    return JsonArray(objects.begin(), objects.end());
}

bool isAbortOf(const JsonObject& finish, const std::optional<QString>& session)
{
    // Only a JSON true counts as an abort. Without a session any abort matches; with one, a finish
    // that names no session does not.
    return finish.value(QStringLiteral("abort")) == JsonValue(true) &&
           (!session || finish.value(QStringLiteral("session")).stringValue() == session);
}

int finishCalls(const ContribCheckRun& run)
{
    return int(run.stub->bodies(kFinishPath).size());
}

JsonObject queueRow(const QString& dir, const QString& contributor, const QString& account,
                    std::initializer_list<std::pair<QString, JsonValue>> more)
{
    JsonObject row;
    row.insert(QStringLiteral("dir"), dir);
    row.insert(QStringLiteral("at"), 0);
    row.insert(QStringLiteral("contributor"), contributor);
    row.insert(QStringLiteral("account"), account);
    for (const auto& [key, value] : more)
        row.insert(key, value);
    return row;
}

QString basisText()
{
    return consentBasis().value_or(QString());
}

QStringList queuedDirs()
{
    QStringList dirs;
    for (const QueueSnapshotEntry& row : queuedRows())
        dirs.append(row.dir.value_or(QString()));
    return dirs;
}

bool hasFinish(const ContribCheckRun& run, const QString& session)
{
    const std::vector<JsonObject> finishes = run.stub->bodies(kFinishPath);
    return std::any_of(finishes.begin(), finishes.end(), [&](const JsonObject& finish) {
        return finish.value(QStringLiteral("session")).stringValue() == session;
    });
}

// A session aborted twice appears once; `finishCalls` gives the number of requests.
QSet<QString> abortedFinishSessions(const ContribCheckRun& run)
{
    QSet<QString> sessions;
    for (const JsonObject& finish : run.stub->bodies(kFinishPath))
        if (isAbortOf(finish))
            sessions.insert(finish.value(QStringLiteral("session")).toString());
    return sessions;
}

void setRegion(ContribCheckRun& run, const std::optional<QString>& code)
{
    run.environment.region = code;
}

// An empty object stands for a path that was not called, which lets `finishMeta` look up a field
// without checking first.
JsonObject firstBody(const ContribCheckRun& run, const QString& path)
{
    const std::vector<JsonObject> bodies = run.stub->bodies(path);
    return bodies.empty() ? JsonObject{} : bodies.front();
}

JsonObject finishMeta(const ContribCheckRun& run)
{
    return firstBody(run, kFinishPath).value(QStringLiteral("meta")).toObject();
}

std::vector<Answer> standardStartAnswers()
{
    return {Answer::success(standardStart())};
}

Task<void> drainSessionA(ContribCheckRun& run, std::vector<Answer> startAnswers)
{
    markAndEnqueue(run, run.sessionA);
    // Only start gets canned answers, so finish is answered with an empty object. The reset also
    // drops earlier records, so what is read after the drain belongs to this session's run.
    resetStub(run, {{kStartPath, std::move(startAnswers)}});
    co_await drain();
}

Answer badFiles()
{
    return failingWith(400, QStringLiteral("{\"error\":\"bad_files\"}"));
}

Task<bool> deletionAsksToSignIn()
{
    const Backend::Reply<DeleteResult> result = co_await deleteContributions(WithAccount::yes);
    co_return result && result->kind == DeleteResult::Kind::signedOut;
}

} // namespace quillon::diagnostics::contribcheck
