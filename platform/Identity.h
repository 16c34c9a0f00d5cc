#pragma once
// The application's reverse-DNS identifier. On Linux it is fixed (the desktop-file id), so the
// program always has one: names derived from it (the vocabulary file, its Keychain service)
// never fall back to the variants for a bare executable.

#include <QString>

namespace quillon::platform {

inline QString applicationIdentifier()
{
    return QStringLiteral("quillon.mac");
}

// The class the program's X11 windows carry, which the Linux workspace reports as the running
// program's identifier: Qt takes it from the executable's name, "quillon" (the desktop entry's
// Exec). Every build of the program carries it.
inline QString applicationWindowClass()
{
    return QStringLiteral("quillon");
}

} // namespace quillon::platform
