#include "diagnostics/ContribCheck.h"

#include "contribution/AbortRecords.h"
#include "contribution/Consent.h"
#include "contribution/LifeCycle.h"
#include "contribution/QueueDrain.h"
#include "contribution/RemoteDeletion.h"
#include "contribution/SensitiveSessions.h"
#include "contribution/SessionMarker.h"
#include "contribution/UploadParts.h"
#include "contribution/UploadQueue.h"
#include "contribution/UploadSession.h"
#include "core/Files.h"
#include "core/SharedResult.h"
#include "core/StandardOutput.h"
#include "diagnostics/CaseLines.h"
#include "history/WelcomeCard.h"
#include "learning/CorrectionRecord.h"
#include "onboarding/OnboardingStep.h"
#include "pointing/JpegImage.h"
#include "services/Backend.h"
#include "services/UrlError.h"
#include "speech/TranscriptOutput.h"
#include "vocabulary/VocabularyIsolation.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QRegularExpression>
#include <QSet>
#include <QUuid>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <mutex>
#include <thread>

namespace quillon::diagnostics {

namespace {

using namespace Contribute;

constexpr double kRecordedSecondsAgo = 1000;
constexpr double kShortAbortDelay = 0.4;
constexpr double kShortDeleteRetryUnit = 0.01;
// How long a read of the queue waits for the work queued before it.
constexpr Seconds kQueueHopLimit{5};

const QString kStartPath = QStringLiteral("api/contrib/start");
const QString kFinishPath = QStringLiteral("api/contrib/finish");
const QString kDeletePath = QStringLiteral("api/contrib/delete");
const QString kClickEvent =
    QStringLiteral("{\"t\":0,\"kind\":\"click\",\"app\":\"Notes\",\"bundle\":\"com.apple.Notes\","
                   "\"shown\":true}\n");

QString newRunFolder()
{
    return QDir(privateTempRoot())
        .filePath(QStringLiteral("quillon-contrib-check-") +
                  QUuid::createUuid().toString(QUuid::WithoutBraces));
}

void writeQuietly(const QString& path, const QString& text)
{
    (void)writeAtomically(path, text.toUtf8());
}

// A session folder with its text, the given events and empty diagnostics and metadata.
QString makeSession(const QString& name, const QString& events, const QString& base)
{
    const QString folder = QDir(base).filePath(name);
    QDir().mkpath(folder);
    writeQuietly(QDir(folder).filePath(QStringLiteral("session.md")),
                 QStringLiteral("# ") + name + u'\n');
    writeQuietly(QDir(folder).filePath(QStringLiteral("events.jsonl")), events);
    writeQuietly(QDir(folder).filePath(QStringLiteral(".diag.json")), QStringLiteral("{}"));
    writeQuietly(QDir(folder).filePath(QStringLiteral(".meta.json")), QStringLiteral("{}"));
    return folder;
}

WallTime now()
{
    return currentClock().wallTime();
}

// What the sharing switch displays.
bool switchShowsOn()
{
    const std::optional<bool> choice = consentChoice();
    return choice == true || (!choice && serverDefaultOn());
}

bool signedOutState()
{
    return !consentBasis() && !switchShowsOn();
}

void signOut()
{
    switchAccount(QString());
}

void markAndEnqueue(ContribCheckRun& run, const QString& session)
{
    writeMarker(session, Transcription::cloud);
    enqueue(session, run.recordingDate);
}

// Waits until the contribution queue has done the work handed to it before (the hand-overs).
void settleContributionQueue()
{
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
    for (const QueueSnapshotEntry& row : queuedRows())
        ids.append(row.contributor.value_or(QString()));
    return ids;
}

// A drain of every row handed over before it.
Task<void> drain()
{
    settleContributionQueue();
    co_await drainQueue(RunAbortsFirst::yes);
}

// The deletion with the account; none when it threw.
Task<std::optional<DeleteResult>> deleteWithAccount()
{
    try {
        co_return co_await deleteContributions(WithAccount::yes);
    } catch (...) {
        co_return std::nullopt;
    }
}

void resetStub(ContribCheckRun& run, ContribCheckStub::Answers answers)
{
    run.stub->reset(std::move(answers));
}

// Writes the rows as the queue file and has the queue read it again.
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

// A case that runs no asynchronous step.
ContribCase at(QString label, std::function<ContribOutcome(ContribCheckRun&)> body)
{
    return {std::move(label),
            [body = std::move(body)](ContribCheckRun& run) -> Task<ContribOutcome> {
                co_return body(run);
            }};
}

std::vector<ContribCase> consentCases()
{
    return {
        at(QStringLiteral("没登录：不传、开关关着"),
           [](ContribCheckRun&) { return !hasAccount() && signedOutState(); }),
        at(QStringLiteral("没登录时点了分享：不记（不能算到下一个登录的人头上）"),
           [](ContribCheckRun& run) {
               setConsent(true, std::nullopt);
               return !run.store->object(QString::fromLatin1(kConsentKey)).isValid();
           }),
        at(QStringLiteral("登录了、没选过（不是默认开的地区）：关着"),
           [](ContribCheckRun&) {
               switchAccount(QStringLiteral("user-a"));
               return hasAccount() && !consentChoice() && signedOutState();
           }),
        at(QStringLiteral("启动时：以前的“开没开”和共用的队列文件清掉"),
           [](ContribCheckRun& run) {
               run.store->setBool(QStringLiteral("contributeData"), true);
               const QString legacy = QDir(run.folder).filePath(QStringLiteral("legacy"));
               QDir().mkpath(legacy);
               const QString file = QDir(legacy).filePath(QStringLiteral("contribute-queue.json"));
               writeQuietly(file, QStringLiteral("[]"));
               removeLegacyQueue(legacy);
               return !run.store->object(QStringLiteral("contributeData")).isValid() &&
                      !QFileInfo::exists(file);
           }),
        at(QStringLiteral("比 oldestConsent 旧的同意不算：关着"),
           [](ContribCheckRun& run) {
               run.store->setObject(
                   QString::fromLatin1(kConsentKey),
                   QVariantMap{{"user-a", QVariantMap{{"share", true}, {"version", 1}}}});
               return !consentChoice() && signedOutState();
           }),
        at(QStringLiteral(
               "以前的同意窗口里同意的（全文 + 按钮，版本 2）照样算，凭据记的是当时的版本"),
           [](ContribCheckRun& run) {
               run.store->setObject(QString::fromLatin1(kConsentKey),
                                    QVariantMap{{"user-a", QVariantMap{{"share", true},
                                                                       {"version", 2},
                                                                       {"at", 1764000000.0}}}});
               const std::optional<ConsentDetails> details = consentDetails();
               return consentChoice() == true && consentBasis() == QStringLiteral("consent:2") &&
                      details && details->version == 2;
           }),
        at(QStringLiteral("自己打开（引导那一行、账户页、设置里）：按这一版文案（5）记同意"),
           [](ContribCheckRun&) {
               setConsent(true, std::nullopt);
               const std::optional<ConsentDetails> details = consentDetails();
               return consentChoice() == true && switchShowsOn() && details &&
                      details->version == kConsentVersion &&
                      consentBasis() == QStringLiteral("consent:5");
           }),
        at(QStringLiteral("看过以前那一版（2）的：要再看这一句才按默认开传"),
           [](ContribCheckRun& run) {
               QVariantMap notices =
                   run.store->dictionary(QString::fromLatin1(kNoticeKey)).value_or(QVariantMap{});
               notices.insert("user-v2-notice",
                              QVariantMap{{"version", 2}, {"at", 1764000000.0}, {"kind", "row"}});
               run.store->setObject(QString::fromLatin1(kNoticeKey), notices);
               switchAccount(QStringLiteral("user-v2-notice"));
               run.environment.region = QStringLiteral("US");
               storeServerDefault(QStringLiteral("on"));
               return needsNotice() && !consentBasis();
           }),
        // A default "on" never makes a basis of its own: the seen notice is recorded, and the
        // row still asks for the user's yes before anything is sent.
        at(QStringLiteral("看了这一句：记成这一版，开始传"),
           [](ContribCheckRun&) {
               if (!consentChoice() && serverDefaultOn())
                   recordNoticeSeen(QStringLiteral("row"), now());
               const std::optional<NoticeRecord> notice = noticeRecord();
               return notice && notice->version == kNoticeVersion && !consentBasis();
           }),
        at(QStringLiteral("功能没开：选过也不传"),
           [](ContribCheckRun& run) {
               run.environment.region = std::nullopt;
               switchAccount(QStringLiteral("user-a"));
               run.environment.contributeFeature = false;
               const bool nothing = !consentBasis();
               run.environment.contributeFeature = true;
               return nothing;
           }),
        at(QStringLiteral("换成没选过的账号：不传（A 的同意不算 B 的）"),
           [](ContribCheckRun&) {
               switchAccount(QStringLiteral("user-b"));
               return !consentChoice() && signedOutState();
           }),
        at(QStringLiteral("退出登录：不传"),
           [](ContribCheckRun&) {
               setConsent(true, std::nullopt);
               signOut();
               return signedOutState();
           }),
        at(QStringLiteral("换回 A：A 自己的同意还在"),
           [](ContribCheckRun&) {
               switchAccount(QStringLiteral("user-a"));
               return consentBasis().has_value();
           }),
    };
}

bool isContributorId(const QString& id)
{
    static const QRegularExpression form(QStringLiteral("^c_[0-9a-f]{32}$"));
    return form.match(id).hasMatch();
}

bool allTokensAre(const std::vector<std::optional<QString>>& tokens, const QString& token)
{
    return tokens.size() == 1 && tokens.front() == token;
}

std::vector<ContribCase> idCases()
{
    return {
        at(QStringLiteral("排队记下当时的编号"),
           [](ContribCheckRun& run) {
               run.ids["first"] = contributorID();
               markAndEnqueue(run, run.sessionA);
               return queuedContributors() == QStringList{run.ids["first"]};
           }),
        at(QStringLiteral("同一个账号（核对账户）：编号不换、队列留着"),
           [](ContribCheckRun& run) {
               switchAccount(QStringLiteral("user-a"));
               return contributorID() == run.ids["first"] && queuedCount() == 1;
           }),
        at(QStringLiteral("换账号：新编号、上一个账号没传的不传了"),
           [](ContribCheckRun& run) {
               switchAccount(QStringLiteral("user-b"));
               run.ids["second"] = contributorID();
               return run.ids["second"] != run.ids["first"] && queuedCount() == 0;
           }),
        at(QStringLiteral("退出登录：新编号"),
           [](ContribCheckRun& run) {
               signOut();
               return contributorID() != run.ids["second"] && queuedCount() == 0;
           }),
        at(QStringLiteral("编号格式 c_ + 32 位十六进制"),
           [](ContribCheckRun&) { return isContributorId(contributorID()); }),
        at(QStringLiteral("A 开始录、处理期间换成了 B（B 也开着分享）：不排队，不记到 B 名下"),
           [](ContribCheckRun& run) {
               switchAccount(QStringLiteral("user-a"));
               writeMarker(run.sessionA, Transcription::cloud);
               switchAccount(QStringLiteral("user-b"));
               enqueue(run.sessionA, run.recordingDate);
               return queuedCount() == 0;
           }),
        at(QStringLiteral("开始录时没开分享、处理期间打开了：这段不排队"),
           [](ContribCheckRun& run) {
               switchAccount(QStringLiteral("user-a"));
               setConsent(false, std::nullopt);
               writeMarker(run.sessionA, Transcription::cloud);
               setConsent(true, std::nullopt);
               enqueue(run.sessionA, run.recordingDate);
               return queuedCount() == 0;
           }),
        {QStringLiteral("处理期间点了删除（编号换了）：这段不排队"),
         [](ContribCheckRun& run) -> Task<ContribOutcome> {
             writeMarker(run.sessionA, Transcription::cloud);
             resetStub(run, {{kDeletePath, {answerWith({{"deleted", 0}, {"done", true}})}}});
             (void)co_await deleteWithAccount();
             enqueue(run.sessionA, run.recordingDate);
             co_return queuedCount() == 0;
         }},
        at(QStringLiteral("开始和处理完都一样：排队"),
           [](ContribCheckRun& run) {
               markAndEnqueue(run, run.sessionA);
               return queuedCount() == 1;
           }),
        {QStringLiteral("读不出令牌：不传，排着的留着"),
         [](ContribCheckRun& run) -> Task<ContribOutcome> {
             setConsent(false, std::nullopt);
             setConsent(true, std::nullopt);
             markAndEnqueue(run, run.sessionA);
             resetStub(run, {{kStartPath, {ContribCheckStub::Answer::success(standardStart())}}});
             run.stub->setToken(std::nullopt);
             co_await drain();
             co_return run.stub->bodies(kStartPath).empty() && queuedCount() == 1;
         }},
        {QStringLiteral("读不出令牌：不删，说要登录"),
         [](ContribCheckRun& run) -> Task<ContribOutcome> {
             bool signedOut = false;
             try {
                 (void)co_await deleteContributions(WithAccount::yes);
             } catch (const SignedOut&) {
                 signedOut = true;
             } catch (...) {
             }
             co_return signedOut&& run.stub->bodies(kDeletePath).empty();
         }},
        {QStringLiteral("读得到令牌：传完，start / finish 都带着令牌"),
         [](ContribCheckRun& run) -> Task<ContribOutcome> {
             run.stub->setToken(QString::fromLatin1(ContribCheckStub::kSampleToken));
             co_await drain();
             const QString token = QString::fromLatin1(ContribCheckStub::kSampleToken);
             const std::vector<JsonObject> finishes = run.stub->bodies(kFinishPath);
             const JsonValue files =
                 finishes.empty() ? JsonValue() : finishes.front().value(QStringLiteral("files"));
             co_return allTokensAre(run.stub->tokens(kStartPath), token) &&
                 allTokensAre(run.stub->tokens(kFinishPath), token) && run.stub->putCount() == 4 &&
                 files.isArray() && files.toArray().size() == 4 && queuedCount() == 0;
         }},
        at(QStringLiteral("结束时带上同意的是哪一版文案、什么时候"),
           [](ContribCheckRun& run) {
               const std::vector<JsonObject> finishes = run.stub->bodies(kFinishPath);
               if (finishes.empty())
                   return false;
               const JsonValue& meta = finishes.front().value(QStringLiteral("meta"));
               if (!meta.isObject())
                   return false;
               const JsonValue& version = meta.toObject().value(QStringLiteral("consent_version"));
               const std::optional<QString> at =
                   meta.toObject().value(QStringLiteral("consented_at")).stringValue();
               return version.isInteger() && version.toInteger() == kConsentVersion && at &&
                      at->startsWith(QStringLiteral("20"));
           }),
    };
}

using Answer = ContribCheckStub::Answer;

Answer failingWith(int status, const QString& body)
{
    return Answer::failing(std::make_exception_ptr(Backend::Failure::http(status, body)));
}

Answer failingWith(UrlError::Code code)
{
    return Answer::failing(std::make_exception_ptr(UrlError(code, QString())));
}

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

bool isDone(const std::optional<DeleteResult>& result, std::int64_t deleted, bool everywhere)
{
    return result == DeleteResult{DeleteResult::Kind::done, deleted, everywhere};
}

bool isUnfinished(const std::optional<DeleteResult>& result, std::int64_t deleted)
{
    return result == DeleteResult{DeleteResult::Kind::unfinished, deleted, false};
}

QStringList bodyTexts(const std::vector<JsonObject>& bodies, const QString& key)
{
    QStringList texts;
    for (const JsonObject& body : bodies)
        texts.append(body.value(key).stringValue().value_or(QString()));
    return texts;
}

QStringList deletedIds(const ContribCheckRun& run)
{
    return bodyTexts(run.stub->bodies(kDeletePath), QStringLiteral("contributor"));
}

int deleteCalls(const ContribCheckRun& run)
{
    return int(run.stub->bodies(kDeletePath).size());
}

bool storesNoId(const ContribCheckRun& run)
{
    return !run.store->string(QString::fromLatin1(kContributorIdKey));
}

Task<void> ignoreResult(Task<std::optional<DeleteResult>> deletion)
{
    (void)co_await std::move(deletion);
}

// Whether the deletion threw.
Task<bool> deletionFails()
{
    co_return !(co_await deleteWithAccount()).has_value();
}

// The progress values a deletion reported, from whichever thread it reports on.
struct ProgressRecorder
{
    std::mutex lock; // guards seen
    std::vector<std::int64_t> seen;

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
    try {
        co_return co_await deleteContributions(WithAccount::yes, std::move(progress));
    } catch (...) {
        co_return std::nullopt;
    }
}

bool allAre(const QStringList& texts, const QString& text)
{
    return !texts.isEmpty() && std::all_of(texts.begin(), texts.end(),
                                           [&](const QString& each) { return each == text; });
}

std::vector<ContribCase> deletionCases()
{
    return {
        {QStringLiteral("没删完接着删，三次都是同一个编号，进度 200 → 400 → 403"),
         [](ContribCheckRun& run) -> Task<ContribOutcome> {
             run.ids["id1"] = contributorID();
             markAndEnqueue(run, run.sessionA);
             markAndEnqueue(run, run.sessionB);
             resetStub(run, {{kDeletePath,
                              {answerWith({{"ok", true}, {"deleted", 200}, {"done", false}}),
                               answerWith({{"ok", true}, {"deleted", 200}, {"done", false}}),
                               answerWith({{"ok", true}, {"deleted", 3}, {"done", true}})}}});
             const std::shared_ptr<ContribCheckStub> stub = run.stub;
             stub->setOnCall([weak = std::weak_ptr(stub)](const QString& path, int earlier) {
                 if (const auto held = weak.lock(); held && path == kDeletePath && earlier == 0)
                     held->setToken(QStringLiteral("kiv-u"));
             });
             auto progress = std::make_shared<ProgressRecorder>();
             const std::optional<DeleteResult> result =
                 co_await deleteWithProgress(progress->callback(progress));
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
               const QString sample = QString::fromLatin1(ContribCheckStub::kSampleToken);
               const bool same =
                   run.stub->tokens(kDeletePath) == std::vector<std::optional<QString>>(3, sample);
               run.stub->setToken(sample);
               return same;
           }),
        at(QStringLiteral("删完：换编号、这个编号排着的不传了"),
           [](ContribCheckRun& run) {
               return contributorID() != run.ids["id1"] && queuedCount() == 0 &&
                      pendingDeletions().isEmpty();
           }),
        {QStringLiteral("后台说没删到账号在别处的：不说“全删了”"),
         [](ContribCheckRun& run) -> Task<ContribOutcome> {
             resetStub(run, {{kDeletePath,
                              {answerWith({{"deleted", 1}, {"done", true}, {"account", false}})}}});
             const std::optional<DeleteResult> result = co_await deleteWithAccount();
             co_return ContribOutcome{isDone(result, 1, false),
                                      QStringLiteral("后台说没删到账号在别处的：不说“全删了”（%1）")
                                          .arg(resultText(result))};
         }},
        {QStringLiteral("502：同一个编号再试，删完才换"),
         [](ContribCheckRun& run) -> Task<ContribOutcome> {
             run.ids["id2"] = contributorID();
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
             run.ids["id3"] = contributorID();
             markAndEnqueue(run, run.sessionA);
             resetStub(run, {{kDeletePath, {failingWith(UrlError::notConnectedToInternet)}}});
             const bool failed = co_await deletionFails();
             co_return failed&& pendingDeletions() == QStringList{run.ids["id3"]} &&
                 contributorID() != run.ids["id3"] && queuedCount() == 0;
         }},
        {QStringLiteral("在删的编号排着的：不传、拿掉"),
         [](ContribCheckRun& run) -> Task<ContribOutcome> {
             JsonObject row;
             row.insert(QStringLiteral("dir"), run.sessionC);
             row.insert(QStringLiteral("at"), 0);
             row.insert(QStringLiteral("contributor"), run.ids["id3"]);
             row.insert(QStringLiteral("account"), QStringLiteral("user-a"));
             row.insert(QStringLiteral("terms"), consentBasis().value_or(QString()));
             writeQueueFile(run, {row});
             resetStub(run, {{kStartPath, {Answer::success(standardStart())}}});
             co_await drain();
             co_return run.stub->bodies(kStartPath).empty() && queuedCount() == 0;
         }},
        at(QStringLiteral("B 看不到 A 没删完的编号"),
           [](ContribCheckRun&) {
               switchAccount(QStringLiteral("user-b"));
               return pendingDeletions().isEmpty();
           }),
        {QStringLiteral("B 点删除：只删 B 的编号，不碰 A 没删完的"),
         [](ContribCheckRun& run) -> Task<ContribOutcome> {
             const QString idB = contributorID();
             resetStub(run, {{kDeletePath, {answerWith({{"deleted", 0}, {"done", true}})}}});
             (void)co_await deleteWithAccount();
             co_return deletedIds(run) == QStringList{idB};
         }},
        at(QStringLiteral("换回 A：A 没删完的还记着"),
           [](ContribCheckRun& run) {
               switchAccount(QStringLiteral("user-a"));
               return pendingDeletions() == QStringList{run.ids["id3"]};
           }),
        {QStringLiteral("再点：先接着删上次没删完的编号，再删现在的"),
         [](ContribCheckRun& run) -> Task<ContribOutcome> {
             const QString idA2 = contributorID();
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
             run.ids["idA3"] = contributorID();
             resetStub(run, {{kDeletePath,
                              {answerWith({{"deleted", 5}, {"done", false}}),
                               answerWith({{"deleted", 5}, {"done", true}})}}});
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
               switchAccount(QStringLiteral("user-a"));
               return pendingDeletions() == QStringList{run.ids["idA3"]};
           }),
        {QStringLiteral("5xx 一直出错：再试两次后报错，编号记着"),
         [](ContribCheckRun& run) -> Task<ContribOutcome> {
             const Answer failing = failingWith(502, QStringLiteral("{}"));
             resetStub(run, {{kDeletePath, {failing, failing, failing}}});
             const bool failed = co_await deletionFails();
             const QStringList pending = pendingDeletions();
             co_return failed&& deleteCalls(run) == 3 && !pending.isEmpty() &&
                 pending.front() == run.ids["idA3"];
         }},
        {QStringLiteral("429：还没删完，编号记着，不多建新编号"),
         [](ContribCheckRun& run) -> Task<ContribOutcome> {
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
             run.environment.deleteCallLimit = 3;
             resetStub(run, {{kDeletePath, std::vector<Answer>(
                                               6, answerWith({{"deleted", 1}, {"done", false}}))}});
             const std::optional<DeleteResult> result = co_await deleteWithAccount();
             co_return ContribOutcome{
                 isUnfinished(result, 3) && deleteCalls(run) == 3,
                 QStringLiteral("一直没删完：最多 3 次（%1）").arg(resultText(result))};
         }},
        {QStringLiteral("老后台（没有 done）：删完"),
         [](ContribCheckRun& run) -> Task<ContribOutcome> {
             run.environment.deleteCallLimit = kDeleteMaxCalls;
             resetStub(run, {});
             (void)co_await deleteWithAccount();
             co_return pendingDeletions().isEmpty();
         }},
        {QStringLiteral("这台电脑上没有编号：拿一次性的编号去删，不留下新编号"),
         [](ContribCheckRun& run) -> Task<ContribOutcome> {
             resetStub(run, {});
             const std::optional<DeleteResult> result = co_await deleteWithAccount();
             co_return isDone(result, 0, true) && deleteCalls(run) == 1 && storesNoId(run);
         }},
        {QStringLiteral("没登录：不删，说要登录"),
         [](ContribCheckRun& run) -> Task<ContribOutcome> {
             signOut();
             resetStub(run, {});
             bool signedOut = false;
             try {
                 (void)co_await deleteContributions(WithAccount::yes);
             } catch (const SignedOut&) {
                 signedOut = true;
             } catch (...) {
             }
             co_return signedOut&& deleteCalls(run) == 0;
         }},
    };
}

QStringList folderNames(const std::vector<QueueSnapshotEntry>& rows)
{
    QStringList names;
    for (const QueueSnapshotEntry& row : rows)
        names.append(QFileInfo(row.dir.value_or(QString())).fileName());
    return names;
}

std::vector<ContribCase> drainCases()
{
    return {
        {QStringLiteral("三段都用排队时的编号问了后台"),
         [](ContribCheckRun& run) -> Task<ContribOutcome> {
             switchAccount(QStringLiteral("user-a"));
             run.ids["id4"] = contributorID();
             for (const QString& session : {run.sessionA, run.sessionB, run.sessionC})
                 markAndEnqueue(run, session);
             resetStub(run, {{kStartPath,
                              {answerWith({{"accept", false}, {"reason", "sampled"}}),
                               failingWith(UrlError::timedOut),
                               failingWith(404, QStringLiteral("{\"error\":\"not_found\"}"))}}});
             co_await drain();
             const QStringList offered =
                 bodyTexts(run.stub->bodies(kStartPath), QStringLiteral("contributor"));
             co_return offered.size() == 3 && allAre(offered, run.ids["id4"]);
         }},
        at(QStringLiteral("后台不要的、4xx 的拿掉，断网的留着"),
           [](ContribCheckRun& run) {
               const std::vector<QueueSnapshotEntry> rows = queuedRows();
               const bool kept = rows.size() == 1 && rows.front().dir == run.sessionB;
               return ContribOutcome{kept,
                                     QStringLiteral("后台不要的、4xx 的拿掉，断网的留着（%1）")
                                         .arg(quotedList(folderNames(rows)))};
           }),
        {QStringLiteral("断网后再传：用同一个 session（后台接着收）"),
         [](ContribCheckRun& run) -> Task<ContribOutcome> {
             const std::vector<QueueSnapshotEntry> rows = queuedRows();
             const std::optional<QString> session =
                 rows.empty() ? std::nullopt : rows.front().session;
             resetStub(run, {{kStartPath, {Answer::success(standardStart())}}});
             co_await drain();
             const std::vector<JsonObject> starts = run.stub->bodies(kStartPath);
             co_return session && !starts.empty() &&
                 starts.front().value(QStringLiteral("session")).stringValue() == session &&
                 queuedCount() == 0;
         }},
        {QStringLiteral("编号删过了：换编号，排着的不再问"),
         [](ContribCheckRun& run) -> Task<ContribOutcome> {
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
using Clock = std::chrono::steady_clock;

Task<void> sleepSeconds(double seconds)
{
    co_await after(Seconds(seconds));
}

// Waits for the condition, checking every 50 ms, until it holds or the limit has passed; the
// case's own check then decides.
Task<void> pollUntil(std::function<bool()> condition, double limitSeconds = 5)
{
    const Clock::time_point deadline =
        Clock::now() + std::chrono::duration_cast<Clock::duration>(Seconds(limitSeconds));
    while (!condition() && Clock::now() < deadline)
        co_await sleepSeconds(0.05);
}

// The drain of every row handed over before it, and how long it took.
Task<double> timedDrain()
{
    const Clock::time_point started = Clock::now();
    co_await drain();
    co_return std::chrono::duration<double>(Clock::now() - started).count();
}

QString compactText(const JsonValue& value)
{
    return QString::fromUtf8(writeJson(value));
}

JsonArray asArray(const std::vector<JsonObject>& objects)
{
    return JsonArray(objects.begin(), objects.end());
}

bool isAbortOf(const JsonObject& finish, const std::optional<QString>& session = std::nullopt)
{
    return finish.value(QStringLiteral("abort")) == JsonValue(true) &&
           (!session || finish.value(QStringLiteral("session")).stringValue() == session);
}

int finishCalls(const ContribCheckRun& run)
{
    return int(run.stub->bodies(kFinishPath).size());
}

// The first PUT does `act`, then holds the upload for 3 s, long enough to see it cancelled.
ContribCheckStub::OnPut actThenHoldFirstPut(std::function<void()> act)
{
    constexpr double kHoldSeconds = 3;
    return [act = std::move(act)](int index) -> Task<void> {
        if (index != 0)
            co_return;
        act();
        co_await sleepSeconds(kHoldSeconds);
    };
}

// The limit below the 3 s hold that shows the held PUT was cancelled.
constexpr double kCancelledWithin = 2.5;
constexpr double kAfterAbortDelay = 0.8;

const QString kHiddenEvents = QStringLiteral(
    "{\"t\":0,\"kind\":\"click\",\"app\":\"Notes\",\"window\":\"Visible\",\"shown\":true}\n"
    "{\"t\":1,\"kind\":\"hover\",\"app\":\"Lark\",\"window\":\"SecretChat\",\"element\":\"按钮「"
    "SecretButton」\",\"selectedText\":\"SecretText\",\"shown\":false}\n");

// A cancelled-upload case: the hook acts at the first PUT, the drain must end well before the
// hold, and the abort follows after the abort delay.
struct CancelledUpload
{
    double elapsed = 0;
    int finishesAtOnce = 0;
};

Task<CancelledUpload> uploadCancelledBy(ContribCheckRun& run, std::function<void()> act,
                                        ContribCheckStub::Answers answers)
{
    markAndEnqueue(run, run.sessionA);
    answers[kStartPath] = {Answer::success(standardStart())};
    resetStub(run, std::move(answers));
    run.stub->setOnPut(actThenHoldFirstPut(std::move(act)));
    CancelledUpload upload;
    upload.elapsed = co_await timedDrain();
    upload.finishesAtOnce = finishCalls(run);
    co_await sleepSeconds(kAfterAbortDelay);
    co_return upload;
}

QString seconds(double elapsed)
{
    return QString::number(elapsed, 'f', 1);
}

std::vector<ContribCase> abortCases()
{
    return {
        {QStringLiteral("关掉：开始过的那段让后台丢掉；断网没丢成，单子上留着"),
         [](ContribCheckRun& run) -> Task<ContribOutcome> {
             markAndEnqueue(run, run.sessionA);
             resetStub(run, {{kStartPath, {failingWith(UrlError::timedOut)}}});
             co_await drain();
             const std::vector<QueueSnapshotEntry> rows = queuedRows();
             const std::optional<QString> session =
                 rows.empty() ? std::nullopt : rows.front().session;
             const Answer offline = failingWith(UrlError::notConnectedToInternet);
             resetStub(run, {{kFinishPath, {offline, offline, offline, offline}}});
             setConsent(false, std::nullopt);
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
             resetStub(run, {});
             co_await runAborts();
             co_return abortedSessions().empty() && finishCalls(run) == 1;
         }},
        {QStringLiteral(
             "events.jsonl：只传列出来的操作（窗口、元素、选中的字都不传），本机的照旧全留着"),
         [](ContribCheckRun& run) -> Task<ContribOutcome> {
             setConsent(true, std::nullopt);
             const QString hidden =
                 makeSession(QStringLiteral("hidden"), kHiddenEvents, run.folder);
             markAndEnqueue(run, hidden);
             resetStub(run, {{kStartPath, {Answer::success(standardStart())}}});
             co_await drain();
             const std::optional<QString> sent = run.stub->firstEventsPut();
             const Result<QString> local = readUtf8File(
                 QDir(hidden).filePath(QStringLiteral("events.jsonl")), 1024 * 1024, Links::Refuse);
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
             switchAccount(QStringLiteral("user-a"));
             const std::function<void()> turnOff = [] {
                 pool().post([] { setConsent(false, std::nullopt); });
             };
             const CancelledUpload upload = co_await uploadCancelledBy(run, turnOff, {});
             const std::vector<JsonObject> finishes = run.stub->bodies(kFinishPath);
             co_return ContribOutcome{
                 upload.elapsed < kCancelledWithin && run.stub->putCount() == 1 &&
                     !finishes.empty() && isAbortOf(finishes.front()) && queuedCount() == 0,
                 QStringLiteral("传到一半关掉：正在传的文件取消、后台丢掉（%1 秒）")
                     .arg(seconds(upload.elapsed))};
         }},
        {QStringLiteral("传到一半点删除：正在传的取消，过一会儿照样让后台丢掉那一段（删除之后才落地"
                        "的文件没有记录）"),
         [](ContribCheckRun& run) -> Task<ContribOutcome> {
             setConsent(true, std::nullopt);
             ContribCheckStub::Answers answers;
             answers[kDeletePath] = {answerWith({{"deleted", 1}, {"done", true}})};
             const std::function<void()> pressDelete = [] {
                 spawn(pool(), ignoreResult(deleteWithAccount()));
             };
             const CancelledUpload upload =
                 co_await uploadCancelledBy(run, pressDelete, std::move(answers));
             const std::vector<JsonObject> finishes = run.stub->bodies(kFinishPath);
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

// A session with a recording of 10 zero bytes, whose sound an audio hook stands in for.
QString makeRecordedSession(ContribCheckRun& run, const QString& name)
{
    const QString folder = makeSession(name, kClickEvent, run.folder);
    (void)writeAtomically(QDir(folder).filePath(QStringLiteral("rec.mp4")), QByteArray(10, '\0'));
    return folder;
}

std::vector<ContribCase> entryCases()
{
    return {
        {QStringLiteral("排队时的账号不是现在的：不传、拿掉"),
         [](ContribCheckRun& run) -> Task<ContribOutcome> {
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
               writeQueueFile(run, {queueRow(run.sessionA, id, account, {{"terms", "consent:4"}}),
                                    queueRow(run.sessionB, id, account, {{"consent", 5}}),
                                    queueRow(run.sessionC, id, account, {{"terms", basisText()}})});
               return queuedDirs() == QStringList{run.sessionA, run.sessionC};
           }),
        {QStringLiteral("按旧文案排的：传之前拿掉，只传现在这一版的"),
         [](ContribCheckRun& run) -> Task<ContribOutcome> {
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
             run.environment.audio = [audio](const QString&) -> std::optional<QString> {
                 (void)writeAtomically(audio, QByteArray(2000, '\0'));
                 return audio;
             };
             run.environment.maxPartBytes = 1000;
             markAndEnqueue(run, big);
             resetStub(run, {{kStartPath, {Answer::success(standardStart())}}});
             co_await drain();
             co_return run.stub->bodies(kStartPath).empty() && queuedCount() == 0 &&
                 !QFileInfo::exists(audio);
         }},
        {QStringLiteral("抽录音时这一段被拿掉：不问后台"),
         [](ContribCheckRun& run) -> Task<ContribOutcome> {
             run.environment.maxPartBytes = kMaxPartBytes;
             const QString raced = makeRecordedSession(run, QStringLiteral("raced"));
             run.environment.audio = [&run](const QString&) -> std::optional<QString> {
                 writeQueueFile(run, {});
                 return std::nullopt;
             };
             markAndEnqueue(run, raced);
             resetStub(run, {{kStartPath, {Answer::success(standardStart())}}});
             co_await drain();
             run.environment.audio = {};
             co_return run.stub->bodies(kStartPath).empty() && queuedCount() == 0;
         }},
        at(QStringLiteral(
               "noteSession：在队列里才记下 session，不在了返回 false（upload 就不问后台）"),
           [](ContribCheckRun& run) {
               markAndEnqueue(run, run.sessionB);
               settleContributionQueue();
               const bool noted = recordSession(run.sessionB, QStringLiteral("s-note"));
               const std::vector<QueueSnapshotEntry> rows = queuedRows();
               const std::optional<QString> session =
                   rows.empty() ? std::nullopt : rows.front().session;
               writeQueueFile(run, {});
               const bool notedAgain = recordSession(run.sessionB, QStringLiteral("s-note2"));
               return noted && session == QStringLiteral("s-note") && !notedAgain;
           }),
    };
}

bool hasFinish(const ContribCheckRun& run, const QString& session)
{
    const std::vector<JsonObject> finishes = run.stub->bodies(kFinishPath);
    return std::any_of(finishes.begin(), finishes.end(), [&](const JsonObject& finish) {
        return finish.value(QStringLiteral("session")).stringValue() == session;
    });
}

QSet<QString> abortedFinishSessions(const ContribCheckRun& run)
{
    QSet<QString> sessions;
    for (const JsonObject& finish : run.stub->bodies(kFinishPath))
        if (isAbortOf(finish))
            sessions.insert(finish.value(QStringLiteral("session")).toString());
    return sessions;
}

QStringList sorted(QStringList texts)
{
    texts.sort();
    return texts;
}

QString shortUuid()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces).left(6);
}

// Whether a session whose whole events text is this line counts as sensitive.
bool isSensitive(ContribCheckRun& run, const QString& eventLine)
{
    return hasSensitiveWindow(
        makeSession(QStringLiteral("pm-") + shortUuid(), eventLine + u'\n', run.folder));
}

struct SensitiveLine
{
    QString event;
    bool sensitive;
};

ContribCase sensitivityCase(QString label, std::vector<SensitiveLine> lines)
{
    return at(std::move(label), [lines = std::move(lines)](ContribCheckRun& run) {
        return std::all_of(lines.begin(), lines.end(), [&run](const SensitiveLine& line) {
            return isSensitive(run, line.event) == line.sensitive;
        });
    });
}

QString markerPath(const QString& session)
{
    return QDir(session).filePath(QString::fromLatin1(kMarkerName));
}

bool setModifiedSecondsAgo(const QString& path, double secondsAgo)
{
    QFile file(path);
    return file.open(QIODevice::ReadWrite) &&
           file.setFileTime(QDateTime::currentDateTime().addMSecs(qint64(-secondsAgo * 1000)),
                            QFileDevice::FileModificationTime);
}

std::optional<JsonObject> jsonObjectIn(const QString& path)
{
    constexpr qint64 kFixtureLimitBytes = 64 * 1024;
    const Result<QByteArray> bytes = readRegularFile(path, kFixtureLimitBytes, Links::Refuse);
    if (!bytes)
        return std::nullopt;
    const Result<JsonValue> parsed = parseJson(*bytes);
    if (!parsed || !parsed->isObject())
        return std::nullopt;
    return parsed->toObject();
}

// The hand-over from the entry cases: two rows whose finish went out and whose folders (one)
// vanished, one started row whose folder vanished; the start of the one left is unknown.
Task<void> queueFinishedAndVanishedRows(ContribCheckRun& run)
{
    const QString id = contributorID();
    const QString account = currentAccount().value_or(QString());
    const auto row = [&](const QString& dir,
                         std::initializer_list<std::pair<QString, JsonValue>> more) {
        JsonObject made = queueRow(dir, id, account, {{"terms", basisText()}});
        for (const auto& [key, value] : more)
            made.insert(key, value);
        return made;
    };
    const QDir tmp(run.folder);
    writeQueueFile(run,
                   {row(tmp.filePath(QStringLiteral("gone-1")),
                        {{"session", "s-fin-skip"}, {"finishing", true}}),
                    row(run.sessionA, {{"session", "s-fin-404"}, {"finishing", true}}),
                    row(tmp.filePath(QStringLiteral("gone-2")), {{"session", "s-plain-skip"}})});
    resetStub(
        run, {{kStartPath, {failingWith(404, QStringLiteral("{\"error\":\"unknown_session\"}"))}}});
    co_await drain();
    co_await pollUntil([&run] { return hasFinish(run, QStringLiteral("s-plain-skip")); });
}

std::vector<ContribCase> localFileCases()
{
    return {
        {QStringLiteral("发过 finish 的：自己拿掉时不丢；没发过的照旧丢"),
         [](ContribCheckRun& run) -> Task<ContribOutcome> {
             co_await queueFinishedAndVanishedRows(run);
             const QSet<QString> aborted = abortedFinishSessions(run);
             const std::vector<JsonObject> records = abortedSessions();
             const bool noFinishedRecord =
                 std::none_of(records.begin(), records.end(), [](const JsonObject& record) {
                     return record.value(QStringLiteral("session"))
                         .toString()
                         .startsWith(QStringLiteral("s-fin"));
                 });
             co_return ContribOutcome{
                 queuedCount() == 0 && aborted == QSet<QString>{QStringLiteral("s-plain-skip")} &&
                     noFinishedRecord,
                 QStringLiteral("发过 finish 的：自己拿掉时不丢；没发过的照旧丢（丢了 %1）")
                     .arg(quotedList(sorted(aborted.values())))};
         }},
        sensitivityCase(
            QStringLiteral("密码管理器：bundle id、各语言的 App 名都认得，别的 App 不算"),
            {{R"({"app":"1Password","bundle":"com.1password.1password"})", true},
             {R"({"app":"Schlüsselbundverwaltung"})", true},
             {R"({"app":"X","bundle":"com.apple.keychainaccess"})", true},
             {R"({"app":"キーチェーンアクセス"})", true},
             {R"({"app":"KeePassXC","bundle":"keepassxc"})", true},
             {R"({"app":"Passwords and Keys","bundle":"org.gnome.seahorse.Application","window":"Login"})",
              true},
             {R"({"app":"Notes","bundle":"com.apple.Notes"})", false},
             {R"({"app":"Text Editor","bundle":"org.gnome.TextEditor"})", false}}),
        sensitivityCase(
            QStringLiteral("密码管理器：系统设置、Safari 设置里的“密码”那一页（macOS 14 没有“密码” "
                           "App），Strongbox、MacPass"),
            {{R"({"app":"System Settings","bundle":"com.apple.systempreferences","window":"Passwords"})",
              true},
             {R"({"app":"Safari","bundle":"com.apple.Safari","window":"密码"})", true},
             {R"({"app":"System Settings","bundle":"com.apple.systempreferences","window":"Wi-Fi"})",
              false},
             {R"({"app":"Strongbox","bundle":"com.markmcguill.strongbox.mac"})", true},
             {R"({"app":"MacPass","bundle":"com.hicknhacksoftware.MacPass"})", true}}),
        sensitivityCase(
            QStringLiteral(
                "密码、钱包那一页：系统各语言的写法（不换行空格、连字符、方向符）、Safari "
                "技术预览版都认得"),
            {{R"({"app":"Sistem Ayarları","bundle":"com.apple.systempreferences","window":"Parolalar"})",
              true},
             {QStringLiteral(
                  R"({"app":"Definições","bundle":"com.apple.systempreferences","window":"Palavras)") +
                  QChar(0x2011) + QStringLiteral(R"(passe"})"),
              true},
             {QStringLiteral(R"({"app":"x","bundle":"com.apple.systempreferences","window":")") +
                  QChar(0x200F) + QStringLiteral("المحفظة و Apple") + QChar(0x00A0) +
                  QStringLiteral(R"(Pay"})"),
              true},
             {R"({"app":"System Settings","bundle":"com.apple.systempreferences","window":"Wallet & Apple Pay"})",
              true},
             {R"({"app":"Safari Technology Preview","bundle":"com.apple.SafariTechnologyPreview","window":"Passwords"})",
              true},
             {R"({"app":"Safari","bundle":"com.apple.Safari","window":"Wallet & Apple Pay"})",
              false}}),
        at(QStringLiteral(
               "归属记录：出错没走到 recorded() 的删掉，启动时删 1 天以前留下的，新的不动"),
           [](ContribCheckRun& run) {
               constexpr double kTwoDays = 2 * kStaleMarkerSeconds;
               const QDir tmp(run.folder);
               const QString failed = tmp.filePath(QStringLiteral("stamp-") + shortUuid());
               const QString old = tmp.filePath(QStringLiteral("stamp-old"));
               const QString fresh = tmp.filePath(QStringLiteral("stamp-new"));
               for (const QString& folder : {failed, old, fresh})
                   QDir().mkpath(folder);
               writeMarker(failed, Transcription::cloud);
               const bool written = QFileInfo::exists(markerPath(failed));
               removeMarker(failed);
               writeMarker(old, Transcription::cloud);
               writeMarker(fresh, Transcription::cloud);
               (void)setModifiedSecondsAgo(markerPath(old), kTwoDays);
               removeStaleMarkers(run.folder, kStaleMarkerSeconds);
               const bool held = written && !QFileInfo::exists(markerPath(failed)) &&
                                 !QFileInfo::exists(markerPath(old)) &&
                                 QFileInfo::exists(markerPath(fresh));
               removeMarker(fresh);
               return held;
           }),
        at(QStringLiteral("临时文件：一小时以前的清掉，刚写的不动"),
           [](ContribCheckRun&) {
               constexpr double kTwoHours = 7200;
               const auto copyPath = [] {
                   return QDir(privateTempRoot())
                       .filePath(QStringLiteral("quillon-contrib-selfcheck-") +
                                 QUuid::createUuid().toString(QUuid::WithoutBraces) +
                                 QStringLiteral(".m4a"));
               };
               const QString stale = copyPath();
               const QString fresh = copyPath();
               for (const QString& copy : {stale, fresh})
                   (void)writeAtomically(copy, QByteArray(10, '\0'));
               (void)setModifiedSecondsAgo(stale, kTwoHours);
               TranscriptOutput::sweepShareCopies();
               const bool held = !QFileInfo::exists(stale) && QFileInfo::exists(fresh);
               (void)QFile::remove(stale);
               (void)QFile::remove(fresh);
               return held;
           }),
        at(QStringLiteral("队列文件按 bundle id 分开"),
           [](ContribCheckRun&) {
               return queueFileName(QStringLiteral("quillon.mac")) ==
                          QStringLiteral("contribute-queue.quillon.mac.json") &&
                      queueFileName(QStringLiteral("quillon.mac.test")) ==
                          QStringLiteral("contribute-queue.quillon.mac.test.json") &&
                      queueFileName(std::nullopt) == QStringLiteral("contribute-queue.debug.json");
           }),
        at(QStringLiteral("本机转写的录制：记录里写着本机转写，不排队"),
           [](ContribCheckRun& run) {
               writeMarker(run.sessionA, Transcription::onDevice);
               const std::optional<JsonObject> marker = jsonObjectIn(markerPath(run.sessionA));
               enqueue(run.sessionA, run.recordingDate);
               return marker && marker->value(QStringLiteral("local")) == JsonValue(true) &&
                      queuedCount() == 0;
           }),
        at(QStringLiteral("开始录制时的记录（里面有账号 ID）排完队就删掉"),
           [](ContribCheckRun& run) {
               markAndEnqueue(run, run.sessionA);
               return !QFileInfo::exists(markerPath(run.sessionA)) && queuedCount() == 1;
           }),
    };
}

// No Linux release predates the notice, so marking an account as existing records only that
// the check ran; a default "on" then still waits for the user's yes.
bool noAccountCountsAsExisting(const ContribCheckRun& run)
{
    return run.store->boolValue(QString::fromLatin1(kExistingCheckedKey)) &&
           !run.store->object(QStringLiteral("contributeExisting")).isValid();
}

// The server's default "on" and the region read through the run's region.
void setRegion(ContribCheckRun& run, const std::optional<QString>& code)
{
    run.environment.region = code;
}

bool defaultOnWaitsForYes()
{
    return serverDefaultOn() && switchShowsOn() && !consentBasis();
}

ContribCase defaultOnRegionCase(const QString& code)
{
    return at(
        QStringLiteral("后台说 on、系统地区 %1（默认开的地方）：开着，说好之前不传").arg(code),
        [code](ContribCheckRun& run) {
            setRegion(run, code);
            return defaultOnWaitsForYes();
        });
}

ContribCase otherRegionCase(const QString& code)
{
    return at(
        QStringLiteral("后台说 on、但系统地区是 %1：开关关着、不传（新加坡等用户决定，先按关）")
            .arg(code.isEmpty() ? QStringLiteral("（读不出）") : code),
        [code](ContribCheckRun& run) {
            setRegion(run, code);
            return !serverDefaultOn() && !switchShowsOn() && !consentBasis();
        });
}

std::vector<ContribCase> regionCases()
{
    std::vector<ContribCase> cases = {
        at(QStringLiteral("更新后第一次启动之后才记的账号：不算老用户（只记第一次）"),
           [](ContribCheckRun& run) {
               setConsent(false, std::nullopt);
               setConsent(true, std::nullopt);
               run.store->remove(QString::fromLatin1(kExistingCheckedKey));
               run.store->remove(QStringLiteral("contributeExisting"));
               markExistingAccount(QStringLiteral("user-us"));
               markExistingAccount(QStringLiteral("user-later"));
               switchAccount(QStringLiteral("user-later"));
               return noAccountCountsAsExisting(run);
           }),
        at(QStringLiteral("默认开的地区、更新前登录的账号：开关开着，也要先看那一句、等说好才传"),
           [](ContribCheckRun& run) {
               switchAccount(QStringLiteral("user-us"));
               setRegion(run, QStringLiteral("US"));
               storeServerDefault(QStringLiteral("on"));
               return noAccountCountsAsExisting(run) && defaultOnWaitsForYes() && needsNotice();
           }),
    };
    for (const char* code : {"JP", "HK", "NZ"})
        cases.push_back(defaultOnRegionCase(QString::fromLatin1(code)));
    for (const char* code : {"SG", "DE", "GB", "CN", "CA", "CH", ""})
        cases.push_back(otherRegionCase(QString::fromLatin1(code)));
    cases.push_back(
        at(QStringLiteral("后台没给 contrib_default：开关关着、不传"), [](ContribCheckRun& run) {
            setRegion(run, QStringLiteral("US"));
            storeServerDefault(std::nullopt);
            return !serverDefaultOn() && !switchShowsOn() && !consentBasis();
        }));
    return cases;
}

// What the contribution row does when it is shown switched on.
void showRow(WallTime at)
{
    if (!consentChoice() && serverDefaultOn())
        recordNoticeSeen(QStringLiteral("row"), at);
}

bool noticeOfKind(const QString& kind)
{
    const std::optional<NoticeRecord> notice = noticeRecord();
    return notice && notice->kind == kind;
}

// A recording of session c offered to the backend: whether anything was asked of it.
Task<bool> offerSessionC(ContribCheckRun& run)
{
    markAndEnqueue(run, run.sessionC);
    resetStub(run, {{kStartPath, {Answer::success(standardStart())}}});
    co_await drain();
    co_return !run.stub->bodies(kStartPath).empty() || run.stub->putCount() > 0;
}

// The notice is a record of what was shown, never the yes an upload needs.
ContribCase noUploadWithoutYes(QString label)
{
    return {std::move(label), [](ContribCheckRun& run) -> Task<ContribOutcome> {
                const bool asked = co_await offerSessionC(run);
                co_return !asked && queuedCount() == 0;
            }};
}

WallTime wholeSecondsAgo(double seconds)
{
    const double at = std::round(secondsSince1970(now()) - seconds);
    return WallTime(
        std::chrono::duration_cast<WallTime::duration>(std::chrono::duration<double>(at)));
}

std::vector<ContribCase> noticeCases()
{
    return {
        {QStringLiteral("老用户、只有旧一版的告知：没说好不传"),
         [](ContribCheckRun& run) -> Task<ContribOutcome> {
             storeServerDefault(QStringLiteral("on"));
             QVariantMap notices =
                 run.store->dictionary(QString::fromLatin1(kNoticeKey)).value_or(QVariantMap{});
             notices.insert("user-us",
                            QVariantMap{{"version", 3}, {"at", 1764000000.0}, {"kind", "row"}});
             run.store->setObject(QString::fromLatin1(kNoticeKey), notices);
             const bool asked = co_await offerSessionC(run);
             co_return !asked && queuedCount() == 0;
         }},
        at(QStringLiteral("更新后才登录的账号：开关开着，但没看到那一行之前不传"),
           [](ContribCheckRun&) {
               switchAccount(QStringLiteral("user-us-row"));
               storeServerDefault(QStringLiteral("on"));
               return needsNotice() && defaultOnWaitsForYes();
           }),
        at(QStringLiteral("引导里那一行开着出现：记告知过（时间是出现的时候），不算同意"),
           [](ContribCheckRun& run) {
               const WallTime shown = wholeSecondsAgo(30);
               run.ids["noticeAt"] = QString::number(secondsSince1970(shown), 'f', 0);
               showRow(shown);
               const std::optional<NoticeRecord> notice = noticeRecord();
               return notice && notice->kind == QStringLiteral("row") &&
                      notice->at == secondsSince1970(shown) && !consentChoice();
           }),
        at(QStringLiteral("看到之后：不用再告知，等说好才传"),
           [](ContribCheckRun&) { return !needsNotice() && defaultOnWaitsForYes(); }),
        at(QStringLiteral("告知的时间只记第一次"),
           [](ContribCheckRun& run) {
               showRow(now());
               recordNoticeSeen(QStringLiteral("new"), now());
               const std::optional<NoticeRecord> notice = noticeRecord();
               return notice && notice->kind == QStringLiteral("row") &&
                      QString::number(notice->at, 'f', 0) == run.ids["noticeAt"];
           }),
        noUploadWithoutYes(QStringLiteral("看过告知、没说好：不传，也不发告知字段")),
        at(QStringLiteral("只为登录打开的窗口里看到那一行：记下告知"),
           [](ContribCheckRun& run) {
               switchAccount(QStringLiteral("user-us-signin-only"));
               storeServerDefault(QStringLiteral("on"));
               showRow(now());
               return noAccountCountsAsExisting(run) && noticeOfKind(QStringLiteral("row")) &&
                      !consentBasis();
           }),
        noUploadWithoutYes(QStringLiteral("只为登录看到那一行的账号：没说好也不传")),
        at(QStringLiteral("换成另一个账号：没有告知记录（上一个账号的不算）"),
           [](ContribCheckRun&) {
               switchAccount(QStringLiteral("user-us-switched"));
               storeServerDefault(QStringLiteral("on"));
               return !noticeRecord();
           }),
        at(QStringLiteral("换了账号后那一行再出现：按这个账号记"),
           [](ContribCheckRun&) {
               showRow(now());
               return noticeOfKind(QStringLiteral("row"));
           }),
        at(QStringLiteral("看到之后系统地区换出名单：关着、不传"),
           [](ContribCheckRun& run) {
               setRegion(run, QStringLiteral("DE"));
               return !switchShowsOn() && !consentBasis();
           }),
        at(QStringLiteral("看到之后后台改成先问：关着、不传"),
           [](ContribCheckRun& run) {
               setRegion(run, QStringLiteral("US"));
               storeServerDefault(QStringLiteral("ask"));
               return !switchShowsOn() && !consentBasis();
           }),
        at(QStringLiteral("都变回来：开关开着，告知还是那一次，等说好才传"),
           [](ContribCheckRun&) {
               storeServerDefault(QStringLiteral("on"));
               return defaultOnWaitsForYes() && !needsNotice() &&
                      noticeOfKind(QStringLiteral("row"));
           }),
        at(QStringLiteral("引导里把那一行关掉：不传"),
           [](ContribCheckRun&) {
               switchAccount(QStringLiteral("user-us-row-off"));
               storeServerDefault(QStringLiteral("on"));
               showRow(now());
               setConsent(false, QStringLiteral("row"));
               return consentChoice() == false && !consentBasis() && !switchShowsOn() &&
                      !needsNotice();
           }),
        at(QStringLiteral("关着的那一行出现：什么都不记，不传"),
           [](ContribCheckRun&) {
               switchAccount(QStringLiteral("user-ask-row"));
               storeServerDefault(QStringLiteral("ask"));
               showRow(now());
               return !noticeRecord() && !consentChoice() && !consentBasis();
           }),
    };
}

// The markers of the onboarding's step conversions before the last one.
const QStringList kEarlierStepMarkers = {"onboardingStepV2", "onboardingStepV3", "onboardingStepV4",
                                         "onboardingStepV5"};
constexpr long long kLastSavedStepSampled = 10;

// Each saved step 0 to 10 as the last conversion (which took out the help-improve step) stores it.
std::vector<long long> convertedSavedSteps()
{
    std::vector<long long> converted;
    for (long long saved = 0; saved <= kLastSavedStepSampled; ++saved) {
        auto settings = std::make_shared<platform::MemoryDefaults>();
        for (const QString& marker : kEarlierStepMarkers)
            settings->setBool(marker, true);
        settings->setInteger(QStringLiteral("onboardingStep"), saved);
        const platform::ScopedSettings scoped{settings};
        (void)onboarding::migrateStep();
        converted.push_back(settings->integer(QStringLiteral("onboardingStep")));
    }
    return converted;
}

QString stepName(std::optional<onboarding::Step> step)
{
    using onboarding::Step;
    if (!step)
        return QStringLiteral("-");
    switch (*step) {
    case Step::welcome:
        return QStringLiteral("welcome");
    case Step::signIn:
        return QStringLiteral("signIn");
    case Step::microphone:
        return QStringLiteral("microphone");
    case Step::accessibility:
        return QStringLiteral("accessibility");
    case Step::screen:
        return QStringLiteral("screen");
    case Step::languages:
        return QStringLiteral("languages");
    case Step::dictate:
        return QStringLiteral("dictate");
    case Step::learn:
        return QStringLiteral("learn");
    case Step::tryIt:
        return QStringLiteral("tryIt");
    }
    return QStringLiteral("-");
}

QString numberList(const std::vector<long long>& numbers)
{
    QStringList texts;
    for (long long number : numbers)
        texts.append(QString::number(number));
    return u'[' + texts.join(QStringLiteral(", ")) + u']';
}

std::vector<ContribCase> choiceCases()
{
    return {
        at(QStringLiteral("V6 换算：停在帮助改进（6）的从说话打字接着走，后面的往前挪一位"),
           [](ContribCheckRun&) {
               const std::vector<long long> converted = convertedSavedSteps();
               const QStringList names = {stepName(onboarding::stepFromRaw(6)),
                                          stepName(onboarding::stepFromRaw(7))};
               return ContribOutcome{
                   converted == std::vector<long long>{0, 1, 2, 3, 4, 5, 6, 6, 7, 8, 9} &&
                       names == QStringList{QStringLiteral("dictate"), QStringLiteral("learn")},
                   QStringLiteral("V6 换算：停在帮助改进（6）的从说话打字接着走，后面的往前挪一位"
                                  "（%1，%2）")
                       .arg(numberList(converted), quotedList(names))};
           }),
        at(QStringLiteral("默认开的账号自己关掉：不传"),
           [](ContribCheckRun&) {
               switchAccount(QStringLiteral("user-us-row"));
               setConsent(false, std::nullopt);
               return !consentBasis() && !switchShowsOn() && !needsNotice();
           }),
        at(QStringLiteral("说过“不”的：文案改了版本也还是“不”（不会变回默认开）"),
           [](ContribCheckRun& run) {
               QVariantMap consents =
                   run.store->dictionary(QString::fromLatin1(kConsentKey)).value_or(QVariantMap{});
               consents.insert("user-us-row",
                               QVariantMap{{"share", false}, {"version", 1}, {"at", 0}});
               run.store->setObject(QString::fromLatin1(kConsentKey), consents);
               return consentChoice() == false && !consentBasis();
           }),
        at(QStringLiteral(
               "关掉再在设置里打开：按同意记，记下是在设置里（看到的是设置里那段长说明）"),
           [](ContribCheckRun&) {
               setConsent(true, QStringLiteral("settings"));
               const std::optional<ConsentDetails> details = consentDetails();
               return consentBasis() == QStringLiteral("consent:5") && details &&
                      details->source == QStringLiteral("settings");
           }),
        at(QStringLiteral("后来才变成默认开的账号：首页出那一行，看到之前不传"),
           [](ContribCheckRun&) {
               switchAccount(QStringLiteral("user-us-new2"));
               storeServerDefault(QStringLiteral("ask"));
               showRow(now());
               storeServerDefault(QStringLiteral("on"));
               return !noticeRecord() && needsNotice() && defaultOnWaitsForYes();
           }),
        at(QStringLiteral("看到首页那一行：不用再告知，等说好才传"),
           [](ContribCheckRun&) {
               recordNoticeSeen(QStringLiteral("new"), now());
               return !needsNotice() && defaultOnWaitsForYes();
           }),
        at(QStringLiteral("不要求告知（一行开关）：默认开的新账号不出告知，也等说好才传"),
           [](ContribCheckRun& run) {
               switchAccount(QStringLiteral("user-us-nonotice"));
               storeServerDefault(QStringLiteral("on"));
               run.environment.noticeRequired = false;
               return !needsNotice() && defaultOnWaitsForYes();
           }),
        at(QStringLiteral("要求告知（现在）：新账号没告知过不传"),
           [](ContribCheckRun& run) {
               run.environment.noticeRequired = true;
               return !consentBasis() && needsNotice();
           }),
    };
}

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
    resetStub(run, {{kStartPath, std::move(startAnswers)}});
    co_await drain();
}

QSet<QString> finishSessions(const ContribCheckRun& run)
{
    const QStringList sessions =
        bodyTexts(run.stub->bodies(kFinishPath), QStringLiteral("session"));
    return QSet<QString>(sessions.begin(), sessions.end());
}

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

// A screenshot-like JPEG: white, with 40 small black bars standing in for text.
void writeTextImage(const QString& name, int width, int height, const QString& folder)
{
    constexpr int kBars = 40;
    QImage image(width, height, QImage::Format_RGB888);
    image.fill(Qt::white);
    QPainter painter(&image);
    for (int i = 0; i < kBars; ++i)
        painter.fillRect(7 * i + 10, 9 * (i % 5) + 20, 4, 6, Qt::black);
    painter.end();
    (void)writeJpeg(image, QDir(folder).filePath(name));
}

QStringList leftoverTempFiles(const QString& folder)
{
    return QDir(folder).entryList({QStringLiteral("quillon-contrib-*")},
                                  QDir::Files | QDir::Hidden | QDir::System);
}

// The copies an upload would make of the image, with HEIC allowed and without.
std::vector<EncodedShot> encodedCopies(const QString& image)
{
    std::vector<EncodedShot> copies;
    for (const bool heic : {true, false})
        if (std::optional<EncodedShot> copy = encodeScreenshot(image, heic))
            copies.push_back(*copy);
    return copies;
}

QStringList dpiLines(const std::vector<EncodedShot>& copies)
{
    QStringList lines;
    for (const EncodedShot& copy : copies)
        lines.append(copy.extension + u' ' +
                     QString::number(imageDPI(copy.file).value_or(0), 'f', 1));
    return lines;
}

// The "files" entries of the first start request since the last reset.
std::vector<JsonObject> firstStartFiles(const ContribCheckRun& run)
{
    const JsonObject start = firstBody(run, kStartPath);
    std::vector<JsonObject> files;
    for (const JsonValue& file : start.value(QStringLiteral("files")).toArray())
        if (file.isObject())
            files.push_back(file.toObject());
    return files;
}

QStringList namesOf(const std::vector<JsonObject>& files)
{
    return bodyTexts(files, QStringLiteral("name"));
}

QStringList firstStartNames(const ContribCheckRun& run)
{
    return namesOf(firstStartFiles(run));
}

QString screenshotEncoding(const ContribCheckRun& run)
{
    return finishMeta(run)
        .value(QStringLiteral("screenshot_encoding"))
        .stringValue()
        .value_or(QStringLiteral("nil"));
}

QString shotsFolder(const ContribCheckRun& run)
{
    return QDir(run.folder).filePath(QStringLiteral("shots"));
}

QString fieldFolder(const ContribCheckRun& run)
{
    return QDir(run.folder).filePath(QStringLiteral("field"));
}

const QByteArray kNotAJpeg = QByteArrayLiteral("not a jpeg");

// The finished recording of the folder handed over and drained under these answers.
Task<void> queueAndDrain(ContribCheckRun& run, const QString& folder,
                         std::vector<Answer> startAnswers)
{
    markAndEnqueue(run, folder);
    resetStub(run, {{kStartPath, std::move(startAnswers)}});
    co_await drain();
}

Answer badFiles()
{
    return failingWith(400, QStringLiteral("{\"error\":\"bad_files\"}"));
}

// A start refused for its files, then accepted.
std::vector<Answer> refusedThenAccepted()
{
    return {badFiles(), Answer::success(standardStart())};
}

bool containsAll(const QStringList& texts, const QStringList& wanted)
{
    return std::all_of(wanted.begin(), wanted.end(),
                       [&](const QString& each) { return texts.contains(each); });
}

// Answers whether a dictation is under way from a flag the case sets.
struct BusyFlag
{
    std::atomic<bool> busy{false};
    std::atomic<int> asked{0};
};

void askBusy(ContribCheckRun& run, std::shared_ptr<BusyFlag> flag)
{
    run.environment.busy = [flag] {
        ++flag->asked;
        return flag->busy.load();
    };
}

void neverBusy(ContribCheckRun& run)
{
    run.environment.busy = [] { return false; };
}

constexpr double kLongRetryDelay = 1000;

std::vector<ContribCase> screenshotCases()
{
    return {
        {QStringLiteral(
             "截图传 HEIC 0.5 的副本，meta 记 heic-0.5，原图一个字节都不变，临时副本删掉"),
         [](ContribCheckRun& run) -> Task<ContribOutcome> {
             setConsent(true, std::nullopt);
             const QString shots = makeSession(QStringLiteral("shots"), kClickEvent, run.folder);
             writeTextImage(QStringLiteral("1.jpg"), 320, 200, shots);
             writeTextImage(QStringLiteral("1-full.jpg"), 1280, 800, shots);
             writeQuietly(QDir(shots).filePath(QStringLiteral("1.txt")), QStringLiteral("OK 提交"));
             const QString full = QDir(shots).filePath(QStringLiteral("1-full.jpg"));
             const Result<QByteArray> before = readRegularFile(full, kMaxPartBytes, Links::Refuse);
             co_await queueAndDrain(run, shots, standardStartAnswers());
             const std::vector<JsonObject> files = firstStartFiles(run);
             const QStringList names = namesOf(files);
             const QStringList types = bodyTexts(files, QStringLiteral("type"));
             const Result<QByteArray> after = readRegularFile(full, kMaxPartBytes, Links::Refuse);
             const QStringList leftovers = leftoverTempFiles(run.folder);
             co_return ContribOutcome{
                 canEncodeHEIC() &&
                     containsAll(names, {QStringLiteral("1.heic"), QStringLiteral("1-full.heic"),
                                         QStringLiteral("1.txt")}) &&
                     !names.contains(QStringLiteral("1.jpg")) &&
                     types.contains(QStringLiteral("image/heic")) &&
                     screenshotEncoding(run) == QStringLiteral("heic-0.5") && before && after &&
                     *before == *after && leftovers.isEmpty(),
                 QStringLiteral("截图传 HEIC 0.5 的副本，meta 记 heic-0.5，原图一个字节都不变，"
                                "临时副本删掉（%1，%2，留下 %3）")
                     .arg(quotedList(names), screenshotEncoding(run), quotedList(leftovers))};
         }},
        at(QStringLiteral("副本带上原图的 DPI"),
           [](ContribCheckRun& run) {
               constexpr int kSide = 64;
               constexpr double kDpi = 144;
               constexpr double kInchesPerMetre = 39.37007874;
               QImage image(kSide, kSide, QImage::Format_RGB888);
               image.fill(Qt::white);
               image.setDotsPerMeterX(int(std::lround(kDpi * kInchesPerMetre)));
               image.setDotsPerMeterY(int(std::lround(kDpi * kInchesPerMetre)));
               const QString source = QDir(run.folder).filePath(QStringLiteral("dpi144.jpg"));
               (void)writeJpeg(image, source);
               const std::vector<EncodedShot> copies = encodedCopies(source);
               const QStringList lines = dpiLines(copies);
               const bool held =
                   imageDPI(source) == kDpi && copies.size() == 2 &&
                   std::all_of(copies.begin(), copies.end(), [&](const EncodedShot& copy) {
                       return imageDPI(copy.file) == kDpi;
                   });
               for (const EncodedShot& copy : copies)
                   (void)QFile::remove(copy.file);
               return ContribOutcome{
                   held, QStringLiteral("副本带上原图的 DPI（%1）").arg(quotedList(lines))};
           }),
        {QStringLiteral("坏图传原图，meta 记 heic-0.5,original"),
         [](ContribCheckRun& run) -> Task<ContribOutcome> {
             (void)writeAtomically(QDir(shotsFolder(run)).filePath(QStringLiteral("2.jpg")),
                                   kNotAJpeg);
             co_await queueAndDrain(run, shotsFolder(run), standardStartAnswers());
             const QStringList names = firstStartNames(run);
             co_return ContribOutcome{
                 containsAll(names, {QStringLiteral("2.jpg"), QStringLiteral("1.heic")}) &&
                     screenshotEncoding(run) == QStringLiteral("heic-0.5,original"),
                 QStringLiteral("坏图传原图，meta 记 heic-0.5,original（%1）")
                     .arg(quotedList(names))};
         }},
        {QStringLiteral("录制中不传、留着；空闲了自己再传"),
         [](ContribCheckRun& run) -> Task<ContribOutcome> {
             constexpr double kShortRetryDelay = 0.3;
             run.environment.retryDelay = kShortRetryDelay;
             auto flag = std::make_shared<BusyFlag>();
             flag->busy = true;
             askBusy(run, flag);
             co_await queueAndDrain(run, shotsFolder(run), standardStartAnswers());
             const bool deferred = run.stub->bodies(kStartPath).empty() && queuedCount() == 1 &&
                                   leftoverTempFiles(run.folder).isEmpty();
             flag->busy = false;
             co_await pollUntil([&run] { return finishCalls(run) == 1 && queuedCount() == 0; });
             run.environment.retryDelay = kLongRetryDelay;
             const int starts = int(run.stub->bodies(kStartPath).size());
             const std::size_t queued = queuedCount();
             co_return ContribOutcome{
                 deferred && starts == 1 && queued == 0,
                 QStringLiteral("录制中不传、留着；空闲了自己再传（%1 次，还排着 %2 段）")
                     .arg(starts)
                     .arg(queued)};
         }},
        {QStringLiteral(
             "编截图时开始录制：停下、副本删掉、留着（还没问过后台，不记 session），之后照常传"),
         [](ContribCheckRun& run) -> Task<ContribOutcome> {
             constexpr int kBusyFrom = 3;
             run.environment.retryDelay = kLongRetryDelay;
             auto flag = std::make_shared<BusyFlag>();
             run.environment.busy = [flag] { return ++flag->asked >= kBusyFrom; };
             co_await queueAndDrain(run, shotsFolder(run), standardStartAnswers());
             const std::vector<QueueSnapshotEntry> rows = queuedRows();
             const int asked = flag->asked;
             const bool stopped = run.stub->bodies(kStartPath).empty() && rows.size() == 1 &&
                                  !rows.front().session &&
                                  leftoverTempFiles(run.folder).isEmpty() && asked == kBusyFrom;
             neverBusy(run);
             co_await drain();
             co_return ContribOutcome{
                 stopped && run.stub->bodies(kStartPath).size() == 1 && queuedCount() == 0,
                 QStringLiteral("编截图时开始录制：停下、副本删掉、留着（还没问过后台，不记 "
                                "session），之后照常传（问了 %1 次）")
                     .arg(asked)};
         }},
        {QStringLiteral("编不了 HEIC：传 JPEG 0.6 的副本"),
         [](ContribCheckRun& run) -> Task<ContribOutcome> {
             run.environment.retryDelay = kRetryDelaySeconds;
             (void)QFile::remove(QDir(shotsFolder(run)).filePath(QStringLiteral("2.jpg")));
             run.environment.heic = false;
             co_await queueAndDrain(run, shotsFolder(run), standardStartAnswers());
             co_return containsAll(firstStartNames(run),
                                   {QStringLiteral("1.jpg"), QStringLiteral("1-full.jpg")}) &&
                 screenshotEncoding(run) == QStringLiteral("jpeg-0.6");
         }},
        {QStringLiteral("后台不收 .heic：换成 JPEG 再试"),
         [](ContribCheckRun& run) -> Task<ContribOutcome> {
             run.environment.heic = std::nullopt;
             co_await queueAndDrain(run, shotsFolder(run), refusedThenAccepted());
             const QStringList last = run.stub->startFileNames();
             co_return ContribOutcome{
                 run.stub->bodies(kStartPath).size() == 2 &&
                     last.contains(QStringLiteral("1.jpg")) &&
                     !last.contains(QStringLiteral("1.heic")) &&
                     screenshotEncoding(run) == QStringLiteral("jpeg-0.6") && heicRefused(),
                 QStringLiteral("后台不收 .heic：换成 JPEG 再试（%1）").arg(quotedList(last))};
         }},
    };
}

bool endsWithHeic(const QStringList& names)
{
    return std::any_of(names.begin(), names.end(),
                       [](const QString& name) { return name.endsWith(QStringLiteral(".heic")); });
}

const QString kFieldEvent =
    QStringLiteral("{\"id\":3,\"kind\":\"click\",\"shown\":true,\"t\":5.1,\"x\":1,\"y\":1}\n");
const QString kRemovedField = QStringLiteral("\"removed\":\"field\"");

// The confirmed paste whose action line of the click at 00:05 the user took out.
void saveFieldCorrection(const QString& folder)
{
    JsonObject record;
    record.insert(QStringLiteral("version"), 1);
    record.insert(QStringLiteral("confirmed"), true);
    record.insert(QStringLiteral("before"),
                  QStringLiteral("这里改一下\n\n> 点击 (00:05, Safari)\n\n发给 Agent"));
    record.insert(QStringLiteral("after"), QStringLiteral("这里改一下\n\n发给 Agent"));
    record.insert(QStringLiteral("changes"), JsonArray{});
    CorrectionRecord::save(record, folder);
}

std::vector<ContribCase> fallbackCases()
{
    return {
        {QStringLiteral("后台拒过 .heic：之后直接传 JPEG"),
         [](ContribCheckRun& run) -> Task<ContribOutcome> {
             co_await queueAndDrain(run, shotsFolder(run), standardStartAnswers());
             const QStringList names = firstStartNames(run);
             co_return ContribOutcome{
                 run.stub->bodies(kStartPath).size() == 1 &&
                     names.contains(QStringLiteral("1.jpg")) &&
                     !names.contains(QStringLiteral("1.heic")),
                 QStringLiteral("后台拒过 .heic：之后直接传 JPEG（%1）").arg(quotedList(names))};
         }},
        {QStringLiteral("两样都不收：也记下不收 .heic"),
         [](ContribCheckRun& run) -> Task<ContribOutcome> {
             resetHeicRefused();
             markAndEnqueue(run, shotsFolder(run));
             writeQuietly(QDir(shotsFolder(run)).filePath(QStringLiteral(".screen-filter.json")),
                          QStringLiteral("{}"));
             resetStub(run,
                       {{kStartPath, {badFiles(), badFiles(), Answer::success(standardStart())}}});
             co_await drain();
             const int starts = int(run.stub->bodies(kStartPath).size());
             co_return ContribOutcome{
                 starts == 3 && heicRefused(),
                 QStringLiteral("两样都不收：也记下不收 .heic（问了 %1 次）").arg(starts)};
         }},
        {QStringLiteral("换 JPEG 重试：坏图仍记 original，换过的记 jpeg-0.6"),
         [](ContribCheckRun& run) -> Task<ContribOutcome> {
             (void)QFile::remove(
                 QDir(shotsFolder(run)).filePath(QStringLiteral(".screen-filter.json")));
             resetHeicRefused();
             (void)writeAtomically(QDir(shotsFolder(run)).filePath(QStringLiteral("2.jpg")),
                                   kNotAJpeg);
             co_await queueAndDrain(run, shotsFolder(run), refusedThenAccepted());
             const QStringList names = run.stub->startFileNames();
             co_return ContribOutcome{
                 !endsWithHeic(names) && names.contains(QStringLiteral("2.jpg")) &&
                     screenshotEncoding(run) == QStringLiteral("jpeg-0.6,original") &&
                     leftoverTempFiles(run.folder).isEmpty(),
                 QStringLiteral("换 JPEG 重试：坏图仍记 original，换过的记 jpeg-0.6（%1）")
                     .arg(quotedList(names))};
         }},
        // The correction record holds the whole field's text, so it never goes; without it the
        // timeline marks no action lines the user took out of the field.
        {QStringLiteral(
             "corrections.json 不传（记的是整个输入框的字）：时间线里也不带 removed field"),
         [](ContribCheckRun& run) -> Task<ContribOutcome> {
             resetHeicRefused();
             (void)QFile::remove(QDir(shotsFolder(run)).filePath(QStringLiteral("2.jpg")));
             const QString field = makeSession(QStringLiteral("field"), kFieldEvent, run.folder);
             saveFieldCorrection(field);
             co_await queueAndDrain(run, field, standardStartAnswers());
             const QStringList names = run.stub->startFileNames();
             const QString events = run.stub->lastEventsPut();
             co_return ContribOutcome{
                 QFileInfo::exists(QDir(field).filePath(QStringLiteral(".corrections.json"))) &&
                     !names.contains(QStringLiteral("corrections.json")) &&
                     events.contains(QStringLiteral("\"id\":3")) && !events.contains(kRemovedField),
                 QStringLiteral("corrections.json 不传（记的是整个输入框的字）：时间线里也不带 "
                                "removed field（%1）")
                     .arg(quotedList(names))};
         }},
        {QStringLiteral("后台不收这份清单、也没有能去掉的：不再重试、不传"),
         [](ContribCheckRun& run) -> Task<ContribOutcome> {
             co_await queueAndDrain(run, fieldFolder(run), refusedThenAccepted());
             const int starts = int(run.stub->bodies(kStartPath).size());
             co_return ContribOutcome{
                 starts == 1 && run.stub->putCount() == 0 && queuedCount() == 0,
                 QStringLiteral("后台不收这份清单、也没有能去掉的：不再重试、不传（问了 %1 次）")
                     .arg(starts)};
         }},
        {QStringLiteral("截图多、corrections.json 被挤出 60 个：时间线里也不带 field"),
         [](ContribCheckRun& run) -> Task<ContribOutcome> {
             constexpr int kShots = 20;
             const QDir field(fieldFolder(run));
             for (int i = 1; i <= kShots; ++i) {
                 (void)writeAtomically(field.filePath(QStringLiteral("%1.jpg").arg(i)), kNotAJpeg);
                 (void)writeAtomically(field.filePath(QStringLiteral("%1-full.jpg").arg(i)),
                                       kNotAJpeg);
                 writeQuietly(field.filePath(QStringLiteral("%1.txt").arg(i)),
                              QStringLiteral("ocr"));
             }
             co_await queueAndDrain(run, fieldFolder(run), standardStartAnswers());
             const QStringList names = run.stub->startFileNames();
             co_return ContribOutcome{
                 names.size() == kMaxParts && !names.contains(QStringLiteral("corrections.json")) &&
                     !run.stub->lastEventsPut().contains(QStringLiteral("removed")),
                 QStringLiteral(
                     "截图多、corrections.json 被挤出 60 个：时间线里也不带 field（传了 %1 个）")
                     .arg(names.size())};
         }},
    };
}

// Every request fails as if the network were gone; nothing is recorded.
void useOfflinePosts(ContribCheckRun& run)
{
    run.environment.post = [](QString, JsonObject, std::optional<QString>) -> Task<JsonObject> {
        throw UrlError(UrlError::notConnectedToInternet, QString());
        co_return JsonObject{};
    };
}

// Notes, for each finish request, whether the queue file already said "finishing" then.
void useFinishingProbe(ContribCheckRun& run, std::shared_ptr<std::atomic<bool>> sawFinishing)
{
    constexpr qint64 kQueueReadLimit = 4 * 1024 * 1024;
    run.environment.post = [stub = run.stub, queueFile = run.queueFile, sawFinishing](
                               QString path, JsonObject body, std::optional<QString> token) {
        if (path == kFinishPath) {
            const Result<QString> text = readUtf8File(queueFile, kQueueReadLimit, Links::Refuse);
            *sawFinishing = text && text->contains(QStringLiteral("finishing"));
        }
        return stub->post(std::move(path), std::move(body), std::move(token));
    };
}

const QString kFinishedSession = QStringLiteral("s-fin");
constexpr double kFourDays = 345600;

std::optional<JsonObject> abortRecordOf(const QString& session)
{
    for (const JsonObject& record : abortedSessions())
        if (record.value(QStringLiteral("session")).stringValue() == session)
            return record;
    return std::nullopt;
}

QStringList abortRecordSessions()
{
    return bodyTexts(abortedSessions(), QStringLiteral("session"));
}

QString capacityDir(ContribCheckRun& run, int index)
{
    return QDir(run.folder).filePath(QStringLiteral("cap-%1").arg(index));
}

// A full queue of rows due far ahead, whose oldest had started its upload.
JsonArray capacityRows(ContribCheckRun& run)
{
    constexpr double kDueLater = 9999;
    JsonArray rows;
    for (int index = 0; index < kMaxQueueEntries; ++index) {
        JsonObject row = queueRow(capacityDir(run, index), contributorID(), QStringLiteral("x"),
                                  {{"terms", basisText()}});
        row.insert(QStringLiteral("at"), secondsSince1970(now()) + kDueLater);
        if (index == 0)
            row.insert(QStringLiteral("session"), "s-cap");
        rows.push_back(row);
    }
    return rows;
}

std::vector<ContribCase> fullQueueCases()
{
    return {
        {QStringLiteral("发过 finish 的那一段：丢不成就一直留着；没发过的 3 天后不要了"),
         [](ContribCheckRun& run) -> Task<ContribOutcome> {
             resetHeicRefused();
             useOfflinePosts(run);
             const double t = secondsSince1970(now());
             run.store->setObject(QString::fromLatin1(kAbortsKey),
                                  QVariantList{QVariantMap{{"contributor", "c-old"},
                                                           {"session", "s-old"},
                                                           {"after", t - kFourDays}},
                                               QVariantMap{{"contributor", "c-keep"},
                                                           {"session", "s-keep"},
                                                           {"after", t - kFourDays},
                                                           {"keep", true}}});
             writeQueueFile(run,
                            {queueRow(run.sessionA, QStringLiteral("c-fin"), QStringLiteral("x"),
                                      {{"terms", basisText()},
                                       {"session", kFinishedSession},
                                       {"finishing", true}})});
             setConsent(false, std::nullopt);
             co_await pollUntil([] { return abortRecordOf(kFinishedSession).has_value(); });
             co_await sleepSeconds(0.2);
             const QStringList sessions = abortRecordSessions();
             const std::optional<JsonObject> finished = abortRecordOf(kFinishedSession);
             co_return ContribOutcome{
                 QSet<QString>(sessions.begin(), sessions.end()) ==
                         QSet<QString>{QStringLiteral("s-keep"), kFinishedSession} &&
                     finished && finished->value(QStringLiteral("keep")) == JsonValue(true),
                 QStringLiteral(
                     "发过 finish 的那一段：丢不成就一直留着；没发过的 3 天后不要了（%1）")
                     .arg(quotedList(sessions))};
         }},
        {QStringLiteral("发 finish 之前，队列里这一段记着 finishing"),
         [](ContribCheckRun& run) -> Task<ContribOutcome> {
             run.store->remove(QString::fromLatin1(kAbortsKey));
             run.stub->connect(run.environment, run.stub);
             setConsent(true, std::nullopt);
             auto sawFinishing = std::make_shared<std::atomic<bool>>(false);
             useFinishingProbe(run, sawFinishing);
             co_await drainSessionA(run, standardStartAnswers());
             run.stub->connect(run.environment, run.stub);
             co_return *sawFinishing&& queuedCount() == 0;
         }},
        {QStringLiteral("排满了：最早的拿掉，开始传过的让后台丢掉"),
         [](ContribCheckRun& run) -> Task<ContribOutcome> {
             writeQueueFile(run, capacityRows(run));
             resetStub(run, {});
             markAndEnqueue(run, run.sessionA);
             co_await pollUntil([&run] { return hasFinish(run, QStringLiteral("s-cap")); });
             const QStringList dirs = queuedDirs();
             co_return ContribOutcome{
                 abortedFinishSessions(run).contains(QStringLiteral("s-cap")) &&
                     dirs.size() == kMaxQueueEntries && !dirs.contains(capacityDir(run, 0)) &&
                     dirs.contains(run.sessionA),
                 QStringLiteral("排满了：最早的拿掉，开始传过的让后台丢掉（还排着 %1 段）")
                     .arg(dirs.size())};
         }},
        at(QStringLiteral("选了不分享：关着、队列清掉"),
           [](ContribCheckRun& run) {
               writeQueueFile(run, {});
               markAndEnqueue(run, run.sessionA);
               setConsent(false, std::nullopt);
               return queuedCount() == 0 && consentChoice() == false;
           }),
    };
}

// A dictation of that many words, that many seconds before the reference time.
history::UsageEntry usageEntry(std::int64_t words, double secondsAgo, WallTime reference)
{
    constexpr double kTypingSeconds = 10;
    constexpr double kDuration = 3;
    history::UsageEntry entry;
    entry.key = QStringLiteral("k") + QString::number(secondsAgo, 'f', 1);
    entry.date = reference - std::chrono::duration_cast<WallTime::duration>(
                                 std::chrono::duration<double>(secondsAgo));
    entry.words = words;
    entry.typingSeconds = kTypingSeconds;
    entry.duration = kDuration;
    return entry;
}

struct Dictation
{
    std::int64_t words;
    double secondsAgo;
};

enum class Card { stays, foldsAway };

ContribCase welcomeCardCase(QString label, std::vector<Dictation> dictations,
                            std::optional<double> appearedSecondsAgo, Card expected)
{
    return at(std::move(label), [=](ContribCheckRun&) {
        const WallTime reference = now();
        const auto ago = [reference](double seconds) {
            return reference - std::chrono::duration_cast<WallTime::duration>(
                                   std::chrono::duration<double>(seconds));
        };
        std::vector<history::UsageEntry> entries;
        for (const Dictation& dictation : dictations)
            entries.push_back(usageEntry(dictation.words, dictation.secondsAgo, reference));
        const std::optional<WallTime> appeared =
            appearedSecondsAgo ? std::optional(ago(*appearedSecondsAgo)) : std::nullopt;
        return history::welcomeCardCollapses(entries, appeared, reference) ==
               (expected == Card::foldsAway);
    });
}

std::vector<ContribCase> welcomeCardCases()
{
    constexpr double kAnHourAgo = 3600;
    constexpr double kJustOverThreeDays = 259201;
    return {
        welcomeCardCase(QStringLiteral("准备好了：出现后说成 2 段、不到 3 天，还在"),
                        {{12, 60}, {12, 120}}, kAnHourAgo, Card::stays),
        welcomeCardCase(QStringLiteral("准备好了：出现后说成 3 段，收起"),
                        {{12, 60}, {12, 120}, {12, 180}}, kAnHourAgo, Card::foldsAway),
        welcomeCardCase(QStringLiteral("准备好了：没认出字的、出现之前说的都不算"),
                        {{12, 60}, {12, 120}, {0, 180}, {12, 7200}, {12, 9000}}, kAnHourAgo,
                        Card::stays),
        welcomeCardCase(QStringLiteral("准备好了：出现 3 天了，收起"), {}, kJustOverThreeDays,
                        Card::foldsAway),
        welcomeCardCase(
            QStringLiteral("准备好了：这一版之前出现的、早就说成过 3 段的老用户，马上收起"),
            {{12, 900000}, {12, 800000}, {12, 700000}}, std::nullopt, Card::foldsAway),
        welcomeCardCase(QStringLiteral("准备好了：这一版之前出现的、还没怎么用过，从现在起算"),
                        {{12, 900000}}, std::nullopt, Card::stays),
    };
}

} // namespace

ContribCheckRun::ContribCheckRun()
    : folder(newRunFolder())
    , queueFile(QDir(folder).filePath(QStringLiteral("queue.json")))
    , recordingDate(currentClock().wallTime() -
                    std::chrono::duration_cast<WallTime::duration>(
                        std::chrono::duration<double>(kRecordedSecondsAgo)))
{
    writeOwnerPID(folder);
    environment.defaults = store;
    environment.queueFile = queueFile;
    environment.tempFolder = folder;
    environment.sessionsRoot = folder;
    environment.accountFeature = true;
    environment.contributeFeature = true;
    environment.abortDelay = kShortAbortDelay;
    environment.deleteRetryUnit = kShortDeleteRetryUnit;
    environment.deleteRepeatPause = 0;
    environment.busy = [] { return false; };
    stub->connect(environment, stub);
    reloadQueue();
    sessionA = makeSession(QStringLiteral("a"), kClickEvent, folder);
    sessionB = makeSession(QStringLiteral("b"), kClickEvent, folder);
    sessionC = makeSession(QStringLiteral("c"), kClickEvent, folder);
}

ContribCheckRun::~ContribCheckRun()
{
    (void)removeTree(folder);
}

const std::vector<ContribCase>& contribCheckCases()
{
    static const std::vector<ContribCase> cases = [] {
        std::vector<ContribCase> all;
        for (auto group :
             {consentCases(), idCases(), deletionCases(), drainCases(), abortCases(), entryCases(),
              localFileCases(), regionCases(), noticeCases(), choiceCases(), refusalCases(),
              screenshotCases(), fallbackCases(), fullQueueCases(), welcomeCardCases()})
            all.insert(all.end(), group.begin(), group.end());
        return all;
    }();
    return cases;
}

void printFailedCase(const ContribCase& check, const ContribOutcome& outcome)
{
    if (!outcome.passed)
        printLine(caseLine(false, outcome.shownLabel.isEmpty() ? check.label : outcome.shownLabel));
}

Task<ContribCheckTally> runContribCases(const std::vector<ContribCase>& cases, ContribCheckRun& run,
                                        ContribCaseReport report)
{
    ContribCheckTally tally;
    for (const ContribCase& check : cases) {
        const ContribOutcome outcome = co_await check.run(run);
        ++tally.total;
        tally.failed += outcome.passed ? 0 : 1;
        report(check, outcome);
    }
    co_return tally;
}

QString contribSummaryLine(const ContribCheckTally& tally)
{
    if (tally.failed == 0)
        return QStringLiteral("全部通过（%1 项）").arg(tally.total);
    return QStringLiteral("%1/%2 项没通过").arg(tally.failed).arg(tally.total);
}

Task<int> runContribCheck()
{
    ContribCheckTally tally;
    {
        ContribCheckRun run;
        tally = co_await runContribCases(contribCheckCases(), run);
    }
    printLine(contribSummaryLine(tally));
    co_return tally.failed == 0 ? 0 : 1;
}

} // namespace quillon::diagnostics
