#include "diagnostics/paste/FocusCommands.h"

#include "accessibility/Dumps.h"
#include "accessibility/FocusProbe.h"
#include "accessibility/WebAccessibility.h"
#include "core/Files.h"
#include "diagnostics/paste/ProbeSupport.h"
#include "diagnostics/support/CaseLines.h"
#include "diagnostics/support/MainLoopRun.h"
#include "platform/InputEvents.h"
#include "platform/Workspace.h"

#include <QDeadlineTimer>

#include <cstdio>
#include <limits>

namespace quillon::diagnostics {

namespace {

constexpr double kDefaultFocusCheckDelay = 3.0;
constexpr double kDefaultWatchSeconds = 20.0;
constexpr double kWatchIntervalSeconds = 0.5;
const QString kFocusCheckFile = QStringLiteral("/tmp/quillon-focus.txt");

// Linux tells that some client holds the keyboard to itself, not which one.
QString secureInputOwner()
{
    return platform::inputEvents().secureInputEnabled() ? QStringLiteral("other")
                                                        : QStringLiteral("none");
}

// The end of a watch of `seconds`: none that a deadline cannot hold (an infinite one among them),
// so that the watch runs until it is ended; at once for none at all or a negative one.
QDeadlineTimer watchDeadline(double seconds)
{
    // Far below the largest 64-bit count of milliseconds, which the timer adds the clock to.
    constexpr double kLongestMilliseconds = 0x1p62;
    const double milliseconds = seconds * 1000;
    if (!(milliseconds > 0))
        return QDeadlineTimer(0);
    if (milliseconds >= kLongestMilliseconds)
        return QDeadlineTimer(QDeadlineTimer::Forever);
    return QDeadlineTimer(qint64(milliseconds));
}

double remainingSeconds(const QDeadlineTimer& deadline)
{
    return deadline.isForever() ? std::numeric_limits<double>::infinity()
                                : double(deadline.remainingTime()) / 1000;
}

} // namespace

int runFocusProbe(const Arguments& arguments)
{
    const QStringList& args = arguments.list();
    const QString bundleId = args.value(2);
    const QStringList attributes = args.mid(3);
    printLine(trustLine());
    for (const platform::RunningApplication& app : platform::workspace().runningApplications()) {
        if (app.bundleId != bundleId)
            continue;
        printLine("pid " + QString::number(app.pid) + ' ' + app.localizedName);
        AX::AXElement application = AX::api().application(app.pid);
        QStringList remembered;
        for (const QString& name : attributes) {
            const bool wasOn = AX::boolAttribute(application, name) == true;
            const platform::AXError result = AX::api().setAttribute(application, name, true);
            printLine("set " + name + ' ' + QString::number(int(result)));
            if (!wasOn)
                remembered << name;
        }
        if (!attributes.isEmpty())
            pauseSeconds(settleSeconds(args.contains(AX::fallbackSwitch())
                                           ? std::optional(AX::fallbackSwitch())
                                           : std::nullopt));
        printLine(AX::dumpFocus(app.pid));
        if (qEnvironmentVariableIsSet("QUILLON_INPUTS"))
            printLine(AX::dumpWindows(app.pid));
        for (const QString& name : remembered)
            switchBackOff(app.pid, name);
    }
    return 0;
}

int runFocusCheck(const Arguments& arguments)
{
    const double delay = arguments.numericArgument(1).value_or(kDefaultFocusCheckDelay);
    pauseSeconds(delay);
    QStringList lines = AX::focusSummary();
    if (const auto front = platform::workspace().frontApplication()) {
        const AX::FocusProbe probe = AX::probeFocus(front->pid, bundleIdOf(*front), isTerminalApp);
        lines << "focus: " + inputFocusStateName(probe.state) + " (" + probe.reason +
                     (probe.role ? " " + *probe.role : QString()) + ")";
    }
    // A failed write is not reported: the check only informs.
    writeAtomically(kFocusCheckFile, lines.join('\n').toUtf8(), 0600);
    return 0;
}

int runSecureInputWatch(const Arguments& arguments)
{
    const QDeadlineTimer deadline =
        watchDeadline(arguments.numericArgument(1).value_or(kDefaultWatchSeconds));
    while (!deadline.hasExpired()) {
        if (const auto front = platform::workspace().frontApplication()) {
            const AX::FocusProbe probe =
                AX::probeFocus(front->pid, bundleIdOf(*front), isTerminalApp);
            printLine(QString::asprintf("%.1f", remainingSeconds(deadline)) + ' ' +
                      (front->bundleId.isEmpty() ? "-" : front->bundleId) +
                      " secure_input: " + secureInputOwner() +
                      " focus: " + inputFocusStateName(probe.state) + ' ' + probe.reason);
            std::fflush(stdout);
        }
        // Events delivered meanwhile (focus events among them) are handled while waiting.
        runMainLoop(kWatchIntervalSeconds);
    }
    return 0;
}

} // namespace quillon::diagnostics
