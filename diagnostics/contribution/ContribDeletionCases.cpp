// The cases of "--contrib-check" on remote deletion.

#include "diagnostics/contribution/ContribCheckSupport.h"

#include <mutex>

namespace quillon::diagnostics::contribcheck {

namespace {

// An empty optional never equals a DeleteResult, so a deletion that failed with an error is not
// taken for a finished one. Kind, count and the everywhere flag must match together: after answers
// of 200, 200 and 3 the first case expects exactly done, 403, true.
bool isDone(const std::optional<DeleteResult>& result, std::int64_t deleted, bool everywhere)
{
    return result == DeleteResult{DeleteResult::Kind::done, deleted, everywhere};
}

// Cases compare this list as a whole, so both the number of delete requests and their order count.
// A retry under the same id shows up as that id twice.
QStringList deletedIds(const ContribCheckRun& run)
{
    return bodyTexts(run.stub->bodies(kDeletePath), QStringLiteral("contributor"));
}

// Looks at the saved key itself instead of calling contributorID(), so the check rests on what a
// deletion left in the store and not on what that call answers.
bool storesNoId(const ContribCheckRun& run)
{
    return !run.store->string(QString::fromLatin1(kContributorIdKey));
}

// Whether the deletion threw.
Task<bool> deletionFails()
{
    // Any result at all counts as not failed, including one that stopped unfinished; the cases on
    // account change, 429 and the call limit therefore use isUnfinished() instead.
    co_return !(co_await deleteWithAccount()).has_value();
}

// The progress values a deletion reported, from whichever thread it reports on.
struct ProgressRecorder
{
    std::mutex lock; // guards seen
    std::vector<std::int64_t> seen;

