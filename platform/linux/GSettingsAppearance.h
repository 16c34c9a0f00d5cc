#pragma once
// The desktop's appearance from GSettings: animations switched off in the interface settings
// ("org.gnome.desktop.interface enable-animations") mean reduced motion. Read once, with a
// deadline; a desktop without GSettings animates.

#include "platform/Appearance.h"

namespace quillon::platform {

class GSettingsAppearance : public Appearance
{
public:
    bool reduceMotion() const override;
};

} // namespace quillon::platform
