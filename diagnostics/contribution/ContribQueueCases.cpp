// The cases of "--contrib-check" on the drain, cancelled uploads and queue entries.

#include "diagnostics/contribution/ContribCheckSupport.h"

#include "diagnostics/support/CaseLines.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace quillon::diagnostics::contribcheck {

namespace {

// Gives one name per row: a row without a dir yields an empty string instead of being skipped, so
// the list shown in a case's label has as many items as the queue has rows.
QStringList folderNames(const std::vector<QueueSnapshotEntry>& rows)
{
    QStringList names;
    for (const QueueSnapshotEntry& row : rows)
        names.append(QFileInfo(row.dir.value_or(QString())).fileName());
    return names;
}

// The first PUT does `act`, then holds the upload for 3 s, long enough to see it cancelled.
ContribCheckStub::OnPut actThenHoldFirstPut(std::function<void()> act)
{
    constexpr double kHoldSeconds = 3;
    // PUTs after the first return at once, so if the cancel fails to arrive the drain still runs
    // on past the 3 s hold and the case fails on its time or its PUT count instead of hanging.
    return [act = std::move(act)](int index) -> Task<void> {
        if (index != 0)
            co_return;
        // Runs before the sleep so that the cancel comes while this PUT is still open. After the
        // sleep there would be no upload left to interrupt.
        act();
        co_await sleepSeconds(kHoldSeconds);
    };
}

// The limit below the 3 s hold that shows the held PUT was cancelled.
constexpr double kCancelledWithin = 2.5;
// Time in seconds given to a delayed finish request. Counts taken before and after this wait tell
// a finish sent at once from one sent later.
constexpr double kAfterAbortDelay = 0.8;

// One event marked shown and one marked not shown. The upload must contain "Visible" and none of
// the three Secret strings, while the local file must still hold "SecretChat".
const QString kHiddenEvents = QStringLiteral(
    "{\"t\":0,\"kind\":\"click\",\"app\":\"Notes\",\"window\":\"Visible\",\"shown\":true}\n"
    "{\"t\":1,\"kind\":\"hover\",\"app\":\"Lark\",\"window\":\"SecretChat\",\"element\":\"按钮「"
    "SecretButton」\",\"selectedText\":\"SecretText\",\"shown\":false}\n");

// A cancelled-upload case: the hook acts at the first PUT, the drain must end well before the
// hold, and the abort follows after the abort delay.
struct CancelledUpload
{
    // Seconds the drain took, compared with kCancelledWithin: an uncancelled first PUT alone would
    // take 3 s and miss the 2.5 s limit.
    double elapsed = 0;
    // Finish requests counted right after the drain returned, before the abort delay.
    int finishesAtOnce = 0;
};

// Queues session A, lets the first PUT trigger the act, and measures the drain. The caller's
// answers serve for other paths, because the start path is overwritten here with a success;
// without an accepted start there would be no PUT to cancel. Later finish requests are read by the
// caller from the stub, after this returns.
Task<CancelledUpload> uploadCancelledBy(ContribCheckRun& run, std::function<void()> act,
                                        ContribCheckStub::Answers answers)
{
    markAndEnqueue(run, run.sessionA);
    answers[kStartPath] = {Answer::success(standardStart())};
    resetStub(run, std::move(answers));
    run.stub->setOnPut(actThenHoldFirstPut(std::move(act)));
    CancelledUpload upload;
    upload.elapsed = co_await timedDrain();
    // Must be read before the sleep below, or a finish that was properly delayed would be counted
    // as sent at once.
    upload.finishesAtOnce = finishCalls(run);
    co_await sleepSeconds(kAfterAbortDelay);
    co_return upload;
}

// For labels only. The checks compare the unrounded value, so a drain of 2.46 s prints as 2.5 and
// still passes the 2.5 s limit.
QString seconds(double elapsed)
{
    return QString::number(elapsed, 'f', 1);
}

// A session with a recording of 10 zero bytes, whose sound an audio hook stands in for.
QString makeRecordedSession(ContribCheckRun& run, const QString& name)
{
    const QString folder = makeSession(name, kClickEvent, run.folder);
    (void)writeAtomically(QDir(folder).filePath(QStringLiteral("rec.mp4")), QByteArray(10, '\0'));
    return folder;
}

} // namespace

