#pragma once
// Typing a chord through the server's XTest keyboard, on a connection of its own, as a keyboard
// types into the focused window.

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include <algorithm>
#include <initializer_list>
#include <vector>

namespace quillon::testing {

// Presses the keys in order and releases them in reverse; false when the display cannot be
// opened or a key has no code.
inline bool typeChord(std::initializer_list<KeySym> keys)
{
    Display* keyboard = XOpenDisplay(nullptr);
    if (!keyboard)
        return false;
    std::vector<KeyCode> codes;
    for (const KeySym key : keys)
        codes.push_back(XKeysymToKeycode(keyboard, key));
    for (const KeyCode code : codes)
        XTestFakeKeyEvent(keyboard, code, True, CurrentTime);
    for (auto code = codes.rbegin(); code != codes.rend(); ++code)
        XTestFakeKeyEvent(keyboard, *code, False, CurrentTime);
    XSync(keyboard, False);
    XCloseDisplay(keyboard);
    return std::find(codes.begin(), codes.end(), KeyCode(0)) == codes.end();
}

} // namespace quillon::testing
