#include "onboarding/AccessibilityConsentQuestion.h"

#include "accessibility/AccessibilityConsent.h"
#include "core/Executor.h"
#include "onboarding/DesktopPermissions.h"
#include "platform/Defaults.h"
#include "services/L.h"

namespace quillon::onboarding {

Consent askAccessibilityConsent(const Confirm& confirm, SwitchedOn switchedOn)
{
    if (!confirm || !confirm(L("onb.ax.consentTitle"), L("onb.ax.consentBody")))
        return Consent::declined;
    platform::settings()->setBool(AX::kAccessibilityConsentKey, true);
    // The switch, the desktop settings tool and the registry each answer within seconds, which
    // is too long for the main thread.
    pool().post([switchedOn = std::move(switchedOn)] {
        switchOnAccessibility();
        QStringList needRestart = applicationsNeedingRestart();
        mainExecutor().post([switchedOn, needRestart = std::move(needRestart)] {
            if (switchedOn)
                switchedOn(needRestart);
        });
    });
    return Consent::given;
}

} // namespace quillon::onboarding