// These cases form a chain and must run in this order. The first leaves session B queued after a
// timeout, the second inspects that queue, the third uploads what is left in it, and the fourth
// compares the contributor ID with the one the first stored in run.ids.
std::vector<ContribCase> drainCases()
{
    return {
        {QStringLiteral("三段都用排队时的编号问了后台"),
         [](ContribCheckRun& run) -> Task<ContribOutcome> {
             switchAccount(QStringLiteral("user-a"));
             // Stored before anything is queued, as the ID the three rows should carry. The last
             // case of this group reads it again to see that the ID has changed.
             run.ids["id4"] = contributorID();
             for (const QString& session : {run.sessionA, run.sessionB, run.sessionC})
                 markAndEnqueue(run, session);
             // The answers are used in queue order: session A is turned down, session B times out,
             // session C gets a 404. The next case relies on this, since it expects B to be the
             // one row left.
             resetStub(run, {{kStartPath,
                              {answerWith({{"accept", false}, {"reason", "sampled"}}),
                               failingWith(UrlError::timedOut),
                               failingWith(404, QStringLiteral("{\"error\":\"not_found\"}"))}}});
             co_await drain();
             const QStringList offered =
                 bodyTexts(run.stub->bodies(kStartPath), QStringLiteral("contributor"));
             // The count is checked as well as the IDs, so a drain that stopped after one or two
             // starts cannot pass.
             co_return offered.size() == 3 && allAre(offered, run.ids["id4"]);
         }},
        at(QStringLiteral("后台不要的、4xx 的拿掉，断网的留着"),
           [](ContribCheckRun& run) {
               // Sets nothing up: the rows are what the drain of the case before left behind.
               const std::vector<QueueSnapshotEntry> rows = queuedRows();
               const bool kept = rows.size() == 1 && rows.front().dir == run.sessionB;
               return ContribOutcome{kept,
                                     QStringLiteral("后台不要的、4xx 的拿掉，断网的留着（%1）")
                                         .arg(quotedList(folderNames(rows)))};
           }),
        {QStringLiteral("断网后再传：用同一个 session（后台接着收）"),
         [](ContribCheckRun& run) -> Task<ContribOutcome> {
             // Read before the drain, because a successful upload removes the row and the session
             // noted in it. If the timed-out start had left no session, the optional is empty and
             // the case fails.
             const std::vector<QueueSnapshotEntry> rows = queuedRows();
             const std::optional<QString> session =
                 rows.empty() ? std::nullopt : rows.front().session;
             resetStub(run, {{kStartPath, {Answer::success(standardStart())}}});
             co_await drain();
             // The retry has to send the session noted at the first attempt; a fresh one would
             // make the backend see a second upload. The emptiness check in the result guards the
             // front() call.
             const std::vector<JsonObject> starts = run.stub->bodies(kStartPath);
             co_return session && !starts.empty() &&
                 starts.front().value(QStringLiteral("session")).stringValue() == session &&
                 queuedCount() == 0;
         }},
        {QStringLiteral("编号删过了：换编号，排着的不再问"),
         [](ContribCheckRun& run) -> Task<ContribOutcome> {
             // Two rows are queued but one start is expected: the "deleted" reply to the first
             // must also clear the second without asking. So the result wants 1 start, 0 rows, and
             // a contributor ID that differs from the one stored as id4.
             markAndEnqueue(run, run.sessionA);
             markAndEnqueue(run, run.sessionC);
             resetStub(run,
                       {{kStartPath, {answerWith({{"accept", false}, {"reason", "deleted"}})}}});
             co_await drain();
             const int starts = int(run.stub->bodies(kStartPath).size());
             co_return ContribOutcome{
                 starts == 1 && queuedCount() == 0 && contributorID() != run.ids["id4"],
                 QStringLiteral("编号删过了：换编号，排着的不再问（问了 %1 次）").arg(starts)};
         }},
    };
}

