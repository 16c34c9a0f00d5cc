/*
 * Takes one list of applications through five passes whose order matters: record switches and
 * focus, prepare web accessibility everywhere, wait for each application, print its table row,
 * then restore and compare. The first readings are kept by pid and serve twice, as the "before"
 * cells of the table and as the reference for the final comparison. Readings stay optional all the
 * way to the printed text, so an unknown switch is told apart from one that is off.
 */
#include "diagnostics/paste/InputSurvey.h"

#include "accessibility/WebAXSession.h"
#include "accessibility/WebAccessibility.h"
#include "core/StandardOutput.h"
#include "diagnostics/paste/ProbeSupport.h"
#include "diagnostics/support/CaseReport.h"
#include "paste/FocusDecision.h"
#include "platform/Identity.h"
#include "platform/Process.h"

#include <QHash>

#include <algorithm>

namespace quillon::diagnostics {

namespace {

constexpr int kSurveyElements = 5000;
constexpr double kSurveySeconds = 3.0;
constexpr double kSettleLimit = 5.0;
constexpr double kRestoreLimit = 2.0;
constexpr double kAfterRestoreSeconds = 1.0;

const QString kHeader =
    QStringLiteral("| App | bundle ID | 内核 | 分类 | 开关原样 (manual/EUI) | 打开后读回 | "
                   "打开前焦点 | 打开后焦点 | "
                   "文本框 (认得出/全部) | 光标在输入框里时 | 看不出来时闭眼粘贴 |");
// Eleven columns, matching kHeader and the cells list in runInputSurvey; a column added to one has
// to be added to all three.
const QString kSeparator = QStringLiteral("|---|---|---|---|---|---|---|---|---|---|---|");

QString cellOf(const std::optional<bool>& flag)
{
    return !flag ? QStringLiteral("-") : *flag ? QStringLiteral("1") : QStringLiteral("0");
}

QString orDash(const QString& text)
{
    return text.isEmpty() ? QStringLiteral("-") : text;
}

// This program and its test build share the identifier's first part.
QString ownPrefix()
{
    // The dot is put back so that the first part matches as a whole: "abc." does not match
    // "abcd.x".
    return platform::applicationIdentifier().section(u'.', 0, 0) + u'.';
}

std::vector<platform::RunningApplication> surveyedApplications(const QStringList& named)
{
    const qint64 ownPid = platform::process::currentPid();
    std::vector<platform::RunningApplication> apps;
    for (const platform::RunningApplication& app : platform::workspace().runningApplications()) {
        // An empty list of names lets every remaining regular application through; otherwise the
        // bundle identifier has to equal one of the names.
        if (app.policy != platform::RunningApplication::Policy::Regular || app.pid == ownPid ||
            app.bundleId.startsWith(ownPrefix()) ||
            (!named.isEmpty() && !named.contains(app.bundleId)))
            continue;
        apps.push_back(app);
    }
    std::stable_sort(apps.begin(), apps.end(), [](const auto& a, const auto& b) {
        return a.localizedName < b.localizedName;
    });
    return apps;
}

// Ordered from best to worst, because switchesBack picks the larger of two values; reordering the
// enumerators would change the exit status.
enum class SwitchBack { asBefore, cannotGoBack, notBack };

// One switch against its state before: as before, on where the desktop cannot turn it off
// again, or not back.
SwitchBack switchBack(qint64 pid, const QString& name, const std::optional<bool>& before,
                      const std::optional<bool>& now)
{
    // Two unknown readings count as equal, but unknown against 0 or 1 does not. From 0 to 1 gives
    // cannotGoBack where the switch cannot be turned off, while from 1 to 0 gives notBack.
    if (before == now)
        return SwitchBack::asBefore;
    if (now == true && !AX::api().canSwitchOff(AX::api().application(pid), name))
        return SwitchBack::cannotGoBack;
    return SwitchBack::notBack;
}

SwitchBack switchesBack(qint64 pid, const AX::WebAccessibilityFlags& before,
                        const AX::WebAccessibilityFlags& now)
{
    const SwitchBack primary =
        switchBack(pid, AX::webAccessibilitySwitch(), before.webAccessibility, now.webAccessibility);
    const SwitchBack fallback = switchBack(pid, AX::fallbackSwitch(), before.fallback, now.fallback);
    // The worse switch speaks for the application: cannotGoBack and notBack together give notBack.
    return std::max(primary, fallback);
}

} // namespace

QString focusProbeText(const AX::FocusProbe& probe)
{
    return focusProbeText(probe.state, probe.reason, probe.role);
}

QString switchPairText(const AX::WebAccessibilityFlags& flags)
{
    return cellOf(flags.webAccessibility) + "/" + cellOf(flags.fallback);
}

int runInputSurvey(const Arguments& arguments)
{
    printLine(trustLine());
    const std::vector<platform::RunningApplication> apps =
        surveyedApplications(arguments.list().mid(2));
    // Both records have to be complete before the first prepare below, which alters the switches
    // they describe.
    QHash<qint64, AX::WebAccessibilityFlags> flagsBefore;
    QHash<qint64, AX::FocusProbe> focusBefore;
    for (const platform::RunningApplication& app : apps) {
        flagsBefore.insert(app.pid, AX::webAccessibilityFlags(app.pid));
        focusBefore.insert(app.pid, AX::probeFocusInApp(app.pid, bundleIdOf(app), isTerminalApp));
    }
    WebAXSession& session = WebAXSession::shared();
    for (const platform::RunningApplication& app : apps)
        session.prepare(app.pid, true);
    // A loop of its own, so that every application is prepared before the first wait and the time
    // spent on one also passes for those after it.
    for (const platform::RunningApplication& app : apps)
        session.waitUntilSettled(app.pid, kSettleLimit, [] { return std::optional(false); });

    printLine(kHeader);
    printLine(kSeparator);
    QStringList blind;
    for (const platform::RunningApplication& app : apps) {
        const std::optional<FocusDecision::Kind> kind = FocusDecision::applicationKind(app);
        const std::optional<QString> declared = kind ? kind->category : std::nullopt;
        const AX::InputSurvey survey = AX::surveyInputs(app.pid, bundleIdOf(app), kSurveyElements,
                                                        kSurveySeconds, isTerminalApp);
        const std::optional<QString> refusal =
            FocusDecision::appCategory(bundleIdOf(app), declared);
        QString cursor;
        // A recognised input is named in the cell. Readable content without an input means there
        // is none at the moment. When neither can be read, the application also joins the blind
        // list, with the refusal or the blind paste that would follow.
        if (survey.inputs > 0) {
            cursor = "input" + (survey.firstInput ? "：" + *survey.firstInput : QString());
        } else if (AX::appShowsContent(app.pid)) {
            cursor = QStringLiteral("此刻窗口里没有输入框（界面读得到）");
        } else {
            cursor = QStringLiteral("unknown（界面读不到）");
            const QString name =
                !app.localizedName.isEmpty() ? app.localizedName : orDash(app.bundleId);
            blind << name + "（" + (refusal ? "不闭眼贴：" + *refusal : QStringLiteral("闭眼贴")) +
                         "）";
        }
        // The first switch pair and the first focus come from the records; the second of each is
        // read here, while the switches are still on.
        const QStringList cells = {
            orDash(app.localizedName),
            orDash(app.bundleId),
            kind ? orDash(kind->kind) : QStringLiteral("-"),
            FocusDecision::categoryName(declared).value_or(QStringLiteral("-")),
            switchPairText(flagsBefore.value(app.pid)),
            switchPairText(AX::webAccessibilityFlags(app.pid)),
            focusProbeText(focusBefore.value(app.pid)),
            focusProbeText(AX::probeFocusInApp(app.pid, bundleIdOf(app), isTerminalApp)),
            QString::number(survey.inputs) + "/" + QString::number(survey.textFields) + "（看了 " +
                QString::number(survey.visited) + " 个元素）",
            cursor,
            refusal ? "✗ " + *refusal : QStringLiteral("✓"),
        };
        printLine("| " + cells.join(" | ") + " |");
    }
    printLine("\n光标在输入框里也会落到“看不出来”的：" +
              (blind.isEmpty() ? QStringLiteral("无") : blind.join("、")));

    // Restoring and pausing come before the flags are read again, so that the comparison does not
    // catch a switch on its way back.
    session.restoreAll(kRestoreLimit);
    pauseSeconds(kAfterRestoreSeconds);
    QStringList changed;
    QStringList staysOn;
    for (const platform::RunningApplication& app : apps) {
        const AX::WebAccessibilityFlags now = AX::webAccessibilityFlags(app.pid);
        const SwitchBack back = switchesBack(app.pid, flagsBefore.value(app.pid), now);
        if (back == SwitchBack::asBefore)
            continue;
        const QString line = orDash(app.localizedName) + "：原来 " +
                             switchPairText(flagsBefore.value(app.pid)) + "，现在 " +
                             switchPairText(now);
        (back == SwitchBack::notBack ? changed : staysOn) << line;
    }
    // Said, not counted: nothing went wrong where the desktop cannot turn a switch off.
    if (!staysOn.isEmpty())
        printLine("桌面关不回去的开关（不算没回到原样）：\n" + staysOn.join('\n'));
    // Entries in staysOn leave the status at 0: a switch pair going from 0/0 to 1/0 is printed
    // above, but fails the run just when it could have been turned off.
    if (changed.isEmpty()) {
        printLine(QStringLiteral("开关全部回到原样"));
        return 0;
    }
    printLine("开关没回到原样：\n" + changed.join('\n'));
    return 1;
}

} // namespace quillon::diagnostics
