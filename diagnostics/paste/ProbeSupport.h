#pragma once
// What the accessibility probes share: the trust line they start with, the paste tables' terminal
// test, the application id as an optional, the pauses that let switched-on web content appear,
// and the printed forms of points, rectangles and switch states.

#include "accessibility/WebAccessibility.h"
#include "platform/Workspace.h"

#include <QRectF>

namespace quillon::diagnostics {

// "trusted: true" or "trusted: false".
QString trustLine();
bool isTerminalApp(const QString& bundleId);
std::optional<QString> bundleIdOf(const platform::RunningApplication& app);
// The chat assistant's desktop application: "com.openai." ids that are not browsers.
bool isChatGPTApp(const QString& bundleId);

// Sleeps the thread; under virtual time (tests) moves the clock instead.
void pauseSeconds(double seconds);
// After switching web accessibility on: 3.0 s for the fallback switch, else 1.5 s.
double settleSeconds(const std::optional<QString>& switchedOn);
// Sets the switch back to false on the application, with the 0.3 s time-out.
void switchBackOff(qint64 pid, const QString& name);

// A number that always shows a fractional part: "512.0", "10.5".
QString decimal(double value);
// "(x, y)" and "(x, y, width, height)".
QString pointText(QPointF point);
QString rectangleText(const QRectF& rectangle);
// "true", "false" or "-".
QString flagText(const std::optional<bool>& flag);

} // namespace quillon::diagnostics
