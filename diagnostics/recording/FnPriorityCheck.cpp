/*
 * Checks who would receive the fn key before this application, first over invented lists of event
 * taps and then through yes-or-no checks on application paths, missed presses and key-up handling.
 * The runner prints each result and afterwards lists the real taps of this machine with the same
 * kind of facts. That listing is informative only: the exit code depends on the scenarios and
 * checks. A few checks look at the applications running now, so what they exercise varies from
 * machine to machine.
 */
#include "diagnostics/recording/FnPriorityCheck.h"

#include "core/StandardOutput.h"
#include "input/FnKey.h"
#include "input/FnPriority.h"
#include "input/ShortcutTakers.h"

#include <QCoreApplication>
#include <QDir>

#include <cstdio>
#include <cstdlib>

namespace quillon::input {

namespace {

using platform::TapInfo;

// The process numbers are made up and only have to differ from one another; no such process needs
// to exist.
constexpr qint64 kOurPid = 100;
constexpr qint64 kWillowPid = 200;
constexpr qint64 kOtherCopyPid = 300;
constexpr std::uint64_t kFlagsOnly = 4096;
// 7168 is 4096 + 2048 + 1024, so it includes the kFlagsOnly bit. The mouse mask below does not,
// which is why a tap using it cannot take fn.
constexpr std::uint64_t kKeysAndFlags = 7168;
constexpr std::uint64_t kOtherMouseDownOnly = 0x2000000;

TapInfo tap(qint64 process, std::uint64_t mask = kFlagsOnly)
{
    // The remaining fields keep the defaults of TapInfo, so a scenario spells out only what it
    // changes.
    return {.eventsOfInterest = mask, .tappingProcess = process};
}

TapInfo with(TapInfo info, void (*change)(TapInfo&))
{
    // Works on its own copy, so one base tap can be varied in several scenarios without affecting
    // the others.
    change(info);
    return info;
}

const char* okText(bool ok)
{
    return ok ? "ok  " : "FAIL";
}

QString pidText(qint64 pid)
{
    return QStringLiteral("pid ") + QString::number(pid);
}

} // namespace

const std::vector<TapScenario>& fnPriorityScenarios()
{
    static const std::vector<TapScenario> scenarios = [] {
        const TapInfo ours = tap(kOurPid, kKeysAndFlags);
        const TapInfo willow = tap(kWillowPid);
        const TapInfo otherCopy = tap(kOtherCopyPid);
        const auto atSession = [](TapInfo& t) { t.location = TapInfo::Location::session; };
        const auto listenOnly = [](TapInfo& t) { t.option = TapInfo::Option::listenOnly; };
        const auto disabled = [](TapInfo& t) { t.enabled = false; };
        const auto oneApp = [](TapInfo& t) { t.processBeingTapped = 42; };
        // List order is delivery order, the first tap seeing an event first. In {otherCopy,
        // willow, ours} the other copy is passed over and 200 is the answer. The excluding rows
        // change one property of the same front tap. Our own tap marks our place even while
        // disabled, but our mouse tap does not, so a tap between it and our key tap still blocks.
        return std::vector<TapScenario>{
            {"Willow 在前", {willow, with(willow, atSession), ours}, kWillowPid},
            {"我们在前", {ours, willow}, std::nullopt},
            {"另一份 Quillon 在前、Willow 在中间", {otherCopy, willow, ours}, kWillowPid},
            {"另一份 Quillon 在前、Willow 在后", {otherCopy, ours, willow}, std::nullopt},
            {"前面的只听不拦", {with(willow, listenOnly), ours}, std::nullopt},
            {"前面的在 Session 层", {with(willow, atSession), ours}, std::nullopt},
            {"前面的关着", {with(willow, disabled), ours}, std::nullopt},
            {"前面的只拦鼠标", {tap(kWillowPid, kOtherMouseDownOnly), ours}, std::nullopt},
            {"前面的只拦某一个 App", {with(willow, oneApp), ours}, std::nullopt},
            {"我们自己的鼠标拦截在前",
             {tap(kOurPid, kOtherMouseDownOnly), willow, ours},
             kWillowPid},
            {"我们在前但暂时被关掉、Willow 在后", {with(ours, disabled), willow}, std::nullopt},
        };
    }();
    return scenarios;
}

std::optional<qint64> scenarioBlocker(const TapScenario& scenario)
{
    // Another copy is told by its process number here, not by its bundle identifier.
    return frontTapBlocker(scenario.taps, kOurPid, [](qint64 pid) -> std::optional<TapOwner> {
        // This identifier has to be recognised as a copy of the application, so that a tap of this
        // process is not reported as a blocker. Other process numbers get a foreign identifier.
        if (pid == kOtherCopyPid)
            return TapOwner{QStringLiteral("quillon.mac.other"), std::nullopt};
        return TapOwner{QStringLiteral("com.seewillow.WillowMac"), std::nullopt};
    });
}

std::vector<PriorityCheck> fnPriorityChecks(platform::Workspace& workspace)
{
    const QString home = QDir::homePath();
    const QString someone = QStringLiteral("/Users/someone");
    const auto running = workspace.runningApplications();
    const qint64 self = QCoreApplication::applicationPid();

    // The missed press: everything is enabled and the key is physically down, but fnSeenDown is
    // not set. The two copies below change one fact each, and either change must turn the verdict
    // round.
    MissedPressFacts held{.tapEnabled = true,
                          .talkKeyEnabled = true,
                          .talkUsesFunction = true,
                          .fnPhysicallyDown = true};
    MissedPressFacts seen = held;
    seen.fnSeenDown = true;
    MissedPressFacts notHeld = held;
    notHeld.fnPhysicallyDown = false;

    // Feeds a press and then a release through one rule and returns the verdict on the release.
    // fnUp(false, true) lets the press through and then asks to hold back the release; the result
    // must be false, or other applications would see fn stuck down.
    const auto fnUp = [](bool downVerdict, bool upVerdict) {
        FnKey::FnUpRule rule;
        rule.apply(true, downVerdict);
        return rule.apply(false, upVerdict);
    };

    // These start at the passing value, so a machine without a running Finder or a suitable
    // application does not fail the check.
    bool finderRefused = true;
    bool regularOffered = true;
    bool regularChecked = false;
    for (const auto& application : running) {
        if (application.bundleId == QLatin1String("com.apple.finder"))
            finderRefused = !isQuittable(application, home);
        // The first regular application under /Applications decides, and later ones are not asked.
        // The path is cleaned first so that redundant separators or dots do not defeat the prefix
        // test.
        if (!regularChecked &&
            QDir::cleanPath(application.bundlePath).startsWith("/Applications/") &&
            application.policy == platform::RunningApplication::Policy::Regular) {
            regularOffered = isQuittable(application, home);
            regularChecked = true;
        }
    }

    QStringList fnTakerIds;
    for (const ShortcutTaker& taker : knownTakers()) {
        // Only entries whose shortcut is fn itself contribute, so an application listed under
        // another shortcut does not satisfy the check below.
        if (taker.shortcut.isFnKey())
            fnTakerIds += taker.bundleIDs;
    }
    bool knownTakersListed = true;
    for (const char* id : {"com.electron.wispr-flow", "now.typeless.desktop", "ai.typeless.desktop",
                           "com.seewillow.WillowMac"})
        knownTakersListed = knownTakersListed && fnTakerIds.contains(QLatin1String(id));

    // Knows no path for any process. The self check can use it because it passes the same number
    // as the process and as ourselves, which must be refused whatever the path.
    const auto noPath = [](qint64) { return std::optional<QString>(); };
    // The cases under a home folder use the invented /Users/someone, so they do not depend on who
    // runs the check. The labels are printed as they stand, and each condition is already turned
    // so that true means passed.
    return {
        {"辅助小 App → 外面那个",
         outermostApp("/Applications/Wispr Flow.app/Contents/Frameworks/Wispr Flow Helper.app/"
                      "Contents/MacOS/Helper") == QStringLiteral("/Applications/Wispr Flow.app")},
        {"App 本身 → 它自己", outermostApp("/Applications/Willow Voice.app") ==
                                  QStringLiteral("/Applications/Willow Voice.app")},
        {"不在 .app 里的后台程序 → 没有", !outermostApp("/usr/libexec/someagent")},
        {"/Applications 里的 App 能退出", isUserAppPath("/Applications/Willow Voice.app", home)},
        {"~/Applications 里的 App 能退出",
         isUserAppPath("/Users/someone/Applications/Typeless.app", someone)},
        {"~/Library 下的（更新服务这类）不行",
         !isUserAppPath("/Users/someone/Library/Application Support/Grammarly/Grammarly Desktop "
                        "Update Service.app",
                        someone)},
        {"点开头的文件夹里的（工具自带的代理）不行",
         !isUserAppPath("/Users/someone/.codex/computer-use/ChatGPT Computer Use.app", someone)},
        {"自己不给“退出”", !quittableApp(self, self, running, noPath, home)},
        {"从下载的 dmg 打开的（隔离路径）能退出",
         isUserAppPath("/private/var/folders/x/AppTranslocation/y/d/X.app", home)},
        {"/System 下的不行", !isUserAppPath("/System/Applications/Utilities/Terminal.app", home)},
        {"/Library 下的（输入法、外设助手）不行",
         !isUserAppPath("/Library/Input Methods/SomeIME.app", home)},
        {"不是 .app 的不行", !isUserAppPath("/Applications/SomeTool", home)},
        {"fn 按着、我们没收到 → 被吞了", isMissedPress(held)},
        {"fn 按着、我们收到了 → 没事", !isMissedPress(seen)},
        {"fn 没按 → 没事", !isMissedPress(notHeld)},
        {"按下拦", FnKey::FnUpRule{}.apply(true, true)},
        {"松开拦", fnUp(true, true)},
        {"没看到按下时松开不拦", !FnKey::FnUpRule{}.apply(false, true)},
        {"按下放过去了松开也放", !fnUp(false, true)},
        {"按下不是我们的、松开也不拦", !fnUp(false, false)},
        {"系统进程（Finder）不给“退出”", finderRefused},
        {"装在 /Applications、有窗口的 App 给“退出”", regularOffered},
        {"已知也用 fn 的：Wispr Flow、Typeless（新旧 ID）、Willow Voice", knownTakersListed},
    };
}

int runFnPriorityCheck(platform::Workspace& workspace, platform::InputEvents& events)
{
    using diagnostics::printLine;
    int failures = 0;
    for (const TapScenario& scenario : fnPriorityScenarios()) {
        const auto blocker = scenarioBlocker(scenario);
        // Compares optionals, so expecting no blocker passes only when none was found, and a
        // blocker must match by process number.
        const bool ok = blocker == scenario.expectedBlocker;
        failures += ok ? 0 : 1;
        printLine(QStringList{okText(ok), scenario.name, "→",
                              blocker ? QString::number(*blocker) : QStringLiteral("nil")}
                      .join(u' '));
    }
    for (const PriorityCheck& check : fnPriorityChecks(workspace)) {
        failures += check.holds ? 0 : 1;
        printLine(QString::fromUtf8(okText(check.holds)) + u' ' + check.name);
    }

    printLine({});
    printLine(QStringLiteral("现在在 HID 层拦 flagsChanged 的（排前面的先拿到 fn）："));
    const auto running = workspace.runningApplications();
    const qint64 self = QCoreApplication::applicationPid();
    for (const TapInfo& info : events.tapList()) {
        // Keeps the taps that could see fn system-wide: at the HID level, interested in
        // flagsChanged and not bound to one process. Listen-only and disabled taps stay in and are
        // marked in the line.
        if (info.location != TapInfo::Location::hid ||
            !(info.eventsOfInterest & platform::kFlagsChangedMask) || info.processBeingTapped != 0)
            continue;
        // Points into the running list, which therefore has to outlive the loop. It stays null for
        // a process that is not a listed application, such as a background tool.
        const platform::RunningApplication* application = nullptr;
        for (const auto& candidate : running) {
            if (candidate.pid == info.tappingProcess)
                application = &candidate;
        }
        // Falls back to the process number when there is no application or its name is empty, so
        // the line can still be traced to a process.
        const QString name = application && !application->localizedName.isEmpty()
                                 ? application->localizedName
                                 : pidText(info.tappingProcess);
        const QString bundle =
            application && !application->bundleId.isEmpty() ? application->bundleId : "-";
        // Our own process is recognised by number alone; another copy needs an entry in the
        // running list, since its bundle identifier is part of the test.
        const bool own =
            info.tappingProcess == self ||
            (application && isOwnCopy({application->bundleId, processPath(info.tappingProcess)}));
        // Uses the real path lookup, unlike the self check above, so a helper process can be
        // traced to the application that contains it.
        const auto quittable =
            quittableApp(info.tappingProcess, self, running, processPath, QDir::homePath());
        printLine(QStringList{" ", name, bundle, pidText(info.tappingProcess),
                              info.option == TapInfo::Option::listenOnly ? "只听" : "拦",
                              info.enabled ? "开着" : "关着", own ? "(Quillon)" : "",
                              "→ 退出：" + (quittable ? quittable->localizedName : "不给")}
                      .join(u' '));
    }
    printLine({});
    printLine(failures == 0 ? QStringLiteral("all ok")
                            : QString::number(failures) + QStringLiteral(" failed"));
    // Failures are reduced to 0 or 1, so a large count cannot wrap round to a successful exit
    // status.
    return failures == 0 ? 0 : 1;
}

} // namespace quillon::input
