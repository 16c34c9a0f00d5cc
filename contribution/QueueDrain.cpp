/*
 * Uploads due queue entries one after another and decides from each result what becomes of the
 * entry. drainQueue() sends stored aborts if asked, drops entries made under other terms, claims
 * the due ones and passes them to drainEntries(). That checks each entry again, uploads it under
 * its own cancel token and lets classify() choose a verdict. When drainEntries() ends, by return
 * or by exception, the claim is given back; a retry is scheduled only after a normal end. Retries
 * share one pending slot guarded by a lock.
 */
#include "contribution/QueueDrain.h"

#include "contribution/AbortRecords.h"
#include "contribution/BusyTest.h"
#include "contribution/Consent.h"
#include "contribution/ContributeEnvironment.h"
#include "contribution/UploadSession.h"
#include "core/Clock.h"
#include "platform/DebugLog.h"
#include "services/Backend.h"

#include <QUuid>

#include <cstdint>
#include <mutex>
#include <optional>

namespace quillon::Contribute {

namespace {

// The retry drain pending, if any: when it is due (uptime) and its number. A sooner retry
// replaces a later one, whose timer then finds another number and does nothing.
struct PendingRetry
{
    std::mutex lock; // guards due and number
    std::optional<double> due;
    std::uint64_t number = 0;
};

PendingRetry& pendingRetry()
{
    static PendingRetry pending;
    return pending;
}

const QString kDir = QStringLiteral("dir");
const QString kContributor = QStringLiteral("contributor");

// What a drain does with an entry after its upload.
struct Verdict
{
    // A default Verdict leaves the entry queued and lets the drain go on with the next one.
    bool remove = false;
    // Has an effect only together with remove.
    bool report = false;
    enum class Then { next, stop, stopAndRetry };
    Then then = Then::next;
};

Verdict classify(const UploadOutcome& outcome, bool hadSession)
{
    using Kind = UploadOutcome::Kind;
    switch (outcome.kind) {
    case Kind::finished:
    case Kind::stopped:
        return {true, false};
    case Kind::skipped:
        // Reported only if the entry already carried a session when the drain took it up.
        return {true, hadSession};
    case Kind::refused:
        // A refusal for one of these two reasons removes the entry without a report, even if it
        // had a session; other refusals are treated like a skip.
        if (outcome.reason == QStringLiteral("finished") ||
            outcome.reason == QStringLiteral("deleted"))
            return {true, false};
        return {true, hadSession};
    case Kind::deferred:
        return {false, false, Verdict::Then::stopAndRetry};
    case Kind::nothingStored:
        return {};
    }
    return {};
}

Verdict classify(const Backend::Failure& failure)
{
    // A failure without an HTTP status says nothing against the entry, so it stays queued.
    if (failure.kind() != Backend::Failure::Kind::http)
        return {};
    const int status = failure.status();
    // The entries of a drain share one token, so with the account feature on a 401 stops the whole
    // drain and keeps the entry. With the feature off, only this entry is removed.
    if (status == 401)
        return accountFeatureOn() ? Verdict{false, false, Verdict::Then::stop}
                                  : Verdict{true, false};
    if (status == 403)
        return {true, false};
    // A 404 removes and reports the entry, while 429 and 503 fall through and keep it.
    if (status >= 400 && status <= 499 && status != 429)
        return {true, true};
    return {};
}

struct UploadResult;
Verdict classify(const UploadResult& result, bool hadSession, bool cancelled);

std::function<bool(const QueueEntry&)> isFolder(const QString& dir)
{
    // An entry without a folder yields none, which equals no string, so it is never matched.
    return [dir](const QueueEntry& entry) { return entry.value(kDir).stringValue() == dir; };
}

struct UploadResult
{
    // The outcome or the failure; none when the upload was stopped.
    std::optional<Backend::Reply<UploadOutcome>> ended;
};

// An upload's failure goes to the debug log, before it is classified.
void logUploadFailure(const UploadResult& result)
{
    const auto log = [](const QString& failure) {
        platform::debugLog(QStringLiteral("contribute: ") + failure);
    };
    if (result.ended && *result.ended) {
        if ((*result.ended)->kind == UploadOutcome::Kind::nothingStored)
            log(QString::fromLatin1(kNothingStoredText));
        return;
    }
    log(result.ended ? result.ended->error().description() : QStringLiteral("cancelled"));
}

Verdict classify(const UploadResult& result, bool hadSession, bool cancelled)
{
    if (result.ended && *result.ended)
        return classify(**result.ended, hadSession);
    // The order counts: a reply that did arrive is judged by its content even if a cancel came
    // meanwhile. After a cancel without such a reply the entry goes unreported, whatever failure
    // the stop produced.
    if (cancelled)
        return {true, false};
    return result.ended ? classify(result.ended->error()) : Verdict{};
}

// The upload of one entry under its own cancel token, recorded as the upload in progress.
Task<UploadResult> uploadEntry(UploadRequest request, CancelToken cancel)
{
    Task<Backend::Reply<UploadOutcome>> upload = uploadSession(std::move(request));
    upload.setCancelToken(cancel);
    UploadResult result;
    try {
        result.ended = co_await std::move(upload);
    } catch (const Cancelled&) {
        // The upload's own stop: the drain goes on with the next entry.
    }
    co_return result;
}

// Drains the claimed entries; whether a retry is due.
Task<bool> drainEntries(std::vector<QueueEntry> due, std::optional<QString> token)
{
    for (const QueueEntry& entry : due) {
        const std::optional<QString> dir = entry.value(kDir).stringValue();
        const std::optional<QString> contributor = entry.value(kContributor).stringValue();
        if (!dir || !contributor)
            continue;
        // Asked again for each entry, since a dictation may begin while an earlier one uploads.
        // The remaining entries stay queued for the retry.
        if (co_await dictationBusy())
            co_return true;
        // The entries are copies taken at the claim; the account, the consent or the queue may
        // have changed during an earlier upload.
        if (!isEntryValid(entry)) {
            updateQueue(AbortAll::yes, AbortRunning::yes, isFolder(*dir));
            continue;
        }
        const std::optional<QString> stored = entry.value(QStringLiteral("session")).stringValue();
        const bool hadSession = entry.contains(QStringLiteral("session"));
        // An entry without a stored session gets a new UUID, but hadSession stays false for it, so
        // a skip or refusal of this first upload is not reported.
        const QString session =
            stored.value_or(QUuid::createUuid().toString(QUuid::WithoutBraces).toLower());
        // Its own token, so that stopping this upload leaves the drain running.
        const CancelToken drainCancel = co_await currentCancelToken();
        const CancelToken cancel = drainCancel.child();
        setCurrentUpload(CurrentUpload{cancel, *dir, *contributor});
        UploadRequest request{
            *dir, *contributor, session, token, entry.value(QStringLiteral("terms")).stringValue(),
            entry};
        const UploadResult result = co_await uploadEntry(std::move(request), cancel);
        // Cleared as soon as the upload has ended, so a later cancel does not find an entry that
        // is already done.
        setCurrentUpload(std::nullopt);
        logUploadFailure(result);
        const Verdict verdict = classify(result, hadSession, cancel.isCancelled());
        // A folder that is finishing is removed without an abort, even if the verdict asks for a
        // report.
        if (verdict.remove)
            updateQueue(verdict.report && !isFinishing(*dir) ? AbortAll::yes : AbortAll::no,
                        AbortRunning::no, isFolder(*dir));
        if (verdict.then == Verdict::Then::stop)
            co_return false;
        if (verdict.then == Verdict::Then::stopAndRetry)
            co_return true;
    }
    co_return false;
}

} // namespace

bool isEntryValid(const QueueEntry& entry)
{
    const std::optional<QString> dir = entry.value(kDir).stringValue();
    const std::optional<QString> contributor = entry.value(kContributor).stringValue();
    if (!dir || !contributor)
        return false;
    const std::optional<QString> basis = consentBasis();
    if (!basis)
        return false;
    // An entry that lacks the account or the terms yields none, which differs from any present
    // value, so it counts as invalid.
    if (entry.value(QStringLiteral("account")).stringValue() != accountKey())
        return false;
    if (entry.value(QStringLiteral("terms")).stringValue() != basis)
        return false;
    if (allPendingDeletions().contains(*contributor))
        return false;
    return isQueued(*dir);
}

Task<void> drainQueue(RunAbortsFirst runAbortsFirst)
{
    // Comes before the consent test, so stored aborts are run even when consent is gone.
    if (runAbortsFirst == RunAbortsFirst::yes)
        co_await runAborts();
    const std::optional<QString> basis = consentBasis();
    if (!basis)
        co_return;
    updateQueue(AbortAll::yes, AbortRunning::yes, [&](const QueueEntry& entry) {
        return entry.value(QStringLiteral("terms")).stringValue() != basis;
    });
    // Fetched before the claim, so that returning without a usable token leaves no claim to give
    // back.
    const BearerToken token = bearerToken();
    if (!token.ok)
        co_return;
    std::vector<QueueEntry> due = takeDueEntries(currentClock().wallTime());
    if (due.empty())
        co_return;
    bool retry = false;
    try {
        retry = co_await drainEntries(std::move(due), token.token);
    } catch (...) {
        releaseDrainClaim(); // a stopped drain gives its claim back too
        throw;
    }
    // Given back before the retry is scheduled, because that drain has to claim the entries anew.
    releaseDrainClaim();
    if (retry)
        scheduleRetry();
}

void scheduleDrain(double delay, RunAbortsFirst runAbortsFirst)
{
    // The serial queue only does the waiting; the drain itself runs on the pool and does not hold
    // the queue up.
    contributeQueue().postAfter(Seconds(delay),
                                [runAbortsFirst] { spawn(pool(), drainQueue(runAbortsFirst)); });
}

void scheduleRetry()
{
    const double delay = retryDelay();
    const double due = currentClock().uptime() + delay;
    PendingRetry& pending = pendingRetry();
    std::uint64_t number = 0;
    {
        std::lock_guard guard(pending.lock);
        // With a retry due at 100, a request for 130 returns here, while one for 90 takes the next
        // number and leaves the older timer without effect.
        if (pending.due && *pending.due <= due)
            return;
        pending.due = due;
        number = ++pending.number;
    }
    contributeQueue().postAfter(Seconds(delay), [number] {
        PendingRetry& fired = pendingRetry();
        {
            std::lock_guard guard(fired.lock);
            if (fired.number != number)
                return;
            // Cleared before the drain is spawned; a due time left in the past would make every
            // later request return early.
            fired.due.reset();
        }
        spawn(pool(), drainQueue(RunAbortsFirst::no));
    });
}

} // namespace quillon::Contribute
