// The cases of "--contrib-check" on the backend's refusals and the finish.

#include "diagnostics/contribution/ContribCheckSupport.h"

#include <QDir>
#include <QSet>

#include <chrono>
#include <thread>

namespace quillon::diagnostics::contribcheck {

namespace {

// A task of its own on the pool, whose value the case awaits later.
template<typename T> std::shared_ptr<SharedResult<T>> startSeparately(Task<T> task)
{
    auto result = std::make_shared<SharedResult<T>>();
    spawn(pool(), std::move(task), [result](T value) { result->succeed(std::move(value)); });
    return result;
}

Task<bool> withdrawConsent()
{
    setConsent(false, std::nullopt);
    co_return true;
}

constexpr std::chrono::milliseconds kFinishHold{200};

// Holds every finish request 0.2 s on the thread that sends it, so that discards overlap.
void useSlowFinishes(ContribCheckRun& run)
{
    run.environment.post = [stub = run.stub](QString path, JsonObject body,
                                             std::optional<QString> token) {
        if (path == kFinishPath)
            std::this_thread::sleep_for(kFinishHold);
        return stub->post(std::move(path), std::move(body), std::move(token));
    };
}

std::optional<QString> firstQueuedSession()
{
    const std::vector<QueueSnapshotEntry> rows = queuedRows();
    return rows.empty() ? std::nullopt : rows.front().session;
}

QSet<QString> finishSessions(const ContribCheckRun& run)
{
    const QStringList sessions =
        bodyTexts(run.stub->bodies(kFinishPath), QStringLiteral("session"));
    return QSet<QString>(sessions.begin(), sessions.end());
}

} // namespace

std::vector<ContribCase> refusalCases()
{
    return {
        {QStringLiteral("后台说要先问：这一段不传，账号的默认改成先问"),
         [](ContribCheckRun& run) -> Task<ContribOutcome> {
             recordNoticeSeen(QStringLiteral("row"), now());
             setConsent(true, std::nullopt);
             std::vector<Answer> refusal = {answerWith({{"accept", false}, {"reason", "consent"}})};
             co_await drainSessionA(run, std::move(refusal));
             co_return run.stub->bodies(kStartPath).size() == 1 && queuedCount() == 0 &&
                 !serverDefaultOn() && run.stub->putCount() == 0;
         }},
        {QStringLiteral(
             "引导那一行里自己打开的：start 带同意的文案版本，meta 带 consent_source row"),
         [](ContribCheckRun& run) -> Task<ContribOutcome> {
             setConsent(true, QStringLiteral("row"));
             co_await drainSessionA(run, standardStartAnswers());
             const JsonObject meta = finishMeta(run);
             co_return ContribOutcome{
                 firstBody(run, kStartPath).value(QStringLiteral("consent_version")) ==
                         JsonValue(kConsentVersion) &&
                     meta.value(QStringLiteral("basis")) == JsonValue("consent") &&
                     meta.value(QStringLiteral("consent_source")) == JsonValue("row") &&
                     !meta.contains(QStringLiteral("notice_source")),
                 QStringLiteral("引导那一行里自己打开的：start 带同意的文案版本，meta 带 "
                                "consent_source row（%1）")
                     .arg(compactText(meta))};
         }},
        {QStringLiteral("版本 2 的同意：start 带 2"),
         [](ContribCheckRun& run) -> Task<ContribOutcome> {
             QVariantMap consents =
                 run.store->dictionary(QString::fromLatin1(kConsentKey)).value_or(QVariantMap{});
             consents.insert("user-us-nonotice",
                             QVariantMap{{"share", true}, {"version", 2}, {"at", 1764000000.0}});
             run.store->setObject(QString::fromLatin1(kConsentKey), consents);
             co_await drainSessionA(run, standardStartAnswers());
             co_return firstBody(run, kStartPath).value(QStringLiteral("consent_version")) ==
                 JsonValue(2);
         }},
        {QStringLiteral("start 401：这一段留着"),
         [](ContribCheckRun& run) -> Task<ContribOutcome> {
             setRegion(run, std::nullopt);
             switchAccount(QStringLiteral("user-a"));
             std::vector<Answer> signInRequired = {
                 failingWith(401, QStringLiteral("{\"error\":\"sign_in_required\"}"))};
             co_await drainSessionA(run, std::move(signInRequired));
             co_return queuedCount() == 1 && abortedSessions().empty();
         }},
        {QStringLiteral("start 403：拿掉，不让后台丢"),
         [](ContribCheckRun& run) -> Task<ContribOutcome> {
             resetStub(run,
                       {{kStartPath,
                         {failingWith(403, QStringLiteral("{\"error\":\"other_account\"}"))}}});
             co_await drain();
             co_await sleepSeconds(kShortAbortDelay);
             co_return queuedCount() == 0 && finishCalls(run) == 0 && abortedSessions().empty();
         }},
        {QStringLiteral("以前传过一次、这次不传了：后台那一部分丢掉"),
         [](ContribCheckRun& run) -> Task<ContribOutcome> {
             const QString later = makeSession(QStringLiteral("pm-later"), kClickEvent, run.folder);
             markAndEnqueue(run, later);
             resetStub(run, {{kStartPath, {failingWith(UrlError::timedOut)}}});
             co_await drain();
             const std::optional<QString> session = firstQueuedSession();
             writeQuietly(QDir(later).filePath(QStringLiteral("events.jsonl")),
                          QStringLiteral("{\"app\":\"1Password\",\"bundle\":\"com.1password."
                                         "1password\",\"shown\":true}\n"));
             resetStub(run, {});
             co_await drain();
             co_await sleepSeconds(kShortAbortDelay);
             co_return session&& run.stub->bodies(kStartPath).empty() &&
                 isAbortOf(firstBody(run, kFinishPath), session);
         }},
        {QStringLiteral("删除时 5xx、等着再试时换了账号：不用旧令牌再试"),
         [](ContribCheckRun& run) -> Task<ContribOutcome> {
             constexpr double kSlowRetryUnit = 0.3;
             resetStub(run,
                       {{kDeletePath,
                         {failingWith(502, QStringLiteral("{}")), answerWith({{"done", true}})}}});
             run.environment.deleteRetryUnit = kSlowRetryUnit;
             const auto deletion = startSeparately(deleteWithAccount());
             co_await sleepSeconds(0.1);
             switchAccount(QStringLiteral("user-b"));
             const std::optional<DeleteResult> result = co_await deletion->wait();
             co_return ContribOutcome{
                 isUnfinished(result, 0) && deleteCalls(run) == 1,
                 QStringLiteral("删除时 5xx、等着再试时换了账号：不用旧令牌再试（%1，%2 次）")
                     .arg(resultText(result))
                     .arg(deleteCalls(run))};
         }},
        {QStringLiteral("一边丢一边加：三段都丢了，单子清空"),
         [](ContribCheckRun& run) -> Task<ContribOutcome> {
             run.environment.deleteRetryUnit = kShortDeleteRetryUnit;
             switchAccount(QStringLiteral("user-a"));
             markAndEnqueue(run, run.sessionA);
             markAndEnqueue(run, run.sessionB);
             resetStub(run, {{kStartPath,
                              {failingWith(UrlError::timedOut), failingWith(UrlError::timedOut)}}});
             co_await drain();
             resetStub(run, {});
             useSlowFinishes(run);
             (void)co_await startSeparately(withdrawConsent())->wait();
             co_await sleepSeconds(0.25);
             setConsent(true, std::nullopt);
             markAndEnqueue(run, run.sessionC);
             run.stub->queueAnswers({{kStartPath, {failingWith(UrlError::timedOut)}}});
             co_await drain();
             const std::optional<QString> third = firstQueuedSession();
             setConsent(false, std::nullopt);
             co_await sleepSeconds(1.2);
             run.stub->connect(run.environment, run.stub);
             const QSet<QString> discarded = finishSessions(run);
             const std::size_t pending = abortedSessions().size();
             co_return ContribOutcome{
                 third && discarded.contains(*third) && discarded.size() == 3 && pending == 0,
                 QStringLiteral(
                     "一边丢一边加：三段都丢了，单子清空（丢了 %1 段，单子上还有 %2 段）")
                     .arg(discarded.size())
                     .arg(pending)};
         }},
    };
}

} // namespace quillon::diagnostics::contribcheck
