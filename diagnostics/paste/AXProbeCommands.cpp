#include "diagnostics/paste/AXProbeCommands.h"

#include "accessibility/ChatGPTMode.h"
#include "accessibility/Dumps.h"
#include "accessibility/ElementFacts.h"
#include "accessibility/FocusProbe.h"
#include "accessibility/WebAXSession.h"
#include "accessibility/Windows.h"
#include "core/Clock.h"
#include "core/StandardOutput.h"
#include "diagnostics/paste/ProbeSupport.h"
#include "platform/Displays.h"
#include "platform/InputEvents.h"

#include <QHash>

#include <cstdio>

namespace quillon::diagnostics {

namespace {

constexpr double kDefaultScanStep = 20;
constexpr double kSmallestScanStep = 4;
constexpr double kPointingRadius = 60;
constexpr qsizetype kSelectedPrintLength = 200;
constexpr int kWebAXRounds = 2;
constexpr double kSettleLimit = 5.0;
constexpr double kRestoreLimit = 2.0;
constexpr double kAfterRestoreSeconds = 1.0;
constexpr double kChatGPTTurnOnSeconds = 3.0;
constexpr double kChatGPTRepeatSeconds = 1.0;

QString orNil(const std::optional<QString>& text)
{
    return text.value_or(QStringLiteral("nil"));
}

std::optional<QString> quotedPrefix(const std::optional<QString>& text)
{
    if (!text)
        return std::nullopt;
    return '"' + text->left(kSelectedPrintLength) + '"';
}

std::vector<QPointF> pointsOf(const Arguments& arguments)
{
    std::vector<double> numbers;
    for (qsizetype index = 1; index + 1 < arguments.size(); ++index) {
        if (const std::optional<double> number = arguments.numericArgument(index))
            numbers.push_back(*number);
    }
    std::vector<QPointF> points;
    for (std::size_t index = 0; index + 1 < numbers.size(); index += 2)
        points.emplace_back(numbers[index], numbers[index + 1]);
    return points;
}

double nowSeconds()
{
    return currentClock().uptime();
}

AX::WebAXSummary summaryOf(qint64 pid, const QString& bundleId)
{
    return AX::webAXSummary(pid, bundleId.isEmpty() ? std::nullopt : std::optional(bundleId),
                            isTerminalApp);
}

void runWebAXRound(int round, const platform::RunningApplication& app)
{
    const QString label = "  [" + QString::number(round) + "]";
    const double start = nowSeconds();
    WebAXSession& session = WebAXSession::shared();
    session.prepare(app.pid, true);
    QString lastPrinted;
    std::optional<double> foundAfter;
    session.waitUntilSettled(app.pid, kSettleLimit, [&]() -> std::optional<bool> {
        const AX::WebAXSummary summary = summaryOf(app.pid, app.bundleId);
        const double elapsed = nowSeconds() - start;
        if (summary.line != lastPrinted) {
            printLine(QString::asprintf("  [%d] %.1fs", round, elapsed) + ' ' + summary.line);
            lastPrinted = summary.line;
        }
        if (summary.ok && !foundAfter)
            foundAfter = elapsed;
        return false;
    });
    printLine(label + " input " +
              (foundAfter ? QString::asprintf("found after %.1fs", *foundAfter)
                          : QStringLiteral("NOT found")));
    if (round == 1 && qEnvironmentVariableIsSet("QUILLON_INPUTS"))
        printLine(AX::dumpWindows(app.pid));
    if (isChatGPTApp(app.bundleId))
        printLine(label + " ChatGPT mode: " +
                  AX::readChatGPTMode(app.pid, AX::kChatGPTQuickBudget, AX::kChatGPTQuickSeconds)
                      .description());
    session.restoreAll(kRestoreLimit);
    pauseSeconds(kAfterRestoreSeconds);
    printLine(label + " after restore: " + summaryOf(app.pid, app.bundleId).line);
}

} // namespace

int runAxScan(const Arguments& arguments)
{
    const QString owner = arguments.value(2);
    double step = arguments.numericArgument(2).value_or(kDefaultScanStep);
    if (step <= kSmallestScanStep)
        step = kSmallestScanStep;
    printLine(trustLine());
    std::optional<Windows::Info> window;
    for (const Windows::Info& each : Windows::list()) {
        if (each.app == owner && each.layer == 0) {
            window = each;
            break;
        }
    }
    if (!window) {
        printLine("没找到窗口： " + owner);
        return 1;
    }
    const std::optional<QString> switchedOn =
        AX::turnOnWebAccessibility(window->pid, true).switchedOn;
    pauseSeconds(settleSeconds(switchedOn));
    printLine("window: " + rectangleText(window->bounds));
    for (const QString& line : AX::describeAncestors(window->bounds, step))
        printLine(line);
    if (switchedOn)
        switchBackOff(window->pid, *switchedOn);
    return 0;
}

int runAxProbe(const Arguments& arguments)
{
    std::vector<QPointF> points = pointsOf(arguments);
    // A one-shot command hears no pointer events: the pointer is asked where it is now.
    if (points.empty()) {
        const std::optional<QPointF> pointer = platform::displays().pointerLocation();
        points.push_back(pointer ? *pointer : platform::inputEvents().pointerLocation());
    }
    printLine(trustLine());
    QHash<qint64, QString> switchedOn;
    for (const QPointF point : points) {
        if (const std::optional<Windows::Info> window = Windows::infoAt(point)) {
            if (const std::optional<QString> turned =
                    AX::turnOnWebAccessibility(window->pid, true).switchedOn) {
                switchedOn.insert(window->pid, *turned);
                pauseSeconds(settleSeconds(turned));
            }
            printLine("at " + pointText(point) + " app: " + window->app.value_or("?"));
        }
        printLine("  element: " + orNil(AX::elementLabel(point, 0)));
        printLine("  pointing: " + orNil(AX::elementLabel(point, kPointingRadius)));
        printLine("  selected: " + orNil(quotedPrefix(AX::selectedText(point))));
    }
    for (auto entry = switchedOn.cbegin(); entry != switchedOn.cend(); ++entry)
        switchBackOff(entry.key(), entry.value());
    return 0;
}

int runWebAXCheck(const Arguments& arguments)
{
    const QString bundleId = arguments.value(2);
    printLine(trustLine());
    for (const platform::RunningApplication& app : platform::workspace().runningApplications()) {
        if (app.bundleId != bundleId)
            continue;
        printLine("pid " + QString::number(app.pid) + ' ' + app.localizedName +
                  " chromium: " + (AX::isChromiumOrElectronPID(app.pid) ? "true" : "false"));
        printLine("before: " + summaryOf(app.pid, app.bundleId).line);
        for (int round = 1; round <= kWebAXRounds; ++round)
            runWebAXRound(round, app);
    }
    return 0;
}

int runChatGPTMode(const Arguments& arguments)
{
    int passes = 1;
    if (const std::optional<QString> count = arguments.option(QStringLiteral("--repeat"))) {
        bool ok = false;
        const int asked = count->toInt(&ok, 10);
        if (ok && asked >= 2)
            passes = asked;
    }
    const bool dump = arguments.list().contains(QStringLiteral("--dump"));
    for (const platform::RunningApplication& app : platform::workspace().runningApplications()) {
        if (app.policy != platform::RunningApplication::Policy::Regular ||
            !isChatGPTApp(app.bundleId))
            continue;
        const AX::WebAccessibilityFlags flags = AX::webAccessibilityFlags(app.pid);
        printLine(app.bundleId + " pid " + QString::number(app.pid) + " manual: " +
                  flagText(flags.webAccessibility) + " EUI: " + flagText(flags.fallback));
        const std::optional<QString> switchedOn =
            AX::turnOnWebAccessibility(app.pid, true).switchedOn;
        if (switchedOn) {
            printLine("turned on " + *switchedOn + " — waiting 3 s");
            pauseSeconds(kChatGPTTurnOnSeconds);
        }
        if (dump)
            printLine(AX::describeFocusedElement(app.pid));
        for (int pass = 1; pass <= passes; ++pass) {
            if (pass > 1)
                pauseSeconds(kChatGPTRepeatSeconds);
            const QString label = "[" + QString::number(pass) + "]";
            printLine(
                label + " app:  " +
                AX::readChatGPTMode(app.pid, AX::kChatGPTQuickBudget, AX::kChatGPTQuickSeconds)
                    .description());
            printLine(label + " full: " +
                      AX::readChatGPTMode(app.pid, AX::kChatGPTFullBudget, AX::kChatGPTFullSeconds)
                          .description());
            std::fflush(stdout);
        }
        if (switchedOn)
            switchBackOff(app.pid, *switchedOn);
    }
    return 0;
}

} // namespace quillon::diagnostics
