// The cases of "--contrib-check" on the full queue and the welcome card.

#include "diagnostics/contribution/ContribCheckSupport.h"

#include "diagnostics/support/CaseLines.h"
#include "history/WelcomeCard.h"

#include <QDir>
#include <QSet>

#include <atomic>
#include <chrono>

namespace quillon::diagnostics::contribcheck {

namespace {

// Every request fails as if the network were gone; nothing is recorded.
void useOfflinePosts(ContribCheckRun& run)
{
    // Replaces the stub's post until the stub is connected again. Since the stub sees no requests
    // meanwhile, a case using this has to watch the abort records instead of counting finishes.
    run.environment.post = [](QString, JsonObject,
                              std::optional<QString>) -> Task<Backend::Reply<JsonObject>> {
        co_return Backend::Failure::transport(
            UrlError(UrlError::notConnectedToInternet, QString()));
    };
}

// Notes, for each finish request, whether the queue file already said "finishing" then.
void useFinishingProbe(ContribCheckRun& run, std::shared_ptr<std::atomic<bool>> sawFinishing)
{
    constexpr qint64 kQueueReadLimit = 4 * 1024 * 1024;
    // Holds its own copies of the stub, the path and the shared flag, so it does not depend on
    // locals of the case that installed it. The flag is atomic because requests may run on another
    // thread than the check.
    run.environment.post = [stub = run.stub, queueFile = run.queueFile, sawFinishing](
                               QString path, JsonObject body, std::optional<QString> token) {
        if (path == kFinishPath) {
            // Read before the request is passed on, so the flag reflects what was on disk at the
            // moment of sending. With several finishes the last one decides; an unreadable file
            // counts as false.
            const Result<QString> text = readUtf8File(queueFile, kQueueReadLimit, Links::Refuse);
            *sawFinishing = text && text->contains(QStringLiteral("finishing"));
        }
        // Passed on to the stub so that the drain gets its usual answers and can complete.
        return stub->post(std::move(path), std::move(body), std::move(token));
    };
}

const QString kFinishedSession = QStringLiteral("s-fin");
// In seconds: 4 × 86400 = 345600, one day beyond the three days after which an unkept abort record
// is dropped.
constexpr double kFourDays = 345600;

// Returns a copy of the first record with that session, or nothing. An empty result also serves as
// "not yet" for the polling below.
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

// A folder that exists nowhere: the full queue's rows stand only for their places in the queue.
QString capacityDir(int index)
{
    return QStringLiteral("/nonexistent/cap-%1").arg(index);
}

// A full queue of rows due far ahead, whose oldest had started its upload.
JsonArray capacityRows()
{
    // Puts the rows 9999 s, over two and a half hours, ahead, so that they do not come up for
    // upload during the case.
    constexpr double kDueLater = 9999;
    JsonArray rows;
    // Fills the queue to exactly its limit, so that a single further entry forces one out.
    for (int index = 0; index < kMaxQueueEntries; ++index) {
        JsonObject row = queueRow(capacityDir(index), contributorID(), QStringLiteral("x"),
                                  {{"terms", basisText()}});
        row.insert(QStringLiteral("at"), secondsSince1970(now()) + kDueLater);
        // Index 0 is the row to be pushed out. Its session marks an upload already begun, which is
        // why dropping it must also send an abort.
        if (index == 0)
            row.insert(QStringLiteral("session"), "s-cap");
        rows.push_back(row);
    }
    return rows;
}

// A dictation of that many words, that many seconds before the reference time.
history::UsageEntry usageEntry(std::int64_t words, double secondsAgo, WallTime reference)
{
    constexpr double kTypingSeconds = 10;
    constexpr double kDuration = 3;
    history::UsageEntry entry;
    // The key comes from the age with one decimal: 60 gives "k60.0". Two dictations of one case
    // therefore need ages that differ by at least 0.1 s to get different keys.
    entry.key = QStringLiteral("k") + QString::number(secondsAgo, 'f', 1);
    // The cast is needed because the age is a fractional number of seconds, which does not convert
    // implicitly to a clock with whole ticks.
    entry.date = reference - std::chrono::duration_cast<WallTime::duration>(
                                 std::chrono::duration<double>(secondsAgo));
    entry.words = words;
    entry.typingSeconds = kTypingSeconds;
    entry.duration = kDuration;
    return entry;
}

// Input for one usage entry. A words value of 0 stands for a dictation in which nothing was
// recognised.
struct Dictation
{
    std::int64_t words;
    double secondsAgo;
};

enum class Card { stays, foldsAway };

// Builds a case that compares the card's decision with the expected one. The arguments are
// captured by value, since the case runs after this function has returned.
ContribCase welcomeCardCase(QString label, std::vector<Dictation> dictations,
                            std::optional<double> appearedSecondsAgo, Card expected)
{
    return at(std::move(label), [=](ContribCheckRun&) {
        // Taken once, when the case runs, and used for the entries, the appearance and the
        // decision alike, so the ages are exact and a limit cannot be crossed by time passing in
        // between.
        const WallTime reference = now();
        const auto ago = [reference](double seconds) {
            return reference - std::chrono::duration_cast<WallTime::duration>(
                                   std::chrono::duration<double>(seconds));
        };
        std::vector<history::UsageEntry> entries;
        for (const Dictation& dictation : dictations)
            entries.push_back(usageEntry(dictation.words, dictation.secondsAgo, reference));
        // Without a value the card has no recorded time of appearance, which is the situation of
        // the last two welcome card cases.
        const std::optional<WallTime> appeared =
            appearedSecondsAgo ? std::optional(ago(*appearedSecondsAgo)) : std::nullopt;
        return history::welcomeCardCollapses(entries, appeared, reference) ==
               (expected == Card::foldsAway);
    });
}

} // namespace

// The cases share the run and must keep their order: the first leaves the network offline, abort
// records stored and consent off, and the second undoes these before its own check. The third
// leaves a full queue, which the last one clears.
std::vector<ContribCase> fullQueueCases()
{
    return {
        {QStringLiteral("发过 finish 的那一段：丢不成就一直留着；没发过的 3 天后不要了"),
         [](ContribCheckRun& run) -> Task<ContribOutcome> {
             resetHeicRefused();
             useOfflinePosts(run);
             const double t = secondsSince1970(now());
             // Both records are four days old and differ in "keep": s-old must be dropped, s-keep
             // must survive.
             run.store->setObject(QString::fromLatin1(kAbortsKey),
                                  QVariantList{QVariantMap{{"contributor", "c-old"},
                                                           {"session", "s-old"},
                                                           {"after", t - kFourDays}},
                                               QVariantMap{{"contributor", "c-keep"},
                                                           {"session", "s-keep"},
                                                           {"after", t - kFourDays},
                                                           {"keep", true}}});
             // A row marked "finishing" may already have been completed on the backend. Turning
             // consent off must turn it into an abort record with "keep" set.
             writeQueueFile(run,
                            {queueRow(run.sessionA, QStringLiteral("c-fin"), QStringLiteral("x"),
                                      {{"terms", basisText()},
                                       {"session", kFinishedSession},
                                       {"finishing", true}})});
             setConsent(false, std::nullopt);
             // The record is written in the background, so it is polled for; the sleep then leaves
             // time for the failed abort attempts and the removal of s-old.
             co_await pollUntil([] { return abortRecordOf(kFinishedSession).has_value(); });
             co_await sleepSeconds(0.2);
             const QStringList sessions = abortRecordSessions();
             const std::optional<JsonObject> finished = abortRecordOf(kFinishedSession);
             // Compared as sets because the order of the records does not matter.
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
             // Clears the two records the case before kept, so that their finishes do not mix with
             // the one the probe is to watch.
             run.store->remove(QString::fromLatin1(kAbortsKey));
             run.stub->connect(run.environment, run.stub);
             setConsent(true, std::nullopt);
             auto sawFinishing = std::make_shared<std::atomic<bool>>(false);
             useFinishingProbe(run, sawFinishing);
             co_await drainSessionA(run, standardStartAnswers());
             // Takes the probe out again, so that later cases talk to the stub directly.
             run.stub->connect(run.environment, run.stub);
             co_return *sawFinishing&& queuedCount() == 0;
         }},
        {QStringLiteral("排满了：最早的拿掉，开始传过的让后台丢掉"),
         [](ContribCheckRun& run) -> Task<ContribOutcome> {
             writeQueueFile(run, capacityRows());
             resetStub(run, {});
             markAndEnqueue(run, run.sessionA);
             // The abort for the pushed-out row is sent in the background, so the case waits for
             // it before looking at the queue.
             co_await pollUntil([&run] { return hasFinish(run, QStringLiteral("s-cap")); });
             const QStringList dirs = queuedDirs();
             // One out and one in: the size stays at the limit, cap-0 is gone and session A is
             // present.
             co_return ContribOutcome{
                 abortedFinishSessions(run).contains(QStringLiteral("s-cap")) &&
                     dirs.size() == kMaxQueueEntries && !dirs.contains(capacityDir(0)) &&
                     dirs.contains(run.sessionA),
                 QStringLiteral("排满了：最早的拿掉，开始传过的让后台丢掉（还排着 %1 段）")
                     .arg(dirs.size())};
         }},
        at(QStringLiteral("选了不分享：关着、队列清掉"),
           [](ContribCheckRun& run) {
               // Empties the full queue of the case before, so that the row cleared by turning
               // consent off is the one queued here. No polling follows: the queue must be empty
               // as soon as setConsent returns.
               writeQueueFile(run, {});
               markAndEnqueue(run, run.sessionA);
               setConsent(false, std::nullopt);
               return queuedCount() == 0 && consentChoice() == false;
           }),
    };
}

// These cases ignore the run and work on made-up usage entries, so their order does not matter.
std::vector<ContribCase> welcomeCardCases()
{
    constexpr double kAnHourAgo = 3600;
    // 3 × 86400 + 1, one second past three days.
    constexpr double kJustOverThreeDays = 259201;
    // Three counted dictations or three days fold the card. In the third case the one with 0 words
    // and those 7200 s and 9000 s ago, before the card appeared 3600 s ago, do not count, which
    // leaves 2 and the card stays. Without an appearance time, three old dictations fold it at
    // once, while a single one leaves it in place, although it is over ten days old.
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

} // namespace quillon::diagnostics::contribcheck
