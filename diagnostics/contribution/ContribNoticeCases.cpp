// The cases of "--contrib-check" on regions, the notice row and the saved choice.

#include "diagnostics/contribution/ContribCheckSupport.h"

#include "diagnostics/support/CaseLines.h"
#include "history/WelcomeCard.h"
#include "onboarding/OnboardingStep.h"

#include <chrono>
#include <cmath>

namespace quillon::diagnostics::contribcheck {

namespace {

// No Linux release predates the notice, so marking an account as existing records only that
// the check ran; a default "on" then still waits for the user's yes.
bool noAccountCountsAsExisting(const ContribCheckRun& run)
{
    // Both halves are needed: the flag shows that the check did run, and the missing
    // contributeExisting entry shows that it named nobody. The entry alone would also be missing
    // if nothing had run.
    return run.store->boolValue(QString::fromLatin1(kExistingCheckedKey)) &&
           !run.store->object(QStringLiteral("contributeExisting")).isValid();
}

bool defaultOnWaitsForYes()
{
    // Three separate answers that must agree: the default applies here, the switch still shows
    // off, and there is no basis for an upload.
    return serverDefaultOn() && !ui::contributionOn() && !consentBasis();
}

// Depends on the server default "on" stored by the case that precedes these in regionCases(). The
// region set here stays in force until another case changes it.
ContribCase defaultOnRegionCase(const QString& code)
{
    return at(
        QStringLiteral("后台说 on、系统地区 %1（默认开的地方）：开关关着，说好之前不传").arg(code),
        [code](ContribCheckRun& run) {
            setRegion(run, code);
            return defaultOnWaitsForYes();
        });
}

// The counterpart for regions off the list: with the same stored "on", serverDefaultOn() itself
// must be false. An empty code stands for a region that could not be read and gets a placeholder
// in the label.
ContribCase otherRegionCase(const QString& code)
{
    return at(
        QStringLiteral("后台说 on、但系统地区是 %1：开关关着、不传（新加坡等用户决定，先按关）")
            .arg(code.isEmpty() ? QStringLiteral("（读不出）") : code),
        [code](ContribCheckRun& run) {
            setRegion(run, code);
            return !serverDefaultOn() && !ui::contributionOn() && !consentBasis();
        });
}

// What the contribution row does when it is seen under a server's default "on".
void showRow(WallTime at)
{
    // Records nothing once a choice has been made or while the default is not on. Cases use this
    // to show that merely displaying a switched-off row leaves no trace.
    if (!consentChoice() && serverDefaultOn())
        recordNoticeSeen(QStringLiteral("row"), at);
}

// False when there is no record, so a caller need not check for one first.
bool noticeOfKind(const QString& kind)
{
    const std::optional<NoticeRecord> notice = noticeRecord();
    return notice && notice->kind == kind;
}

// A recording of session c offered to the backend: whether anything was asked of it.
Task<bool> offerSessionC(ContribCheckRun& run)
{
    markAndEnqueue(run, run.sessionC);
    // Reset after queuing, so the requests counted below belong to the drain. The scripted start
    // would let an upload get as far as its PUTs, and either kind of request counts as having
    // asked.
    resetStub(run, {{kStartPath, {Answer::success(standardStart())}}});
    co_await drain();
    co_return !run.stub->bodies(kStartPath).empty() || run.stub->putCount() > 0;
}

// The notice is a record of what was shown, never the yes an upload needs.
ContribCase noUploadWithoutYes(QString label)
{
    // An empty queue is required besides the silence towards the backend: a recording made without
    // a yes must not wait there to be sent after a later one.
    return {std::move(label), [](ContribCheckRun& run) -> Task<ContribOutcome> {
                const bool asked = co_await offerSessionC(run);
                co_return !asked && queuedCount() == 0;
            }};
}

// Rounded to whole seconds so that the time can be compared exactly after being stored as a number
// and as text without decimals. For example, 1000.6 minus 30 gives 970.6, which becomes 971.
WallTime wholeSecondsAgo(double seconds)
{
    const double at = std::round(secondsSince1970(now()) - seconds);
    return WallTime(
        std::chrono::duration_cast<WallTime::duration>(std::chrono::duration<double>(at)));
}

// The markers of the onboarding's step conversions before the last one.
const QStringList kEarlierStepMarkers = {"onboardingStepV2", "onboardingStepV3", "onboardingStepV4",
                                         "onboardingStepV5"};
// Included in the loop below, so eleven values are converted, 0 to 10.
constexpr long long kLastSavedStepSampled = 10;

// Each saved step 0 to 10 as the last conversion (which took out the help-improve step) stores it.
std::vector<long long> convertedSavedSteps()
{
    std::vector<long long> converted;
    for (long long saved = 0; saved <= kLastSavedStepSampled; ++saved) {
        // Fresh settings for each value. Reusing one set would carry over the step, and whatever
        // the conversion noted, from the value before.
        auto settings = std::make_shared<platform::MemoryDefaults>();
        // With the earlier conversions marked as done, the last one is left to act on the saved
        // number.
        for (const QString& marker : kEarlierStepMarkers)
            settings->setBool(marker, true);
        settings->setInteger(QStringLiteral("onboardingStep"), saved);
        // Puts the in-memory settings in force until the end of this round, so migrateStep(),
        // which takes no argument, works on them.
        const platform::ScopedSettings scoped{settings};
        (void)onboarding::migrateStep();
        // The stored value is what counts here, so it is read back from the settings and the
        // return value of migrateStep() is dropped.
        converted.push_back(settings->integer(QStringLiteral("onboardingStep")));
    }
    return converted;
}

// Spelled out by hand so that a failed conversion case shows names instead of numbers. No step
// gives "-".
QString stepName(std::optional<onboarding::Step> step)
{
    using onboarding::Step;
    if (!step)
        return QStringLiteral("-");
    // Has no default branch, which lets a compiler warn when a step is added to the enum but not
    // here. The return after the switch covers a value outside the enumerators.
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

// For example, 0, 1 and 2 give "[0, 1, 2]"; an empty vector gives "[]".
QString numberList(const std::vector<long long>& numbers)
{
    QStringList texts;
    for (long long number : numbers)
        texts.append(QString::number(number));
    return u'[' + texts.join(QStringLiteral(", ")) + u']';
}

} // namespace

// The first two cases prepare what the looped ones rely on: the account user-us and the server
// default "on". The last case clears that default, so it has to come after the loops.
std::vector<ContribCase> regionCases()
{
    std::vector<ContribCase> cases = {
        at(QStringLiteral("更新后第一次启动之后才记的账号：不算老用户（只记第一次）"),
           [](ContribCheckRun& run) {
               setConsent(false, std::nullopt);
               setConsent(true, std::nullopt);
               // Removing both entries brings back the state before a first launch, so the call
               // for user-us below is the first one again and the call for user-later the second.
               run.store->remove(QString::fromLatin1(kExistingCheckedKey));
               run.store->remove(QStringLiteral("contributeExisting"));
               markExistingAccount(QStringLiteral("user-us"));
               markExistingAccount(QStringLiteral("user-later"));
               // Judged from the later account, but the result rests on the store: the check has
               // been noted and contributeExisting is still missing after both calls.
               switchAccount(QStringLiteral("user-later"));
               return noAccountCountsAsExisting(run);
           }),
        at(QStringLiteral("默认开的地区、更新前登录的账号：开关关着，也要先看那一句、等说好才传"),
           [](ContribCheckRun& run) {
               // Account, region and default set here stay for the looped cases below.
               switchAccount(QStringLiteral("user-us"));
               setRegion(run, QStringLiteral("US"));
               storeServerDefault(QStringLiteral("on"));
               return noAccountCountsAsExisting(run) && defaultOnWaitsForYes() && needsNotice();
           }),
    };
    for (const char* code : {"JP", "HK", "NZ"})
        cases.push_back(defaultOnRegionCase(QString::fromLatin1(code)));
    // The server default is still "on" for these, so the region alone must switch it off.
    for (const char* code : {"SG", "DE", "GB", "CN", "CA", "CH", ""})
        cases.push_back(otherRegionCase(QString::fromLatin1(code)));
    cases.push_back(
        at(QStringLiteral("后台没给 contrib_default：开关关着、不传"), [](ContribCheckRun& run) {
            // Goes back to a region where the default can apply, so that the missing server value
            // is the one reason left for being off.
            setRegion(run, QStringLiteral("US"));
            storeServerDefault(std::nullopt);
            return !serverDefaultOn() && !ui::contributionOn() && !consentBasis();
        }));
    return cases;
}

// Starts with the account and region that regionCases() left, user-us and US: the first case
// writes a notice for user-us without switching to it. Later cases build on the notices recorded
// by earlier ones.
std::vector<ContribCase> noticeCases()
{
    return {
        {QStringLiteral("老用户、只有旧一版的告知：没说好不传"),
         [](ContribCheckRun& run) -> Task<ContribOutcome> {
             storeServerDefault(QStringLiteral("on"));
             // Reads the whole dictionary, replaces one entry and writes it back, so notices of
             // other accounts survive. A missing dictionary starts as an empty one.
             QVariantMap notices =
                 run.store->dictionary(QString::fromLatin1(kNoticeKey)).value_or(QVariantMap{});
             // The notice carries an older version than the current text. It must not open the way
             // for an upload, and neither would a current one.
             notices.insert("user-us",
                            QVariantMap{{"version", 3}, {"at", 1764000000.0}, {"kind", "row"}});
             run.store->setObject(QString::fromLatin1(kNoticeKey), notices);
             const bool asked = co_await offerSessionC(run);
             co_return !asked && queuedCount() == 0;
         }},
        at(QStringLiteral("更新后才登录的账号：开关关着，先看那一行、说好之前不传"),
           [](ContribCheckRun&) {
               // A new account with no notice yet. The four cases after the next checks stay with
               // it, and choiceCases() comes back to it.
               switchAccount(QStringLiteral("user-us-row"));
               storeServerDefault(QStringLiteral("on"));
               return needsNotice() && defaultOnWaitsForYes();
           }),
        at(QStringLiteral("引导里那一行开着出现：记告知过（时间是出现的时候），不算同意"),
           [](ContribCheckRun& run) {
               // Set 30 seconds back so that the recorded time can be told apart from the moment
               // of recording: storing the current time instead would fail the equality below.
               const WallTime shown = wholeSecondsAgo(30);
               // Kept as text without decimals for the later case that shows the time has not
               // moved.
               run.ids["noticeAt"] = QString::number(secondsSince1970(shown), 'f', 0);
               showRow(shown);
               const std::optional<NoticeRecord> notice = noticeRecord();
               // Exact comparison of doubles works because the time was rounded to a whole second.
               // The empty choice shows that seeing the row is not taken for an answer.
               return notice && notice->kind == QStringLiteral("row") &&
                      notice->at == secondsSince1970(shown) && !consentChoice();
           }),
        at(QStringLiteral("看到之后：不用再告知，等说好才传"),
           [](ContribCheckRun&) { return !needsNotice() && defaultOnWaitsForYes(); }),
        at(QStringLiteral("告知的时间只记第一次"),
           [](ContribCheckRun& run) {
               // Two further sightings, one of the same kind and one of another. Kind and time
               // must both still be those of the first, 30 seconds before it was recorded.
               showRow(now());
               recordNoticeSeen(QStringLiteral("new"), now());
               const std::optional<NoticeRecord> notice = noticeRecord();
               // Formatted exactly as when it was saved; other precision would make equal times
               // differ as text.
               return notice && notice->kind == QStringLiteral("row") &&
                      QString::number(notice->at, 'f', 0) == run.ids["noticeAt"];
           }),
        noUploadWithoutYes(QStringLiteral("看过告知、没说好：不传，也不发告知字段")),
        at(QStringLiteral("只为登录打开的窗口里看到那一行：记下告知"),
           [](ContribCheckRun& run) {
               // Another account without a notice. Showing the row has to create one, yet leave it
               // without a basis for uploads.
               switchAccount(QStringLiteral("user-us-signin-only"));
               storeServerDefault(QStringLiteral("on"));
               showRow(now());
               return noAccountCountsAsExisting(run) && noticeOfKind(QStringLiteral("row")) &&
                      !consentBasis();
           }),
        noUploadWithoutYes(QStringLiteral("只为登录看到那一行的账号：没说好也不传")),
        at(QStringLiteral("换成另一个账号：没有告知记录（上一个账号的不算）"),
           [](ContribCheckRun&) {
               // Nothing is shown here, so a notice found now could only have come from a
               // different account.
               switchAccount(QStringLiteral("user-us-switched"));
               storeServerDefault(QStringLiteral("on"));
               return !noticeRecord();
           }),
        at(QStringLiteral("换了账号后那一行再出现：按这个账号记"),
           [](ContribCheckRun&) {
               // The account is still the one from the case before, which now gets a notice of its
               // own.
               showRow(now());
               return noticeOfKind(QStringLiteral("row"));
           }),
        at(QStringLiteral("看到之后系统地区换出名单：关着、不传"),
           [](ContribCheckRun& run) {
               // The notice stays on record, but a region off the list must still switch the
               // contribution off.
               setRegion(run, QStringLiteral("DE"));
               return !ui::contributionOn() && !consentBasis();
           }),
        at(QStringLiteral("看到之后后台改成先问：关着、不传"),
           [](ContribCheckRun& run) {
               // The region goes back first, so "ask" is the one thing that differs from the state
               // in which the default applied.
               setRegion(run, QStringLiteral("US"));
               storeServerDefault(QStringLiteral("ask"));
               return !ui::contributionOn() && !consentBasis();
           }),
        at(QStringLiteral("都变回来：开关关着，告知还是那一次，等说好才传"),
           [](ContribCheckRun&) {
               // With region and default as they were, the notice from before the changes must
               // still hold: none of them may have erased it or made it necessary again.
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
               // Comparing the optional with false is stricter than negating it: an account that
               // never chose has an empty optional, which is not equal to false.
               return consentChoice() == false && !consentBasis() && !ui::contributionOn() &&
                      !needsNotice();
           }),
        at(QStringLiteral("关着的那一行出现：什么都不记，不传"),
           [](ContribCheckRun&) {
               // Under "ask" showRow() does nothing, so neither a notice nor a choice may appear
               // for this new account.
               switchAccount(QStringLiteral("user-ask-row"));
               storeServerDefault(QStringLiteral("ask"));
               showRow(now());
               return !noticeRecord() && !consentChoice() && !consentBasis();
           }),
    };
}

// Goes on with accounts from noticeCases(): user-us-row has seen its notice there, which is why
// turning it off here needs no further one. The environment change near the end is undone by the
// last case.
std::vector<ContribCase> choiceCases()
{
    return {
        at(QStringLiteral("V6 换算：停在帮助改进（6）的从说话打字接着走，后面的往前挪一位"),
           [](ContribCheckRun&) {
               const std::vector<long long> converted = convertedSavedSteps();
               // Raw 6 and 7 are read under the present numbering, which shows where someone who
               // had stopped at the removed step carries on.
               const QStringList names = {stepName(onboarding::stepFromRaw(6)),
                                          stepName(onboarding::stepFromRaw(7))};
               // Values 0 to 6 stay and those above drop by one: 7 becomes 6, 8 becomes 7, 10
               // becomes 9. Saved 6 and 7 therefore both end at 6, since the removed step's place
               // was taken by the one after it.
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
               return !consentBasis() && !ui::contributionOn() && !needsNotice();
           }),
        at(QStringLiteral("说过“不”的：文案改了版本也还是“不”（不会变回默认开）"),
           [](ContribCheckRun& run) {
               // Overwrites the "no" of this account with one given under version 1 and keeps the
               // entries of other accounts. A refusal must hold across versions of the text, or
               // the default could take over again.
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
               // Replaces the stored "no" from the case before. The basis must name the present
               // version, 5, and the details must keep where the yes was given.
               setConsent(true, QStringLiteral("settings"));
               const std::optional<ConsentDetails> details = consentDetails();
               return consentBasis() == QStringLiteral("consent:5") && details &&
                      details->source == QStringLiteral("settings");
           }),
        at(QStringLiteral("后来才变成默认开的账号：首页出那一行，看到之前不传"),
           [](ContribCheckRun&) {
               switchAccount(QStringLiteral("user-us-new2"));
               storeServerDefault(QStringLiteral("ask"));
               // Shown while the server still says "ask", so nothing is recorded. When the default
               // turns to "on", the account therefore still needs its notice.
               showRow(now());
               storeServerDefault(QStringLiteral("on"));
               return !noticeRecord() && needsNotice() && defaultOnWaitsForYes();
           }),
        at(QStringLiteral("看到首页那一行：不用再告知，等说好才传"),
           [](ContribCheckRun&) {
               // The same account now sees the row on the home page, noted under its own kind
               // "new". That settles the notice but not the consent.
               recordNoticeSeen(QStringLiteral("new"), now());
               return !needsNotice() && defaultOnWaitsForYes();
           }),
        at(QStringLiteral("不要求告知（一行开关）：默认开的新账号不出告知，也等说好才传"),
           [](ContribCheckRun& run) {
               switchAccount(QStringLiteral("user-us-nonotice"));
               storeServerDefault(QStringLiteral("on"));
               // Stays off until the next case turns it on again. Dropping the notice must not
               // drop the wait for a yes.
               run.environment.noticeRequired = false;
               return !needsNotice() && defaultOnWaitsForYes();
           }),
        at(QStringLiteral("要求告知（现在）：新账号没告知过不传"),
           [](ContribCheckRun& run) {
               // Still the account from the case before, which has neither notice nor choice, so
               // the changed requirement alone makes needsNotice() true.
               run.environment.noticeRequired = true;
               return !consentBasis() && needsNotice();
           }),
    };
}

} // namespace quillon::diagnostics::contribcheck