    // The returned function holds its own share of the recorder, so a late report still has
    // somewhere to write. Pass the pointer that owns this very object: the lambda works through
    // self and never touches this.
    std::function<void(std::int64_t)> callback(std::shared_ptr<ProgressRecorder> self)
    {
        return [self](std::int64_t deleted) {
            std::lock_guard guard(self->lock);
            self->seen.push_back(deleted);
        };
    }
};

Task<std::optional<DeleteResult>> deleteWithProgress(std::function<void(std::int64_t)> progress)
{
    const Backend::Reply<DeleteResult> result =
        co_await deleteContributions(WithAccount::yes, std::move(progress));
    // An error in the reply becomes an empty optional, which isDone() refuses whatever count it is
    // given.
    co_return result ? answeredRun(*result) : std::nullopt;
}

} // namespace

// The cases form one story and must run in this order. Ids kept in run.ids, the current account,
// the pending deletions and the environment carry over from one case to the next: id3, left
// pending by the offline case, is looked for until the case that deletes it, and idA3 is used the
// same way further down.
std::vector<ContribCase> deletionCases()
{
    return {
        {QStringLiteral("没删完接着删，三次都是同一个编号，进度 200 → 400 → 403"),
         [](ContribCheckRun& run) -> Task<ContribOutcome> {
             // Noted before the deletion, because contributorID() gives a different id once it has
             // finished. The check two cases down compares against this value.
             run.ids["id1"] = contributorID();
             // Two recordings are queued under id1 so that the later check for an empty queue has
             // something that must have been dropped.
             markAndEnqueue(run, run.sessionA);
             markAndEnqueue(run, run.sessionB);
             // Each answer gives the count of its own call, while progress reports the running
             // sum: 200, then 200 + 200 = 400, then 400 + 3 = 403. Only the last answer says done,
             // so exactly three calls are expected.
             resetStub(run, {{kDeletePath,
                              {answerWith({{"ok", true}, {"deleted", 200}, {"done", false}}),
                               answerWith({{"ok", true}, {"deleted", 200}, {"done", false}}),
                               answerWith({{"ok", true}, {"deleted", 3}, {"done", true}})}}});
             const std::shared_ptr<ContribCheckStub> stub = run.stub;
             // The stub keeps this callback, so capturing a shared_ptr to the stub would make it
             // own itself and never be freed. The token changes during the first delete call
             // (earlier == 0); calls two and three would carry the new one if the deletion read it
             // again.
             stub->setOnCall([weak = std::weak_ptr(stub)](const QString& path, int earlier) {
                 if (const auto held = weak.lock(); held && path == kDeletePath && earlier == 0)
                     held->setToken(QStringLiteral("kiv-u"));
             });
             // Shared between this coroutine and the callback, since reports may come from another
             // thread.
             auto progress = std::make_shared<ProgressRecorder>();
             const std::optional<DeleteResult> result =
                 co_await deleteWithProgress(progress->callback(progress));
             // Taken after the co_await, so the lock is not held across a suspension, where it
             // could block a report or be released on another thread.
             std::lock_guard guard(progress->lock);
             co_return ContribOutcome{
                 isDone(result, 403, true) && deleteCalls(run) == 3 &&
                     allAre(deletedIds(run), run.ids["id1"]) &&
                     progress->seen == std::vector<std::int64_t>{200, 400, 403},
                 QStringLiteral(
                     "没删完接着删，三次都是同一个编号，进度 200 → 400 → 403（%1 次，%2）")
                     .arg(deleteCalls(run))
                     .arg(resultText(result))};
         }},
        at(QStringLiteral("三次都带点的那一刻的令牌（半路钥匙串里换了也不重读）"),
           [](ContribCheckRun& run) {
               // Judges the calls of the previous case, so nothing may reset the stub in between.
               // The expected value is three copies of the token that was in place when the
               // deletion began.
               const QString sample = QString::fromLatin1(ContribCheckStub::kSampleToken);
               const bool same =
                   run.stub->tokens(kDeletePath) == std::vector<std::optional<QString>>(3, sample);
               // Puts back the token that the previous case swapped halfway, so later cases start
               // from the usual one.
               run.stub->setToken(sample);
               return same;
           }),
        at(QStringLiteral("删完：换编号、这个编号排着的不传了"),
           [](ContribCheckRun& run) {
               // Still about the first case: its two queued recordings must be gone, and id1 must
               // be neither the current id nor a pending one.
               return contributorID() != run.ids["id1"] && queuedCount() == 0 &&
                      pendingDeletions().isEmpty();
           }),
        {QStringLiteral("后台说没删到账号在别处的：不说“全删了”"),
         [](ContribCheckRun& run) -> Task<ContribOutcome> {
             // The explicit "account": false is what turns the everywhere flag to false. Answers
             // without that field, as in the next case, are expected to give true.
             resetStub(run, {{kDeletePath,
                              {answerWith({{"deleted", 1}, {"done", true}, {"account", false}})}}});
             const std::optional<DeleteResult> result = co_await deleteWithAccount();
             co_return ContribOutcome{isDone(result, 1, false),
                                      QStringLiteral("后台说没删到账号在别处的：不说“全删了”（%1）")
                                          .arg(resultText(result))};
         }},
        {QStringLiteral("502：同一个编号再试，删完才换"),
         [](ContribCheckRun& run) -> Task<ContribOutcome> {
             // Read before the deletion so that both calls can be compared with it.
             run.ids["id2"] = contributorID();
             // One 502, then success: two calls are expected, both with id2. An id changed between
             // the attempts would fail allAre().
             resetStub(run, {{kDeletePath,
                              {failingWith(502, QStringLiteral("{\"error\":\"upstream\"}")),
                               answerWith({{"deleted", 1}, {"done", true}})}}});
             const std::optional<DeleteResult> result = co_await deleteWithAccount();
             co_return ContribOutcome{
                 isDone(result, 1, true) && deleteCalls(run) == 2 &&
                     allAre(deletedIds(run), run.ids["id2"]) && pendingDeletions().isEmpty(),
                 QStringLiteral("502：同一个编号再试，删完才换（%1 次）").arg(deleteCalls(run))};
         }},
        {QStringLiteral("断网：报错，这个编号记成在删、换新编号、排着的不传了"),
         [](ContribCheckRun& run) -> Task<ContribOutcome> {
             // This id outlives the case. It stays pending for user-a, and later cases use it to
             // test the queue, the change of account and the resumed deletion.
             run.ids["id3"] = contributorID();
             markAndEnqueue(run, run.sessionA);
             // Being offline must surface as an error, yet the local side has to move on: id3 is
             // recorded as pending, a new id takes its place and the recording queued under it is
             // dropped.
             resetStub(run, {{kDeletePath, {failingWith(UrlError::notConnectedToInternet)}}});
             const bool failed = co_await deletionFails();
             co_return failed&& pendingDeletions() == QStringList{run.ids["id3"]} &&
                 contributorID() != run.ids["id3"] && queuedCount() == 0;
         }},
        {QStringLiteral("在删的编号排着的：不传、拿掉"),
         [](ContribCheckRun& run) -> Task<ContribOutcome> {
             // Built by hand because the row must carry id3, which is no longer the current id. It
             // has the current terms, so the pending deletion is the reason left for not sending
             // it.
             JsonObject row;
             row.insert(QStringLiteral("dir"), run.sessionC);
             row.insert(QStringLiteral("at"), 0);
             row.insert(QStringLiteral("contributor"), run.ids["id3"]);
             row.insert(QStringLiteral("account"), QStringLiteral("user-a"));
             row.insert(QStringLiteral("terms"), consentBasis().value_or(QString()));
             writeQueueFile(run, {row});
             // A start request would get a valid answer here, so an empty list of start bodies
             // means that none was sent, not that one failed.
             resetStub(run, {{kStartPath, {Answer::success(standardStart())}}});
             co_await drain();
             // The row has to leave the queue as well; merely skipping it would keep queuedCount()
             // at 1.
             co_return run.stub->bodies(kStartPath).empty() && queuedCount() == 0;
         }},
        at(QStringLiteral("B 看不到 A 没删完的编号"),
           [](ContribCheckRun&) {
               // Pending deletions are looked up for the current account. The case leaves user-b
               // signed in, and the next one depends on that.
               switchAccount(QStringLiteral("user-b"));
               return pendingDeletions().isEmpty();
           }),
        {QStringLiteral("B 点删除：只删 B 的编号，不碰 A 没删完的"),
         [](ContribCheckRun& run) -> Task<ContribOutcome> {
             // Read before the deletion, which replaces the id. The single expected request must
             // carry this id and not the id3 still pending for user-a.
             const QString idB = contributorID();
             resetStub(run, {{kDeletePath, {answerWith({{"deleted", 0}, {"done", true}})}}});
             (void)co_await deleteWithAccount();
             co_return deletedIds(run) == QStringList{idB};
         }},
        at(QStringLiteral("换回 A：A 没删完的还记着"),
           [](ContribCheckRun& run) {
               // Back to user-a for this case and the following ones. The deletion that B finished
               // must not have cleared A's entry.
               switchAccount(QStringLiteral("user-a"));
               return pendingDeletions() == QStringList{run.ids["id3"]};
           }),
        {QStringLiteral("再点：先接着删上次没删完的编号，再删现在的"),
         [](ContribCheckRun& run) -> Task<ContribOutcome> {
             // The id user-a got after the offline case, read first because it too is replaced
             // once deleted.
             const QString idA2 = contributorID();
             // The first answer belongs to id3 and the second to idA2. The result adds up over
             // both ids, 2 + 0 = 2, and the list comparison fixes the order: old id first.
             resetStub(run, {{kDeletePath,
                              {answerWith({{"deleted", 2}, {"done", true}}),
                               answerWith({{"deleted", 0}, {"done", true}})}}});
             const std::optional<DeleteResult> result = co_await deleteWithAccount();
             co_return isDone(result, 2, true) &&
                 deletedIds(run) == QStringList{run.ids["id3"], idA2} &&
                 pendingDeletions().isEmpty();
         }},
        {QStringLiteral("删到一半换了账号：停，不接着用别的账号删"),
         [](ContribCheckRun& run) -> Task<ContribOutcome> {
             // Kept for the cases below, in which this id must still be pending for user-a.
             run.ids["idA3"] = contributorID();
             resetStub(run, {{kDeletePath,
                              {answerWith({{"deleted", 5}, {"done", false}}),
                               answerWith({{"deleted", 5}, {"done", true}})}}});
             // The account changes while the first call is being answered. A second answer lies
             // ready, so going on would end as done with 10 over two calls; stopping gives
             // unfinished with 5 after one.
             run.stub->setOnCall([](const QString& path, int earlier) {
                 if (path == kDeletePath && earlier == 0)
                     switchAccount(QStringLiteral("user-b"));
             });
             const std::optional<DeleteResult> result = co_await deleteWithAccount();
             co_return ContribOutcome{
                 isUnfinished(result, 5) && deleteCalls(run) == 1,
                 QStringLiteral("删到一半换了账号：停，不接着用别的账号删（%1）")
                     .arg(resultText(result))};
         }},
        at(QStringLiteral("B 那边没有在删的"),
           [](ContribCheckRun&) { return pendingDeletions().isEmpty(); }),
        at(QStringLiteral("A 的编号记着，A 下次点接着删"),
           [](ContribCheckRun& run) {
               // The account was still user-b from the switch halfway through, so it has to be
               // changed back before A's pending list can be read.
               switchAccount(QStringLiteral("user-a"));
               return pendingDeletions() == QStringList{run.ids["idA3"]};
           }),
        {QStringLiteral("5xx 一直出错：再试两次后报错，编号记着"),
         [](ContribCheckRun& run) -> Task<ContribOutcome> {
             // Three failures cover the first attempt and the two retries, which gives exactly
             // three calls before the error.
             const Answer failing = failingWith(502, QStringLiteral("{}"));
             resetStub(run, {{kDeletePath, {failing, failing, failing}}});
             const bool failed = co_await deletionFails();
             const QStringList pending = pendingDeletions();
             // Only the head of the list is compared, so other ids may stand behind idA3. The
             // empty check comes first because front() needs an element.
             co_return failed&& deleteCalls(run) == 3 && !pending.isEmpty() &&
                 pending.front() == run.ids["idA3"];
         }},
        {QStringLiteral("429：还没删完，编号记着，不多建新编号"),
         [](ContribCheckRun& run) -> Task<ContribOutcome> {
             // Unlike the 502s above, a 429 is not expected to end in an error but in an
             // unfinished result with 0 deleted. The pending list must come out unchanged, and no
             // new id may be saved.
             resetStub(run, {{kDeletePath,
                              {failingWith(429, QStringLiteral("{\"error\":\"rate_limited\"}"))}}});
             const QStringList before = pendingDeletions();
             const std::optional<DeleteResult> result = co_await deleteWithAccount();
             const QStringList after = pendingDeletions();
             co_return ContribOutcome{
                 isUnfinished(result, 0) && after == before && storesNoId(run),
                 QStringLiteral("429：还没删完，编号记着，不多建新编号（%1 个）")
                     .arg(after.size())};
         }},
        {QStringLiteral("一直没删完：最多 3 次"),
         [](ContribCheckRun& run) -> Task<ContribOutcome> {
             // Lowered for this case only; the next one sets it back.
             run.environment.deleteCallLimit = 3;
             // Six answers for a limit of three, so stopping cannot be put down to the script
             // running out. Each one deletes 1, hence unfinished with 1 + 1 + 1 = 3.
             resetStub(run, {{kDeletePath, std::vector<Answer>(
                                               6, answerWith({{"deleted", 1}, {"done", false}}))}});
             const std::optional<DeleteResult> result = co_await deleteWithAccount();
             co_return ContribOutcome{
                 isUnfinished(result, 3) && deleteCalls(run) == 3,
                 QStringLiteral("一直没删完：最多 3 次（%1）").arg(resultText(result))};
         }},
        {QStringLiteral("老后台（没有 done）：删完"),
         [](ContribCheckRun& run) -> Task<ContribOutcome> {
             // Restores the limit, as the environment is shared by the cases. No answer is
             // scripted here, so the deletion runs against the stub's default reply and has to
             // clear what is still pending.
             run.environment.deleteCallLimit = kDeleteMaxCalls;
             resetStub(run, {});
             (void)co_await deleteWithAccount();
             co_return pendingDeletions().isEmpty();
         }},
        {QStringLiteral("这台电脑上没有编号：拿一次性的编号去删，不留下新编号"),
         [](ContribCheckRun& run) -> Task<ContribOutcome> {
             // The case before left neither a pending deletion nor a saved id. One request must
             // still go out, so that what the account has elsewhere can be deleted, and the id
             // used for it must not be saved.
             resetStub(run, {});
             const std::optional<DeleteResult> result = co_await deleteWithAccount();
             co_return isDone(result, 0, true) && deleteCalls(run) == 1 && storesNoId(run);
         }},
        {QStringLiteral("没登录：不删，说要登录"),
         [](ContribCheckRun& run) -> Task<ContribOutcome> {
             // Kept for last because the cases above need a signed-in account. The stub is reset
             // after signing out, so the count of 0 covers just this attempt.
             signOut();
             resetStub(run, {});
             const bool signedOut = co_await deletionAsksToSignIn();
             co_return signedOut&& deleteCalls(run) == 0;
         }},
    };
}

} // namespace quillon::diagnostics::contribcheck
