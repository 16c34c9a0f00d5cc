#pragma once
// The question that switches the desktop's accessibility on, asked by the onboarding's
// accessibility page and by the menu's "Enable Accessibility…": on yes the consent is recorded,
// the switch is turned on off the main thread, and the applications that must restart to be
// read come back on the main executor; on no nothing changes.

#include <QString>
#include <QStringList>

#include <functional>

namespace quillon::onboarding {

// Asks the user a yes-or-no question; true for yes.
using Confirm = std::function<bool(const QString& title, const QString& text)>;
// Told on the main executor once the switch was turned on, with the applications that need a
// restart (none when every running one reads).
using SwitchedOn = std::function<void(const QStringList& needRestart)>;

enum class Consent { declined, given };

Consent askAccessibilityConsent(const Confirm& confirm, SwitchedOn switchedOn);

} // namespace quillon::onboarding
