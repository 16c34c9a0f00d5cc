#pragma once
// The desktop's appearance on Linux. Reduced motion from GSettings: animations switched off in
// the interface settings ("org.gnome.desktop.interface enable-animations") mean reduced motion,
// read once, from the making on, off the caller's thread; until it has answered, and on a
// desktop without GSettings, the interface animates. The preferred colour scheme from the XDG
// desktop portal, else GNOME's setting (platform/linux/PortalColourScheme.h).

#include "platform/Appearance.h"
#include "platform/linux/PortalColourScheme.h"

#include <atomic>
#include <memory>

namespace quillon::platform {

class GSettingsAppearance : public Appearance
{
public:
    GSettingsAppearance();
    bool reduceMotion() const override;
    std::optional<ColourScheme> preferredColourScheme() const override;
    int addObserver(Observer observer) override;
    void removeObserver(int token) override;

private:
    // Set by the reading, which may outlive this instance.
    const std::shared_ptr<std::atomic<bool>> m_reduced = std::make_shared<std::atomic<bool>>(false);
    PortalColourScheme m_colourScheme;
};

} // namespace quillon::platform
