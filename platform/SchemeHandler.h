#pragma once
// Making this program the desktop's handler of its own address scheme ("quillon://"), so a
// browser can hand the sign-in callback back. The desktop entry declaring the scheme is installed
// with the program; this only tells the desktop to prefer it.

#include <QString>

namespace quillon::platform {

enum class SchemeRegistration {
    alreadyDefault,
    registered,
    noDesktopEntry, // no installed entry of that name
    failed,         // the desktop's tool is missing or refused
};

// Registers the installed desktop entry `desktopFile` ("quillon.desktop") as the default handler
// of `scheme`. Nothing happens on the simulated desktop.
SchemeRegistration registerSchemeHandler(const QString& scheme, const QString& desktopFile);

} // namespace quillon::platform
