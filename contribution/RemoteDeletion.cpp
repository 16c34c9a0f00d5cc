/*
 * Retires contributor ids on this computer and asks the backend to delete what was sent under
 * them. deleteContributions takes the single run slot, startRun collects and retires the ids, and
 * sendRequests posts them one by one. The pending list is stored before the first request and
 * shrinks through finishId as ids are reported done, so a run that stops early leaves the rest for
 * the next one.
 */
#include "contribution/RemoteDeletion.h"

#include "contribution/Consent.h"
#include "contribution/ContributeEnvironment.h"
#include "contribution/ContributePost.h"
#include "contribution/UploadQueue.h"
#include "core/Saturating.h"
#include "services/Backend.h"

#include <atomic>

namespace quillon::Contribute {

namespace {

const QString kDeletePath = QStringLiteral("api/contrib/delete");
const QString kContributor = QStringLiteral("contributor");

// Set while a run is in progress; a second run waits for it to end.
std::atomic<bool> g_running{false};

// What one run carries through its requests. account is fixed at the start, so a change of account
// can be noticed before each post; everywhere begins true and turns false for good once an answer
// says account false.
struct Run
{
    QString account;
    QStringList ids;
    std::optional<QString> token;
    WithAccount withAccount;
    std::int64_t deleted = 0;
    bool everywhere = true;
};

// The ids of the run, retired at once; none when there is nothing to send.
std::optional<Run> startRun(WithAccount withAccount, std::optional<QString> token)
{
    Run run{accountKey(), pendingDeletions(accountKey()), std::move(token), withAccount};
    const QString idKey = QString::fromLatin1(kContributorIdKey);
    if (const std::optional<QString> stored = defaults().string(idKey)) {
        // An id that is already pending is not listed twice, or it would be sent again after it
        // was done.
        if (!run.ids.contains(*stored))
            run.ids.append(*stored);
        defaults().remove(idKey);
    }
    if (run.ids.isEmpty()) {
        if (withAccount == WithAccount::no)
            return std::nullopt;
        // The request body needs an id, so a run for the account with none stored gets a new one.
        run.ids.append(newContributorID());
    }
    // Stored before anything is sent: if the run stops later, the next one finds the ids again.
    setPendingDeletions(run.ids, run.account);
    const QSet<QString> retired(run.ids.begin(), run.ids.end());
    updateQueue(AbortAll::no, AbortRunning::yes, [&](const QueueEntry& entry) {
        return retired.contains(entry.value(kContributor).stringValue().value_or(QString()));
    });
    cancelCurrentUploadIf(
        [&](const CurrentUpload& upload) { return retired.contains(upload.contributor); });
    return run;
}

// Reads the pending list afresh instead of writing back run.ids, so ids added to it while the
// requests ran are kept.
void finishId(const Run& run, const QString& id)
{
    QStringList pending = pendingDeletions(run.account);
    pending.removeAll(id);
    setPendingDeletions(pending, run.account);
}

bool isServerError(const Backend::Failure& failure)
{
    return failure.kind() == Backend::Failure::Kind::http && failure.status() >= 500 &&
           failure.status() <= 599;
}

JsonObject deleteBody(const QString& id)
{
    JsonObject body;
    body.insert(kContributor, id);
    return body;
}

// Out of the coroutine: g++ 12 mishandles class temporaries of a conditional in one.
std::optional<QString> tokenOf(const Run& run)
{
    if (run.withAccount == WithAccount::yes)
        return run.token;
    return std::nullopt;
}

// Posts one id until the backend calls it done, then moves on to the next. requests counts
// answered calls over all ids and leaves out retries: with a limit of 20, an id answered with done
// false 20 times ends the run unfinished.
Task<Backend::Reply<DeleteResult>> sendRequests(Run& run,
                                                const std::function<void(std::int64_t)>& progress)
{
    const auto unfinished = [&run] {
        return DeleteResult{DeleteResult::Kind::unfinished, run.deleted};
    };
    const std::optional<QString> token = tokenOf(run);
    const Anonymous anonymous =
        run.withAccount == WithAccount::yes ? Anonymous::no : Anonymous::yes;
    int requests = 0;
    if (deleteCallLimit() <= 0)
        co_return unfinished();
    for (qsizetype index = 0; index < run.ids.size();) {
        const QString id = run.ids[index];
        int retries = 0;
        JsonObject answer;
        for (;;) {
            // Checked before each post, since the waits leave time for the account to change.
            if (accountKey() != run.account)
                co_return unfinished();
            Backend::Reply<JsonObject> reply =
                co_await post(kDeletePath, deleteBody(id), kDeleteTimeoutSeconds, token, anonymous);
            if (reply) {
                answer = std::move(*reply);
                break;
            }
            if (reply.error().isHttp(429))
                co_return unfinished();
            // With two retries an id gets up to three posts for one answer, with waits of one and
            // then two retry units between them.
            if (!isServerError(reply.error()) || retries >= kDeleteServerRetries)
                co_return reply.error();
            ++retries;
            co_await after(Seconds(retries * deleteRetryUnit()));
        }
        if (const JsonValue& count = answer.value(QStringLiteral("deleted")); count.isInteger())
            addSaturating(run.deleted, count.toInteger());
        if (const JsonValue& account = answer.value(QStringLiteral("account")); account.isBool())
            run.everywhere = run.everywhere && account.toBool();
        if (progress)
            progress(run.deleted);
        // Only a literal false asks for another call with the same id.
        const bool idDone = answer.value(QStringLiteral("done")) != JsonValue(false);
        if (idDone) {
            finishId(run, id);
            // Returning here comes before the limit check, so a last id finished on the last
            // allowed call still ends as done.
            if (++index == run.ids.size())
                co_return DeleteResult{DeleteResult::Kind::done, run.deleted, run.everywhere};
        }
        if (++requests >= deleteCallLimit())
            co_return unfinished();
        co_await after(Seconds(deleteRepeatPause()));
    }
    co_return unfinished();
}

} // namespace

Task<Backend::Reply<DeleteResult>> deleteContributions(WithAccount withAccount,
                                                       std::function<void(std::int64_t)> progress)
{
    const BearerToken token = bearerToken();
    if (!hasAccount() || !token.ok)
        co_return DeleteResult{DeleteResult::Kind::signedOut};
    // exchange gives the earlier value, so the loop ends only for the caller that turned false
    // into true.
    while (g_running.exchange(true))
        co_await after(Seconds(kDeletePollDelaySeconds));
    std::optional<Backend::Reply<DeleteResult>> result;
    std::exception_ptr stopped; // a cancelled run ends the next one's wait all the same
    try {
        if (std::optional<Run> run = startRun(withAccount, token.token))
            result = co_await sendRequests(*run, progress);
        else
            result = DeleteResult{DeleteResult::Kind::done, 0, false};
    } catch (...) {
        stopped = std::current_exception();
    }
    // Cleared before the rethrow, or the next run would poll forever.
    g_running = false;
    if (stopped)
        std::rethrow_exception(stopped);
    co_return std::move(*result);
}

} // namespace quillon::Contribute
