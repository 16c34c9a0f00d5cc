#include "diagnostics/FocusCommands.h"

#include "accessibility/FocusProbe.h"
#include "core/CaseLines.h"
#include "core/Files.h"
#include "diagnostics/CommandLine.h"
#include "paste/Clipboard.h"
#include "platform/InputEvents.h"
#include "platform/Workspace.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QThread>

#include <algorithm>
#include <cstdio>

namespace quillon::diagnostics {

namespace {

constexpr double kDefaultFocusCheckDelay = 3.0;
constexpr double kDefaultWatchSeconds = 20.0;
constexpr int kWatchIntervalMs = 500;
constexpr int kWatchSliceMs = 10;
const QString kFocusCheckFile = QStringLiteral("/tmp/quillon-focus.txt");

bool isTerminal(const QString& bundleId)
{
    return Clipboard::terminalApps().contains(bundleId);
}

std::optional<QString> bundleIdOf(const platform::RunningApplication& app)
{
    return app.bundleId.isEmpty() ? std::nullopt : std::optional(app.bundleId);
}

// Linux tells that some client holds the keyboard to itself, not which one.
QString secureInputOwner()
{
    return platform::inputEvents().secureInputEnabled() ? QStringLiteral("other")
                                                        : QStringLiteral("none");
}

} // namespace

int runFocusCheck()
{
    const double delay = numericArgument(1).value_or(kDefaultFocusCheckDelay);
    if (delay > 0)
        QThread::msleep(qulonglong(delay * 1000));
    QStringList lines = AX::focusSummary();
    if (const auto front = platform::workspace().frontApplication()) {
        const AX::FocusProbe probe = AX::probeFocus(front->pid, bundleIdOf(*front), isTerminal);
        lines << "focus: " + inputFocusStateName(probe.state) + " (" + probe.reason +
                     (probe.role ? " " + *probe.role : QString()) + ")";
    }
    // A failed write is not reported: the check only informs.
    writeAtomically(kFocusCheckFile, lines.join('\n').toUtf8(), 0600);
    return 0;
}

int runSecureInputWatch()
{
    const double duration = numericArgument(1).value_or(kDefaultWatchSeconds);
    const QDeadlineTimer deadline(qint64(std::max(0.0, duration) * 1000));
    while (!deadline.hasExpired()) {
        if (const auto front = platform::workspace().frontApplication()) {
            const AX::FocusProbe probe = AX::probeFocus(front->pid, bundleIdOf(*front), isTerminal);
            printLine(QString::asprintf("%.1f", double(deadline.remainingTime()) / 1000) + ' ' +
                      (front->bundleId.isEmpty() ? "-" : front->bundleId) +
                      " secure_input: " + secureInputOwner() +
                      " focus: " + inputFocusStateName(probe.state) + ' ' + probe.reason);
            std::fflush(stdout);
        }
        // Events delivered meanwhile (focus events among them) are handled while waiting.
        const QDeadlineTimer interval(kWatchIntervalMs);
        while (!interval.hasExpired()) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, int(interval.remainingTime()));
            QThread::msleep(kWatchSliceMs);
        }
    }
    return 0;
}

} // namespace quillon::diagnostics
