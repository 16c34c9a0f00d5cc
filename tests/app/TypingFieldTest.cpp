// Whether the user types into another application's real text field, on the simulated desktop:
// a focused text field counts; the same field in the system's own interface, a focus that is no
// field, this program's own field and an untrusted desktop do not. Of the desktop's key-downs,
// the nudge counts the user's, not the keystrokes this program posts.
#include "app/TypingNudgeDesktop.h"

#include "core/VirtualTime.h"
#include "paste/BlindPaste.h"
#include "platform/MemoryDefaults.h"
#include "platform/Process.h"
#include "platform/sim/SimAccessibility.h"
#include "platform/sim/SimInputEvents.h"
#include "platform/sim/SimWorkspace.h"

#include <gtest/gtest.h>

namespace quillon::app {
namespace {

using platform::sim::SimAccessibility;

constexpr qint64 kEditor = 100;
constexpr std::uint16_t kKeyA = 0; // "a" on the simulated desktop's layout

// The first whole identifier of the system interface's list (a prefix entry ends in ".").
QString systemInterfaceId()
{
    for (const QString& entry : BlindPaste::system())
        if (!entry.endsWith(u'.'))
            return entry;
    return {};
}

// A simulated desktop with one application in front, its window holding a focused editable
// element of the given role (the window itself without one).
struct FrontFocus
{
    SimAccessibility sim;
    platform::sim::SimWorkspace workspace;
    platform::ScopedAccessibility scopedAccessibility{sim};
    platform::ScopedWorkspace scopedWorkspace{workspace};

    FrontFocus(qint64 pid, const QString& bundleId, const QString& role)
    {
        workspace.launch({.bundleId = bundleId, .pid = pid});
        workspace.setFront(pid);
        const auto window = sim.addWindow(sim.addApplication(pid), QRectF(0, 0, 500, 500));
        if (role.isEmpty()) {
            sim.setFocus(window);
            return;
        }
        const auto field = sim.addChild(window, role);
        sim.setSettable(field, "AXValue");
        sim.setFocus(field);
    }
};

TEST(TypingField, AFocusedTextFieldOfAnotherApplicationCounts)
{
    FrontFocus desktop(kEditor, "com.example.editor", "AXTextField");
    EXPECT_TRUE(frontFocusIsTypingField());
    desktop.sim.setTrusted(false);
    EXPECT_FALSE(frontFocusIsTypingField());
}

TEST(TypingField, TheSystemsInterfaceAFocusThatIsNoFieldAndOurOwnFieldDoNotCount)
{
    const QString system = systemInterfaceId();
    ASSERT_FALSE(system.isEmpty());
    const struct
    {
        const char* name;
        qint64 pid;
        QString bundleId;
        QString role;
    } cases[] = {
        {"the system's interface", kEditor, system, "AXTextField"},
        {"a window, no field", kEditor, "com.example.editor", ""},
        {"this program's field", platform::process::currentPid(), "com.example.quillon",
         "AXTextField"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FrontFocus desktop(c.pid, c.bundleId, c.role);
        EXPECT_FALSE(frontFocusIsTypingField());
    }
}

TEST(TypingNudgeKeys, TheProgramsOwnKeystrokesAreNotTheUsersTyping)
{
    VirtualTime time;
    platform::ScopedSettings settings{std::make_shared<platform::MemoryDefaults>()};
    FrontFocus desktop(kEditor, "com.example.editor", "AXTextField");
    platform::sim::SimInputEvents input;
    platform::ScopedInputEvents scopedInput{input};
    auto nudge = pill::TypingNudge::make(typingNudgeDesktop(), pill::PillController::make());
    nudge->start();
    ASSERT_TRUE(nudge->monitoring());

    using Origin = platform::KeyEvent::Origin;
    auto keyDown = [&](Origin origin) {
        input.postKey({.keyCode = kKeyA, .time = time.now(), .origin = origin});
    };
    const struct
    {
        const char* name;
        std::function<void()> press;
        int counted;
    } cases[] = {
        {"the user's key", [&] { keyDown(Origin::outside); }, 1},
        {"a key that came from this program", [&] { keyDown(Origin::thisProcess); }, 0},
        {"a keystroke this program posts", [&] { input.postKeystroke(kKeyA, 0); }, 0},
        {"the user's next key", [&] { keyDown(Origin::outside); }, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const int before = nudge->count();
        c.press();
        time.advance(0.1);
        EXPECT_EQ(nudge->count(), before + c.counted);
    }
}

} // namespace
} // namespace quillon::app
