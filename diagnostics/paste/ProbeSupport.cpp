/*
 * Gathers small stateless helpers: application ids are classified against the clipboard tables,
 * waits go through one pause function, and numbers become text in one fixed form. The settle time
 * and the switch-off belong to the same sequence: a caller picks the wait from the switch that was
 * turned on, pauses for it, and later turns that switch off by name.
 */
#include "diagnostics/paste/ProbeSupport.h"

#include "core/VirtualTime.h"
#include "paste/Clipboard.h"

#include <QThread>

#include <cmath>

namespace quillon::diagnostics {

namespace {

constexpr double kSwitchSettleSeconds = 1.5;
constexpr double kFallbackSettleSeconds = 3.0;
constexpr double kSwitchBackTimeout = 0.3;

} // namespace

QString trustLine()
{
    return QStringLiteral("trusted: ") + (AX::isProcessTrusted() ? "true" : "false");
}

bool isTerminalApp(const QString& bundleId)
{
    return Clipboard::terminalApps().contains(bundleId);
}

std::optional<QString> bundleIdOf(const platform::RunningApplication& app)
{
    return app.bundleId.isEmpty() ? std::nullopt : std::optional(app.bundleId);
}

bool isChatGPTApp(const QString& bundleId)
{
    // The prefix is compared on a lowercased copy, while the browser table is asked with the id
    // exactly as given.
    return bundleId.toLower().startsWith(u"com.openai.") &&
           !Clipboard::browsers().contains(bundleId);
}

void pauseSeconds(double seconds)
{
    // A delay typed as "inf" or "nan" would never end (or cast to garbage): no pause then.
    if (!std::isfinite(seconds) || seconds <= 0)
        return;
    // Milliseconds are truncated in the real sleep: 0.3 becomes 300, and 0.0004 becomes 0.
    if (VirtualTime* time = VirtualTime::installed())
        time->advance(seconds);
    else
        QThread::msleep(qulonglong(seconds * 1000));
}

double settleSeconds(const std::optional<QString>& switchedOn)
{
    return switchedOn == AX::fallbackSwitch() ? kFallbackSettleSeconds : kSwitchSettleSeconds;
}

void switchBackOff(qint64 pid, const QString& name)
{
    AX::AXElement application = AX::api().application(pid);
    // The time-out must be set before the attribute is written, since it bounds that very call to
    // an application that may not answer.
    application.setMessagingTimeout(kSwitchBackTimeout);
    AX::api().setAttribute(application, name, false);
}

QString decimal(double value)
{
    // Fifteen significant digits hide binary noise, so 0.1 + 0.2 prints as 0.3. 512 gains ".0",
    // while 1e+20, "nan" and "inf" contain one of the tested letters and stay as they are.
    QString text = QString::number(value, 'g', 15);
    if (!text.contains(u'.') && !text.contains(u'e') && !text.contains(u'n') &&
        !text.contains(u'i'))
        text += QStringLiteral(".0");
    return text;
}

QString pointText(QPointF point)
{
    return "(" + decimal(point.x()) + ", " + decimal(point.y()) + ")";
}

QString rectangleText(const QRectF& rectangle)
{
    return "(" + decimal(rectangle.x()) + ", " + decimal(rectangle.y()) + ", " +
           decimal(rectangle.width()) + ", " + decimal(rectangle.height()) + ")";
}

QString flagText(const std::optional<bool>& flag)
{
    return !flag ? QStringLiteral("-") : *flag ? QStringLiteral("true") : QStringLiteral("false");
}

} // namespace quillon::diagnostics
