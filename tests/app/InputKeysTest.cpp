// The talk key as the launch wires it: while the onboarding shows a step before its practice, a
// press of the talk key, held or tapped, is only reported and records nothing.
#include "app/InputKeys.h"

#include "core/BuiltOnUse.h"
#include "input/HealthMonitor.h"
#include "platform/Workspace.h"
#include "tests/input/KeysFixture.h"

#include <gtest/gtest.h>

namespace quillon::app {
namespace {

using namespace modifier;

TEST(InputKeys, BeforeTheOnboardingsPracticeTheTalkKeyStartsNothingHeldOrTapped)
{
    // The order within a log matters. A 2 s hold starts recording while the key is down and stops
    // after the release is reported; a 0.1 s tap starts only after its release.
    const struct
    {
        const char* name;
        bool practiceOnly;
        double heldSeconds;
        QStringList log;
    } cases[] = {
        {"a hold before the practice", true, 2, {"released 2"}},
        {"a tap before the practice", true, 0.1, {"released 0.1"}},
        {"a hold otherwise", false, 2, {"start", "released 2", "stop"}},
        {"a tap otherwise", false, 0.1, {"released 0.1", "start"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        tests::KeysFixture keys;
        platform::ScopedWorkspace workspace{keys.workspace};
        ScopedBuiltOnUse<input::HealthMonitor> healthMonitor;
        keys.shortcuts.setCurrent(input::ShortcutKind::talk, input::Shortcut::fnKey());
        QStringList log;
        bool recording = false;
        TalkKeyCallbacks callbacks;
        callbacks.onStart = [&] {
            log.push_back(QStringLiteral("start"));
            recording = true;
        };
        callbacks.onStop = [&] { log.push_back(QStringLiteral("stop")); };
        // Stays false even after onStart, so the local flag serves only to show whether a start
        // came.
        callbacks.isRecording = [&] { return false; };
        callbacks.onTalkKeyReleased = [&](double held) {
            // The default format keeps six significant digits, so a tap reads "0.1" despite binary
            // rounding.
            log.push_back(QStringLiteral("released ") + QString::number(held));
        };
        callbacks.practiceOnly = [&] { return c.practiceOnly; };
        // Declared after the log and the flag that its callbacks hold by reference, so it is
        // destroyed before them.
        InputKeys inputKeys({}, keys.shortcuts);
        inputKeys.start(std::move(callbacks));

        // Press and release carry the same key code; only the function flag, set here and cleared
        // below, tells them apart.
        keys.desktop.postKey(keys.flags(keycode::kFunction, kFunction));
        keys.time.advance(c.heldSeconds);
        keys.desktop.postKey(keys.flags(keycode::kFunction, 0));
        // Gives a delayed start or stop time to show up in the log before it is compared.
        keys.time.advance(1);
        EXPECT_EQ(log, c.log);
        EXPECT_EQ(recording, !c.practiceOnly);
    }
}

} // namespace
} // namespace quillon::app
