#pragma once
// The desktop's appearance from GSettings: animations switched off in the interface settings
// ("org.gnome.desktop.interface enable-animations") mean reduced motion. Read once, from the
// making on, off the caller's thread and with a deadline: gsettings may be held up by a settings
// service that does not answer. Until it has answered, and on a desktop without GSettings, the
// interface animates.

#include "platform/Appearance.h"

#include <atomic>
#include <memory>

namespace quillon::platform {

class GSettingsAppearance : public Appearance
{
public:
    GSettingsAppearance();
    bool reduceMotion() const override;

private:
    // Set by the reading, which may outlive this instance.
    const std::shared_ptr<std::atomic<bool>> m_reduced = std::make_shared<std::atomic<bool>>(false);
};

} // namespace quillon::platform
