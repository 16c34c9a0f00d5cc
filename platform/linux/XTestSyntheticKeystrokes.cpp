#include "platform/linux/XTestSyntheticKeystrokes.h"

#include "platform/KeyCodes.h"
#include "platform/linux/X11KeyCodes.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include <array>
#include <utility>
#include <vector>

namespace quillon::platform {

namespace {

// The key pressed for each canonical modifier flag.
constexpr std::array<std::pair<std::uint64_t, std::uint16_t>, 4> kModifierKeys = {{
    {modifier::control, keycode::leftControl},
    {modifier::shift, keycode::leftShift},
    {modifier::option, keycode::leftOption},
    {modifier::command, keycode::leftCommand},
}};

} // namespace

XTestSyntheticKeystrokes::XTestSyntheticKeystrokes()
    : m_display(XOpenDisplay(nullptr))
{
    int event = 0, error = 0, major = 0, minor = 0;
    m_hasXTest = m_display && XTestQueryExtension(m_display, &event, &error, &major, &minor);
}

XTestSyntheticKeystrokes::~XTestSyntheticKeystrokes()
{
    if (m_display)
        XCloseDisplay(m_display);
}

PostedKeystroke XTestSyntheticKeystrokes::post(std::uint16_t keyCode, std::uint64_t flags)
{
    std::lock_guard lock(m_lock);
    const std::optional<unsigned> key = x11::xKeyCode(keyCode);
    if (!m_hasXTest || !key)
        return {};
    std::vector<unsigned> modifiers;
    for (const auto& [flag, modifierKey] : kModifierKeys) {
        if (flags & flag) {
            if (const auto code = x11::xKeyCode(modifierKey))
                modifiers.push_back(*code);
        }
    }
    for (unsigned modifierCode : modifiers)
        XTestFakeKeyEvent(m_display, modifierCode, True, CurrentTime);
    PostedKeystroke posted;
    posted.down = XTestFakeKeyEvent(m_display, *key, True, CurrentTime) != 0;
    posted.up = XTestFakeKeyEvent(m_display, *key, False, CurrentTime) != 0;
    for (auto code = modifiers.rbegin(); code != modifiers.rend(); ++code)
        XTestFakeKeyEvent(m_display, *code, False, CurrentTime);
    XFlush(m_display);
    return posted;
}

std::uint64_t XTestSyntheticKeystrokes::pasteModifier() const
{
    return modifier::control;
}

} // namespace quillon::platform