// Order matters here too. The first case leaves an abort record that the second completes; consent
// stays off until the third turns it on; the fourth signs out, so the fifth switches the account
// back; the fifth turns consent off, so the sixth turns it on again.
std::vector<ContribCase> abortCases()
{
    return {
        {QStringLiteral("关掉：开始过的那段让后台丢掉；断网没丢成，单子上留着"),
         [](ContribCheckRun& run) -> Task<ContribOutcome> {
             // The timed-out start leaves the row queued with its session noted. That is what
             // gives turning consent off something to abort on the backend.
             markAndEnqueue(run, run.sessionA);
             resetStub(run, {{kStartPath, {failingWith(UrlError::timedOut)}}});
             co_await drain();
             const std::vector<QueueSnapshotEntry> rows = queuedRows();
             const std::optional<QString> session =
                 rows.empty() ? std::nullopt : rows.front().session;
             // Four offline answers, so that a few retries of the finish also fail and the record
             // cannot be cleared by a later attempt within this case.
             const Answer offline = failingWith(UrlError::notConnectedToInternet);
             resetStub(run, {{kFinishPath, {offline, offline, offline, offline}}});
             setConsent(false, std::nullopt);
             // The finish goes out in the background after setConsent returns, so the case polls
             // for it. The short sleep that follows leaves time for its failure to be handled
             // before the abort list is read.
             co_await pollUntil([&run] { return finishCalls(run) > 0; });
             co_await sleepSeconds(0.2);
             const std::vector<JsonObject> records = abortedSessions();
             const std::vector<JsonObject> finishes = run.stub->bodies(kFinishPath);
             co_return ContribOutcome{
                 session && records.size() == 1 && !finishes.empty() &&
                     isAbortOf(finishes.front(), session),
                 QStringLiteral("关掉：开始过的那段让后台丢掉；断网没丢成，单子上留着（session %1，"
                                "单子 %2，finish %3，start %4）")
                     .arg(session.value_or(QStringLiteral("nil")), compactText(asArray(records)),
                          compactText(asArray(finishes)))
                     .arg(run.stub->bodies(kStartPath).size())};
         }},
        {QStringLiteral("下次接着丢，丢成了划掉"),
         [](ContribCheckRun& run) -> Task<ContribOutcome> {
             // Works on the record the case before left. One run must send exactly one finish for
             // it and then leave the list empty.
             resetStub(run, {});
             co_await runAborts();
             co_return abortedSessions().empty() && finishCalls(run) == 1;
         }},
        {QStringLiteral(
             "events.jsonl：只传列出来的操作（窗口、元素、选中的字都不传），本机的照旧全留着"),
         [](ContribCheckRun& run) -> Task<ContribOutcome> {
             // Consent is still off from the first case of this group, and the upload below needs
             // it on.
             setConsent(true, std::nullopt);
             const QString hidden =
                 makeSession(QStringLiteral("hidden"), kHiddenEvents, run.folder);
             markAndEnqueue(run, hidden);
             resetStub(run, {{kStartPath, {Answer::success(standardStart())}}});
             co_await drain();
             const std::optional<QString> sent = run.stub->firstEventsPut();
             // The local copy is read after the drain, to show that the filtering applied to what
             // was sent and did not rewrite the session's own file.
             const Result<QString> local = readUtf8File(
                 QDir(hidden).filePath(QStringLiteral("events.jsonl")), 1024 * 1024, Links::Refuse);
             // Dereferences sent without a check, so it may be called only after the result
             // expression has tested sent, as the short-circuit order below does.
             const auto leaks = [&sent](const char* secret) {
                 return sent->contains(QLatin1String(secret));
             };
             co_return sent && sent->contains(QStringLiteral("Visible")) && !leaks("SecretChat") &&
                 !leaks("SecretButton") && !leaks("SecretText") && local &&
                 local->contains(QStringLiteral("SecretChat"));
         }},
        {QStringLiteral("传到一半退出登录：正在传的文件取消"),
         [](ContribCheckRun& run) -> Task<ContribOutcome> {
             const std::function<void()> signingOut = signOut;
             const CancelledUpload upload = co_await uploadCancelledBy(run, signingOut, {});
             const std::vector<JsonObject> finishes = run.stub->bodies(kFinishPath);
             // One PUT means the drain did not go on to another file after the cancel. The finish
             // count must go from 0 at the drain's end to 1 after the 0.8 s wait, and that one
             // must be an abort.
             co_return ContribOutcome{
                 upload.elapsed < kCancelledWithin && run.stub->putCount() == 1 &&
                     upload.finishesAtOnce == 0 && finishes.size() == 1 &&
                     isAbortOf(finishes.front()) && queuedCount() == 0,
                 QStringLiteral("传到一半退出登录：正在传的文件取消（%1 秒），等一会儿再让后台丢掉"
                                "（马上发了 %2 次，之后 %3 次）")
                     .arg(seconds(upload.elapsed))
                     .arg(upload.finishesAtOnce)
                     .arg(finishes.size())};
         }},
        {QStringLiteral("传到一半关掉：正在传的文件取消、后台丢掉"),
         [](ContribCheckRun& run) -> Task<ContribOutcome> {
             // The case before signed out, and an upload needs the account back.
             switchAccount(QStringLiteral("user-a"));
             // Posted to the pool instead of called in place, so the PUT hook does not wait for
             // the consent change that is to cancel it.
             const std::function<void()> turnOff = [] {
                 pool().post([] { setConsent(false, std::nullopt); });
             };
             const CancelledUpload upload = co_await uploadCancelledBy(run, turnOff, {});
             const std::vector<JsonObject> finishes = run.stub->bodies(kFinishPath);
             // Unlike the sign-out case, this one accepts one or more finishes and does not test
             // when the first was sent.
             co_return ContribOutcome{
                 upload.elapsed < kCancelledWithin && run.stub->putCount() == 1 &&
                     !finishes.empty() && isAbortOf(finishes.front()) && queuedCount() == 0,
                 QStringLiteral("传到一半关掉：正在传的文件取消、后台丢掉（%1 秒）")
                     .arg(seconds(upload.elapsed))};
         }},
        {QStringLiteral("传到一半点删除：正在传的取消，过一会儿照样让后台丢掉那一段（删除之后才落地"
                        "的文件没有记录）"),
         [](ContribCheckRun& run) -> Task<ContribOutcome> {
             // Undoes the consent change of the case before, so that the session can be queued.
             setConsent(true, std::nullopt);
             ContribCheckStub::Answers answers;
             answers[kDeletePath] = {answerWith({{"deleted", 1}, {"done", true}})};
             // The hook is a plain function and cannot await, so the delete is spawned and runs on
             // its own while the PUT is being held.
             const std::function<void()> pressDelete = [] {
                 spawn(pool(), ignoreResult(deleteWithAccount()));
             };
             const CancelledUpload upload =
                 co_await uploadCancelledBy(run, pressDelete, std::move(answers));
             const std::vector<JsonObject> finishes = run.stub->bodies(kFinishPath);
             // Both requests are expected: one delete call, and one abort finish for the
             // interrupted session. The delete alone does not replace the abort.
             co_return ContribOutcome{
                 upload.elapsed < kCancelledWithin && run.stub->putCount() == 1 &&
                     finishes.size() == 1 && isAbortOf(finishes.front()) && queuedCount() == 0 &&
                     deleteCalls(run) == 1,
                 QStringLiteral("传到一半点删除：正在传的取消，过一会儿照样让后台丢掉那一段"
                                "（删除之后才落地的文件没有记录）（%1 秒）")
                     .arg(seconds(upload.elapsed))};
         }},
    };
}

