#pragma once
// Who holds secure keyboard input: a process that keeps every key for itself (a password
// prompt), as the desktop can tell. Any thread.

#include "platform/Facility.h"

#include <QtGlobal>

#include <optional>

namespace quillon::platform {

struct SecureInputHolder
{
    // The holder's process id as the desktop records it; 0 or less means nobody.
    std::optional<qint64> pid;
    // A holder the desktop cannot name (on X11: another client's active keyboard grab).
    bool unnamedClient = false;
    bool operator==(const SecureInputHolder&) const = default;
};

class SecureInput
{
public:
    virtual ~SecureInput() = default;
    virtual SecureInputHolder holder() const = 0;
};

SecureInput& secureInput();

} // namespace quillon::platform
