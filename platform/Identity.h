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

} // namespace quillon::platform
