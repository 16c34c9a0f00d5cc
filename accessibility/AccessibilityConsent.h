#pragma once
// The user's consent to switch the desktop's accessibility on (given in the onboarding). Once
// given, the session switch is the user's: ending the reading of a web application's page never
// turns it off again.

#include <QString>

namespace quillon::AX {

inline const QString kAccessibilityConsentKey = QStringLiteral("accessibilityConsent");

// Whether the consent was given.
bool accessibilityConsented();

} // namespace quillon::AX
