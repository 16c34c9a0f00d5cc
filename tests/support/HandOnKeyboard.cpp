/*
 * Fakes key presses on a real slave keyboard over a private X connection. The constructor takes
 * the first slave keyboard that opens and is not an XTest one; key() types on it, and the
 * destructor closes the device before the connection it belongs to. Without a display or such a
 * device the object still exists, but key() returns false.
 */
#include "tests/support/HandOnKeyboard.h"

#include "platform/linux/X11KeyCodes.h"

#include <QLatin1StringView>

#include <X11/Xlib.h>
#include <X11/extensions/XInput.h>
#include <X11/extensions/XInput2.h>
#include <X11/extensions/XTest.h>

namespace quillon::testing {

namespace {
// How the server names the XTest slave it gives every master keyboard.
constexpr QLatin1StringView kXTestKeyboardSuffix{" XTEST keyboard"};
} // namespace

struct HandOnKeyboard::Device
{
    XDevice* opened;
};

HandOnKeyboard::HandOnKeyboard()
    : m_display(XOpenDisplay(nullptr))
{
    if (!m_display)
        return;
    int count = 0;
    XIDeviceInfo* devices = XIQueryDevice(m_display, XIAllDevices, &count);
    for (int i = 0; i < count && !m_device; ++i) {
        const XIDeviceInfo& each = devices[i];
        if (each.use != XISlaveKeyboard ||
            QLatin1StringView(each.name).endsWith(kXTestKeyboardSuffix))
            continue;
        if (XDevice* opened = XOpenDevice(m_display, XID(each.deviceid)))
            m_device = std::make_unique<Device>(opened);
    }
    XIFreeDeviceInfo(devices);
}

HandOnKeyboard::~HandOnKeyboard()
{
    if (!m_display)
        return;
    if (m_device)
        XCloseDevice(m_display, m_device->opened);
    XCloseDisplay(m_display);
}

bool HandOnKeyboard::key(std::uint16_t canonical, bool press)
{
    const auto code = platform::x11::xKeyCode(canonical);
    if (!m_device || !code)
        return false;
    XTestFakeDeviceKeyEvent(m_display, m_device->opened, *code, press ? True : False, nullptr, 0,
                            CurrentTime);
    // Flushes the request and waits until the server has processed it, so the key event has been
    // made by the time key() returns.
    XSync(m_display, False);
    return true;
}

} // namespace quillon::testing
