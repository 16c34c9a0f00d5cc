// The hint that the sound settings opened on another display: the rule per request, and the
// watch on two simulated displays in virtual time, reading the desktop's window list as the
// onboarding does.
#include "onboarding/PromptWatch.h"
#include "onboarding/DesktopPermissions.h"

#include "core/VirtualTime.h"
#include "platform/sim/SimDisplays.h"
#include "platform/sim/SimWindowList.h"

#include <gtest/gtest.h>

namespace quillon::onboarding {
namespace {

using Kind = PromptWatch::Kind;

// The two displays share the edge x = 1920. kOnRight runs from x = 2100 to 2800 and kOnLeft from
// 200 to 1000, so each window lies wholly on one display.
const QRectF kLeft{0, 0, 1920, 1080};
const QRectF kRight{1920, 0, 1280, 1024};
const QRectF kOnLeft{200, 200, 800, 560};
const QRectF kOnRight{2100, 100, 700, 500};

// Calls the rule directly, without a clock. With two displays and no settings window, the kind
// sets the wait: desktopPrompt and request count as elsewhere from 2.5 s, settings only from 6 s,
// so 5.9 still gives false. Both limits are inclusive.
TEST(PromptWatchRule, TheHintPerRequestDisplaysAndSettingsWindow)
{
    const struct
    {
        const char* label;
        Kind kind;
        // In order: seconds since the start, the displays, the settings window's frame, the
        // onboarding window's frame. Either frame may be empty.
        PromptWatch::Sight sight;
        // When true, a missing settings window means it was closed, so even 7 s gives no hint.
        bool seenBefore;
        bool elsewhere;
    } cases[] = {
        {"under 2.5 s", Kind::settings, {2.4, {kLeft, kRight}, kOnRight, kOnLeft}, false, false},
        {"one display", Kind::desktopPrompt, {9, {kLeft}, std::nullopt, kOnLeft}, false, false},
        {"the desktop's own question",
         Kind::desktopPrompt,
         {2.5, {kLeft, kRight}, {}, {}},
         false,
         true},
        {"settings on the other display",
         Kind::settings,
         {2.5, {kLeft, kRight}, kOnRight, kOnLeft},
         false,
         true},
        {"settings on the same display",
         Kind::settings,
         {3, {kLeft, kRight}, kOnLeft, kOnLeft},
         false,
         false},
        {"no onboarding window", Kind::settings, {3, {kLeft, kRight}, kOnRight, {}}, false, false},
        {"no settings yet, a request",
         Kind::request,
         {2.5, {kLeft, kRight}, {}, kOnLeft},
         false,
         true},
        {"no settings window before 6 s",
         Kind::settings,
         {5.9, {kLeft, kRight}, {}, kOnLeft},
         false,
         false},
        {"no settings window from 6 s",
         Kind::settings,
         {6, {kLeft, kRight}, {}, kOnLeft},
         false,
         true},
        {"settings closed after they showed",
         Kind::request,
         {7, {kLeft, kRight}, {}, kOnLeft},
         true,
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(PromptWatch::elsewhere(c.kind, c.sight, c.seenBefore), c.elsewhere);
    }
}

// One entry shaped like the desktop's window list. Only owner and frame vary; the title stays
// "Volume Control" for every owner, so tests that change the owner show that the title alone does
// not make a settings window.
QVariantMap window(const QString& owner, const QRectF& frame)
{
    return {{"number", 7},
            {"layer", 0},
            {"pid", 4242},
            {"ownerName", owner},
            {"name", "Volume Control"},
            {"bounds", QVariantMap{{"X", frame.x()},
                                   {"Y", frame.y()},
                                   {"Width", frame.width()},
                                   {"Height", frame.height()}}}};
}

class PromptWatchOnTwoDisplays : public ::testing::Test
{
protected:
    PromptWatchOnTwoDisplays()
    {
        m_displays.setDisplays({{.id = 1, .name = "eDP-1", .bounds = kLeft, .isMain = true},
                                {.id = 2, .name = "HDMI-1", .bounds = kRight}});
    }

    // Member order matters: the scoped overrides refer to the simulations declared before them,
    // and m_watch comes last so that it is destroyed first, while m_said, which its callback
    // writes to, still exists.
    VirtualTime m_time;
    platform::sim::SimDisplays m_displays;
    platform::ScopedDisplays m_scopedDisplays{m_displays};
    platform::sim::SimWindowList m_windows;
    platform::ScopedWindowList m_scopedWindows{m_windows};
    std::vector<bool> m_said;
    // Read through a lambda at each look, so a test can change the answer while the watch runs.
    bool m_answered = false;
    // The onboarding window stays on the left display, so only the settings window's place changes
    // the outcome.
    PromptWatch m_watch{{.displays = displayFrames,
                         .settingsWindow = soundSettingsWindowFrame,
                         .onboardingWindow = [] { return std::optional<QRectF>(kOnLeft); }},
                        [this](bool elsewhere) { m_said.push_back(elsewhere); }};
};

TEST_F(PromptWatchOnTwoDisplays, SettingsOnTheOtherDisplayAreHintedUntilTheMicrophoneIsAllowed)
{
    m_windows.setWindows({window("Pavucontrol", kOnRight)});
    m_watch.start(Kind::settings, [this] { return m_answered; });
    m_time.advance(2);
    EXPECT_TRUE(m_said.empty()) << "no hint in the first 2.5 s";
    // Reaches exactly 2.5 s, the first moment a hint may appear.
    m_time.advance(0.5);
    EXPECT_EQ(m_said, std::vector<bool>{true});

    // Dragged over to the onboarding's display, the settings need no hint.
    m_windows.setWindows({window("Pavucontrol", kOnLeft)});
    m_time.advance(0.5);
    EXPECT_EQ(m_said, (std::vector<bool>{true, false}));

    m_windows.setWindows({window("Gnome-control-center", kOnRight)});
    m_time.advance(0.5);
    EXPECT_EQ(m_said, (std::vector<bool>{true, false, true}));
    // The settings window is still on the right, so only the answer can withdraw the hint; it also
    // ends the watch.
    m_answered = true;
    m_time.advance(0.5);
    EXPECT_EQ(m_said, (std::vector<bool>{true, false, true, false}));
    EXPECT_FALSE(m_watch.watching());
}

TEST_F(PromptWatchOnTwoDisplays, OtherWindowsAreNotTheSettings)
{
    m_windows.setWindows({window("XTerm", kOnRight)});
    m_watch.start(Kind::settings, [] { return false; });
    // Were XTerm taken for the settings, its place on the right would have given a hint at 2.5 s.
    m_time.advance(5.5);
    EXPECT_TRUE(m_said.empty());
    m_time.advance(0.5);
    EXPECT_EQ(m_said, std::vector<bool>{true})
        << "no settings window after 6 s counts as elsewhere";
    // Stopping while a hint stands reports false at once, with no time passing.
    m_watch.stop();
    EXPECT_EQ(m_said, (std::vector<bool>{true, false}));
}

} // namespace
} // namespace quillon::onboarding
