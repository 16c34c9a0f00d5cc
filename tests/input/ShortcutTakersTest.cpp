// Conflict texts: the desktop's own hot key first, then the first known application that runs.
#include "input/ShortcutTakers.h"

#include "KeysFixture.h"
#include "diagnostics/recording/ShortcutConflictsCheck.h"
#include "services/L.h"

#include <gtest/gtest.h>

namespace quillon::input {
namespace {

using namespace modifier;

// The localized name is set to the bundle id, so an expected "Raycast" or "ChatGPT" can only come
// from the table of known applications.
platform::RunningApplication app(const QString& id, qint64 pid)
{
    return {.bundleId = id, .pid = pid, .localizedName = id};
}

TEST(ShortcutTakers, ConflictTextOrder)
{
    tests::KeysFixture keys;
    ShortcutConflicts conflicts(keys.shortcuts, keys.workspace);
    const Shortcut optionSpace{kOption, keycode::kSpace, std::nullopt};
    // The name is passed twice because the text takes two arguments.
    const auto appText = [](const char* name) {
        return L("shortcut.conflictApp", {QString(name), QString(name)});
    };

    // This lookup also caches the list of running applications, which is why the launch below is
    // followed by an explicit forget.
    EXPECT_FALSE(conflicts.conflictText(optionSpace));
    keys.workspace.launch(app("com.raycast.macos", 1));
    conflicts.forgetRunningApplications();
    EXPECT_EQ(conflicts.conflictText(optionSpace), appText("Raycast"));
    keys.workspace.launch(app("com.openai.chat", 2));
    EXPECT_EQ(conflicts.conflictText(optionSpace), appText("Raycast")) << "five seconds of cache";
    // Exactly five seconds is enough for the cached list to expire. ChatGPT then wins although it
    // was launched second, because the order of the table decides and not the order of launch.
    keys.time.advance(5);
    EXPECT_EQ(conflicts.conflictText(optionSpace), appText("ChatGPT")) << "row 5 before row 6";

    keys.desktop.setSystemHotKeys({{keycode::kSpace, kOption}});
    keys.time.advance(60);
    EXPECT_EQ(conflicts.conflictText(optionSpace), L("shortcut.conflictSystem"));
    // Both applications still run here, yet the application lookup gives nothing once the desktop
    // itself holds the combination.
    EXPECT_FALSE(conflicts.appConflict(optionSpace))
        << "the system's conflict is the one to report";
}

TEST(ShortcutTakers, FnTakersAndAnFnWithAnotherModifier)
{
    tests::KeysFixture keys;
    ShortcutConflicts conflicts(keys.shortcuts, keys.workspace);
    keys.workspace.launch(app("com.electron.wispr-flow", 7));
    EXPECT_EQ(conflicts.appConflict(Shortcut::fnKey()), "Wispr Flow");
    EXPECT_EQ(conflicts.appConflict({kControl | kCommand, keycode::kV, std::nullopt}),
              "Wispr Flow");
    // Side 63 is the fn key, but shift is held as well, so this is not the plain fn shortcut that
    // the application takes.
    EXPECT_FALSE(conflicts.appConflict({kFunction | kShift, std::nullopt, 63}));
    EXPECT_FALSE(conflicts.conflictText(Shortcut::defaultTalk()));
    EXPECT_EQ(runningFnTaker(keys.workspace), "Wispr Flow");
}

TEST(ShortcutTakers, ConflictListingShowsTheDefaults)
{
    tests::KeysFixture keys;
    ShortcutConflicts conflicts(keys.shortcuts, keys.workspace);
    const QStringList lines = shortcutConflictLines(conflicts);
    ASSERT_EQ(lines.size(), 8);
    EXPECT_EQ(lines[0], "talk " + Shortcut::defaultTalk().displayText() + " → 无");
    EXPECT_EQ(lines[1], "toggle ⌥⌘R → 无");
    // Dropping the first word removes the row's label and leaves the shortcut and its result, such
    // as "⌃⌥V → 无", to compare.
    EXPECT_EQ(lines[2].section(u' ', 1), lines[7].section(u' ', 1))
        << "pasteLast and ⌃⌥V describe the same shortcut";
}

} // namespace
} // namespace quillon::input
