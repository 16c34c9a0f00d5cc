#pragma once
// Keystrokes posted through the XTEST extension on a connection of our own. X11 has no flags to
// set on an event: the modifiers are pressed around the key and released after it. The paste
// chord is Control-V. Nothing is posted without an X display or XTEST (a Wayland session).

#include "platform/SyntheticKeystrokes.h"

#include <mutex>

typedef struct _XDisplay Display;

namespace quillon::platform {

class XTestSyntheticKeystrokes : public SyntheticKeystrokes
{
public:
    XTestSyntheticKeystrokes();
    ~XTestSyntheticKeystrokes() override;

    PostedKeystroke post(std::uint16_t keyCode, std::uint64_t flags) override;
    std::uint64_t pasteModifier() const override;

private:
    std::mutex m_lock; // guards m_display
    Display* m_display = nullptr;
    bool m_hasXTest = false;
};

} // namespace quillon::platform