// Most rows here are written straight into the queue file, to reach states that enqueueing would
// not produce. The second case leaves two rows for the third to drain, and the fourth leaves a
// lowered size limit and an audio hook that the fifth replaces.
std::vector<ContribCase> entryCases()
{
    return {
        {QStringLiteral("排队时的账号不是现在的：不传、拿掉"),
         [](ContribCheckRun& run) -> Task<ContribOutcome> {
             // The contributor ID and the terms are current, so the account is the field under
             // test.
             writeQueueFile(run, {queueRow(run.sessionA, contributorID(), QStringLiteral("user-b"),
                                           {{"terms", basisText()}})});
             resetStub(run, {{kStartPath, {Answer::success(standardStart())}}});
             co_await drain();
             co_return run.stub->bodies(kStartPath).empty() && queuedCount() == 0;
         }},
        at(QStringLiteral("以前的版本排的（没记凭据）：读的时候就不要"),
           [](ContribCheckRun& run) {
               const QString id = contributorID();
               const QString account = QStringLiteral("user-a");
               // Reading drops session B, which has a "consent" number but no "terms". Session A
               // stays although its terms are outdated, since that is judged later, at the drain.
               writeQueueFile(run, {queueRow(run.sessionA, id, account, {{"terms", "consent:4"}}),
                                    queueRow(run.sessionB, id, account, {{"consent", 5}}),
                                    queueRow(run.sessionC, id, account, {{"terms", basisText()}})});
               return queuedDirs() == QStringList{run.sessionA, run.sessionC};
           }),
        {QStringLiteral("按旧文案排的：传之前拿掉，只传现在这一版的"),
         [](ContribCheckRun& run) -> Task<ContribOutcome> {
             // Drains the two rows left by the case before: A has the outdated terms and goes
             // without a request, C has the current ones and is offered. Hence 1 start and an
             // empty queue.
             resetStub(run, {{kStartPath, {Answer::success(standardStart())}}});
             co_await drain();
             co_return run.stub->bodies(kStartPath).size() == 1 && queuedCount() == 0;
         }},
        {QStringLiteral("录音太大：整段不传，抽出来的录音删掉"),
         [](ContribCheckRun& run) -> Task<ContribOutcome> {
             setConsent(false, std::nullopt);
             setConsent(true, std::nullopt);
             const QString big = makeRecordedSession(run, QStringLiteral("big"));
             const QString audio = QDir(run.folder).filePath(QStringLiteral("audio-big.m4a"));
             // The path is captured by value because the hook stays in the environment after this
             // case has returned.
             run.environment.audio = [audio](const QString&) -> std::optional<QString> {
                 (void)writeAtomically(audio, QByteArray(2000, '\0'));
                 return audio;
             };
             // The hook's 2000 bytes exceed this limit of 1000, so the session must be dropped
             // before any start request, and the extracted file must be gone afterwards.
             run.environment.maxPartBytes = 1000;
             markAndEnqueue(run, big);
             resetStub(run, {{kStartPath, {Answer::success(standardStart())}}});
             co_await drain();
             co_return run.stub->bodies(kStartPath).empty() && queuedCount() == 0 &&
                 !QFileInfo::exists(audio);
         }},
        {QStringLiteral("抽录音时这一段被拿掉：不问后台"),
         [](ContribCheckRun& run) -> Task<ContribOutcome> {
             // Puts back the limit lowered by the case before, so that size cannot be the reason
             // this session is dropped.
             run.environment.maxPartBytes = kMaxPartBytes;
             const QString raced = makeRecordedSession(run, QStringLiteral("raced"));
             // Empties the queue in the middle of the drain, while the sound is being extracted.
             // The drain must therefore look at the queue again after the hook returns, or it
             // would offer a session that is no longer queued.
             run.environment.audio = [&run](const QString&) -> std::optional<QString> {
                 writeQueueFile(run, {});
                 return std::nullopt;
             };
             markAndEnqueue(run, raced);
             resetStub(run, {{kStartPath, {Answer::success(standardStart())}}});
             co_await drain();
             // Removed because the hook holds a reference to the run and would empty the queue
             // again in a later drain.
             run.environment.audio = {};
             co_return run.stub->bodies(kStartPath).empty() && queuedCount() == 0;
         }},
        at(QStringLiteral(
               "noteSession：在队列里才记下 session，不在了返回 false（upload 就不问后台）"),
           [](ContribCheckRun& run) {
               markAndEnqueue(run, run.sessionB);
               settleContributionQueue();
               const bool noted = recordSession(run.sessionB, QStringLiteral("s-note"));
               // Read before the file is emptied below; the second recordSession call then names
               // the same folder without a row and must return false.
               const std::vector<QueueSnapshotEntry> rows = queuedRows();
               const std::optional<QString> session =
                   rows.empty() ? std::nullopt : rows.front().session;
               writeQueueFile(run, {});
               const bool notedAgain = recordSession(run.sessionB, QStringLiteral("s-note2"));
               return noted && session == QStringLiteral("s-note") && !notedAgain;
           }),
    };
}

} // namespace quillon::diagnostics::contribcheck
