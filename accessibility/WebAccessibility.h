#pragma once
// Web content in browser-like applications: whether an application is built on Chromium or
// Electron, and its two application-level switches that make web content accessible.

#include "accessibility/AX.h"

namespace quillon::AX {

// The bundle layout of the other platform ("Contents/Resources/app.asar", or a framework with
// "Resources/chrome_100_percent.pak"), or on Linux the same files beside the executable.
bool isChromiumOrElectron(const std::optional<QString>& bundlePath);
bool isChromiumOrElectronPID(qint64 pid);

const QString& webAccessibilitySwitch();
const QString& fallbackSwitch();

struct WebAccessibilityTurnOn
{
    // The name of the switch this call turned on; none when it turned nothing on.
    std::optional<QString> switchedOn;
    // The application could not be reached at all (it has gone, or left the accessibility bus
    // for a moment): a later turn-on may find it back.
    bool applicationGone = false;
};
WebAccessibilityTurnOn turnOnWebAccessibility(qint64 pid, bool allowFallback);

// Whether a web area is exposed in the application's windows (300 elements, 0.3 s).
bool hasWebArea(const AXElement& application);

struct WebAccessibilityFlags
{
    std::optional<bool> webAccessibility;
    std::optional<bool> fallback;
};
WebAccessibilityFlags webAccessibilityFlags(qint64 pid);

} // namespace quillon::AX
