#pragma once
// What the real main window reads of the application's services, put in place for a test that
// builds it: the account, the talk keys' health monitor and the microphone list (built on first
// use), the on-device model whose download the transcription page follows, and the settings
// observer the pages rebuild from.

#include "account/Account.h"
#include "core/BuiltOnUse.h"
#include "core/ScopedInstance.h"
#include "core/ScopedOverride.h"
#include "input/HealthMonitor.h"
#include "input/MicDevices.h"
#include "speech/LocalModel.h"
#include "ui/settings/Prefs.h"

namespace quillon::test {

struct MainWindowServices
{
    account::Account::Scoped account;
    ScopedBuiltOnUse<input::HealthMonitor> healthMonitor;
    ScopedBuiltOnUse<input::MicDevices> microphones;
    ScopedInstance<LocalModel> localModel;
    ui::Prefs prefs;
    ScopedOverride<ui::Prefs> usePrefs{prefs};
};

} // namespace quillon::test
