// The cases of "--contrib-check" on consent and contributor ids.

#include "diagnostics/contribution/ContribCheckSupport.h"

#include "speech/TranscriptOutput.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace quillon::diagnostics::contribcheck {

namespace {

bool isContributorId(const QString& id)
{
    // Static, so the pattern is compiled once. Capital hex digits do not match.
    static const QRegularExpression form(QStringLiteral("^c_[0-9a-f]{32}$"));
    return form.match(id).hasMatch();
}

bool allTokensAre(const std::vector<std::optional<QString>>& tokens, const QString& token)
{
    // Asks for exactly one call as well as the right token, so a request that was sent twice or
    // not at all fails too.
    return tokens.size() == 1 && tokens.front() == token;
}

} // namespace

// The cases form a chain: each starts with the account, choices and region left by those before
// it, so moving or removing one changes what the later ones test.
std::vector<ContribCase> consentCases()
{
    return {
        at(QStringLiteral("没登录：不传、开关关着"),
           [](ContribCheckRun&) { return !hasAccount() && signedOutState(); }),
        at(QStringLiteral("没登录时点了分享：不记（不能算到下一个登录的人头上）"),
           [](ContribCheckRun& run) {
               // With no account there is nobody to file the choice under. Reading the raw store
               // shows that nothing was written, which is stricter than finding no consent for the
               // current user.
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
               // Plants both leftovers, the old switch in the store and the old queue file in a
               // folder, and expects one call to clear the two.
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
               // Written straight to the store because `setConsent` records the current version.
               // `!consentChoice()` holds only when there is no choice at all, so an old yes must
               // read as unanswered and not as a no.
               run.store->setObject(
                   QString::fromLatin1(kConsentKey),
                   QVariantMap{{"user-a", QVariantMap{{"share", true}, {"version", 1}}}});
               return !consentChoice() && signedOutState();
           }),
        at(QStringLiteral(
               "以前的同意窗口里同意的（全文 + 按钮，版本 2）照样算，凭据记的是当时的版本"),
           [](ContribCheckRun& run) {
               // Together with the case before, this fixes the oldest version that counts: 1 is
               // ignored, 2 is accepted. The basis must carry the stored version, so it reads
               // "consent:2" although newer wording exists.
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
               // Replaces the version 2 entry of the same account. The basis is compared with a
               // literal 5, so raising `kConsentVersion` fails this case until the literal is
               // changed as well.
               setConsent(true, std::nullopt);
               const std::optional<ConsentDetails> details = consentDetails();
               return consentChoice() == true && ui::contributionOn() && details &&
                      details->version == kConsentVersion &&
                      consentBasis() == QStringLiteral("consent:5");
           }),
        at(QStringLiteral("看过以前那一版（2）的：要再看这一句才按默认开传"),
           [](ContribCheckRun& run) {
               // One map holds the notices of all accounts, so it is read, extended and written
               // back; storing a new map would drop the other entries.
               QVariantMap notices =
                   run.store->dictionary(QString::fromLatin1(kNoticeKey)).value_or(QVariantMap{});
               notices.insert("user-v2-notice",
                              QVariantMap{{"version", 2}, {"at", 1764000000.0}, {"kind", "row"}});
               run.store->setObject(QString::fromLatin1(kNoticeKey), notices);
               switchAccount(QStringLiteral("user-v2-notice"));
               // A region and a server default of "on" are set so that the outdated notice is what
               // is being tested. Both are still in force in the next case.
               run.environment.region = QStringLiteral("US");
               storeServerDefault(QStringLiteral("on"));
               return needsNotice() && !consentBasis();
           }),
        // A default "on" never makes a basis of its own: the seen notice is recorded, and the
        // row still asks for the user's yes before anything is sent.
        at(QStringLiteral("看了这一句：记成这一版，还不传（等你同意）"),
           [](ContribCheckRun&) {
               // Records the notice only under the conditions the case before left behind. If
               // either no longer held, the stored notice would stay at version 2 and the check
               // would fail.
               if (!consentChoice() && serverDefaultOn())
                   recordNoticeSeen(QStringLiteral("row"), now());
               const std::optional<NoticeRecord> notice = noticeRecord();
               return notice && notice->version == kNoticeVersion && !consentBasis();
           }),
        at(QStringLiteral("功能没开：选过也不传"),
           [](ContribCheckRun& run) {
               // Takes back the region set for the notice cases, so the later ones run without it.
               run.environment.region = std::nullopt;
               switchAccount(QStringLiteral("user-a"));
               run.environment.contributeFeature = false;
               // user-a has a valid consent by now, so the missing basis comes from the feature
               // switch. The answer is kept in a variable because the switch must be on again for
               // the cases that follow.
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
               // user-b agrees first, because signing out an account without consent would prove
               // nothing. That consent stays stored, and the id cases rely on it when they switch
               // to user-b.
               setConsent(true, std::nullopt);
               signOut();
               return signedOutState();
           }),
        at(QStringLiteral("换回 A：A 自己的同意还在"),
           [](ContribCheckRun&) {
               // Leaves user-a signed in with a consent, which is where the id cases begin.
               switchAccount(QStringLiteral("user-a"));
               return consentBasis().has_value();
           }),
    };
}

