#pragma once
// The X server's own slave keyboard of the core keyboard, typed on from a connection of its own:
// the device a physical keyboard is, beside the XTest device every client's XTest keystrokes
// (the program's own among them) come through. Xlib stays out of this header so that its macros
// reach no test.

#include <cstdint>
#include <memory>

typedef struct _XDisplay Display;

namespace quillon::testing {

class HandOnKeyboard
{
public:
    HandOnKeyboard();
    ~HandOnKeyboard();
    HandOnKeyboard(const HandOnKeyboard&) = delete;
    HandOnKeyboard& operator=(const HandOnKeyboard&) = delete;

    bool ok() const { return m_device != nullptr; }
    // Presses or lets go of a key given by its canonical code; false when it has no X key.
    bool key(std::uint16_t canonical, bool press);

private:
    struct Device; // the opened XInput device
    Display* m_display;
    std::unique_ptr<Device> m_device;
};

} // namespace quillon::testing
