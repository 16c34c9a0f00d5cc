#pragma once
// Secure input on X11: a password prompt or screen locker grabs the whole keyboard, so a
// keyboard grab that another client holds is the sign. X11 does not say which client holds it.

#include "platform/SecureInput.h"

#include <mutex>

typedef struct _XDisplay Display;

namespace quillon::platform {

class X11SecureInput : public SecureInput
{
public:
    X11SecureInput();
    ~X11SecureInput() override;
    SecureInputHolder holder() const override;

private:
    mutable std::mutex m_lock; // guards m_display
    Display* m_display = nullptr;
};

} // namespace quillon::platform
