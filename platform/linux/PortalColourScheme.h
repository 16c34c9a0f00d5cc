#pragma once
// The colour scheme the desktop prefers, as Linux desktops publish it: the XDG desktop portal's
// setting "org.freedesktop.appearance" "color-scheme" (0 no preference, 1 dark, 2 light),
// followed while the program runs through the portal's SettingChanged signal; where no portal
// answers, GNOME's "org.gnome.desktop.interface color-scheme", read once. The main thread never
// waits on the bus: the connection to it is made on the pool, the portal is asked
// asynchronously with a deadline, and gsettings runs on the pool. Main thread only.

#include "platform/Appearance.h"

#include <QString>
#include <QVariant>

#include <memory>
#include <optional>

namespace quillon::platform {

// The scheme a value of the portal's setting means; none for "no preference" or anything else.
std::optional<ColourScheme> colourSchemeOfPortalValue(const QVariant& value);
// The scheme GNOME's setting means, as gsettings prints it ('prefer-dark').
std::optional<ColourScheme> colourSchemeOfGnomeValue(const QString& printed);

class PortalColourScheme
{
public:
    // Starts asking the desktop.
    PortalColourScheme();
    ~PortalColourScheme();

    std::optional<ColourScheme> preferred() const;
    int addObserver(Appearance::Observer observer);
    void removeObserver(int token);

    struct State;

private:
    // Shared with the asking under way, which holds it weakly.
    std::shared_ptr<State> m_state;
};

} // namespace quillon::platform