// Carries on from the consent cases and is a chain as well: `run.ids`, the queue rows, the stub's
// token and its unused answers pass from one case to the next.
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
               // Switching to the account already signed in must change nothing, so the row queued
               // by the case before is still counted.
               switchAccount(QStringLiteral("user-a"));
               return contributorID() == run.ids["first"] && queuedCount() == 1;
           }),
        at(QStringLiteral("换账号：新编号、上一个账号没传的不传了"),
           [](ContribCheckRun& run) {
               // user-b has consented too, so the row must go because the account changed, not for
               // lack of a consent.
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
               // Both accounts share, so the present consent alone would let the session in. What
               // must stop it is that the marker was written under user-a and the enqueue runs
               // under user-b.
               switchAccount(QStringLiteral("user-a"));
               writeMarker(run.sessionA, Transcription::cloud);
               switchAccount(QStringLiteral("user-b"));
               enqueue(run.sessionA, run.recordingDate);
               return queuedCount() == 0;
           }),
        at(QStringLiteral("开始录时没开分享、处理期间打开了：这段不排队"),
           [](ContribCheckRun& run) {
               switchAccount(QStringLiteral("user-a"));
               // The marker is written while sharing is off. The later yes must not reach back to
               // a recording that started without it.
               setConsent(false, std::nullopt);
               writeMarker(run.sessionA, Transcription::cloud);
               setConsent(true, std::nullopt);
               enqueue(run.sessionA, run.recordingDate);
               return queuedCount() == 0;
           }),
        {QStringLiteral("处理期间点了删除（编号换了）：这段不排队"),
         [](ContribCheckRun& run) -> Task<ContribOutcome> {
             writeMarker(run.sessionA, Transcription::cloud);
             // One answer is enough because it already says done. The deletion itself is what
             // matters here: it replaces the id after the marker was written, so the two no longer
             // agree.
             resetStub(run, {{kDeletePath, {answerWith({{"deleted", 0}, {"done", true}})}}});
             (void)co_await deleteWithAccount();
             enqueue(run.sessionA, run.recordingDate);
             co_return queuedCount() == 0;
         }},
        at(QStringLiteral("开始和处理完都一样：排队"),
           [](ContribCheckRun& run) {
               // The counterpart to the three refusals above, which would also pass if nothing
               // were ever queued. Exactly one row also shows that those attempts left none
               // behind.
               markAndEnqueue(run, run.sessionA);
               return queuedCount() == 1;
           }),
        {QStringLiteral("读不出令牌：不传，排着的留着"),
         [](ContribCheckRun& run) -> Task<ContribOutcome> {
             setConsent(false, std::nullopt);
             setConsent(true, std::nullopt);
             // The case before left this same session in the queue, yet one row is expected at the
             // end, not two.
             markAndEnqueue(run, run.sessionA);
             resetStub(run, {{kStartPath, {ContribCheckStub::Answer::success(standardStart())}}});
             // `reset` does not touch the token, so it stays missing through the next case until
             // it is set again.
             run.stub->setToken(std::nullopt);
             co_await drain();
             // No start request may go out at all; one sent without a token and then refused would
             // fail here.
             co_return run.stub->bodies(kStartPath).empty() && queuedCount() == 1;
         }},
        {QStringLiteral("读不出令牌：不删，说要登录"),
         [](ContribCheckRun& run) -> Task<ContribOutcome> {
             const bool signedOut = co_await deletionAsksToSignIn();
             // The stub was last reset in the case before, which deletes nothing, so any recorded
             // delete request would come from this deletion.
             co_return signedOut&& run.stub->bodies(kDeletePath).empty();
         }},
        {QStringLiteral("读得到令牌：传完，start / finish 都带着令牌"),
         [](ContribCheckRun& run) -> Task<ContribOutcome> {
             run.stub->setToken(QString::fromLatin1(ContribCheckStub::kSampleToken));
             // No reset comes first: the row and the start answer, both left unused when the token
             // was missing, are consumed by this drain.
             co_await drain();
             const QString token = QString::fromLatin1(ContribCheckStub::kSampleToken);
             const std::vector<JsonObject> finishes = run.stub->bodies(kFinishPath);
             const JsonValue files =
                 finishes.empty() ? JsonValue() : finishes.front().value(QStringLiteral("files"));
             // The four uploads must match the four files listed in the finish request, and the
             // row leaves the queue only once all of that is done.
             co_return allTokensAre(run.stub->tokens(kStartPath), token) &&
                 allTokensAre(run.stub->tokens(kFinishPath), token) && run.stub->putCount() == 4 &&
                 files.isArray() && files.toArray().size() == 4 && queuedCount() == 0;
         }},
        at(QStringLiteral("结束时带上同意的是哪一版文案、什么时候"),
           [](ContribCheckRun& run) {
               // Reads the finish request recorded by the case before, so nothing may reset the
               // stub in between.
               const std::vector<JsonObject> finishes = run.stub->bodies(kFinishPath);
               if (finishes.empty())
                   return false;
               const JsonValue& meta = finishes.front().value(QStringLiteral("meta"));
               if (!meta.isObject())
                   return false;
               const JsonValue& version = meta.toObject().value(QStringLiteral("consent_version"));
               const std::optional<QString> at =
                   meta.toObject().value(QStringLiteral("consented_at")).stringValue();
               // The time must be a text that starts with the year, such as "2025"; a plain number
               // of seconds gives no string and fails.
               return version.isInteger() && version.toInteger() == kConsentVersion && at &&
                      at->startsWith(QStringLiteral("20"));
           }),
    };
}

} // namespace quillon::diagnostics::contribcheck
