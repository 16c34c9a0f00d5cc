// The talk key on a real (headless) X display beside the program's own paste keystroke, in
// virtual time: with a Ctrl key as the talk key, the Ctrl+V the program posts pastes into the
// focused text field, starts and stops nothing, and leaves a hold of the talk key to the user's
// own release. The user types on the X server's own keyboard device, as a hand on the keyboard
// does, not through the XTest device the program posts through.
#include "input/FnKey.h"

#include "accessibility/PasteKeystroke.h"
#include "core/VirtualTime.h"
#include "input/HotKey.h"
#include "input/Shortcuts.h"
#include "platform/MemoryDefaults.h"
#include "platform/linux/X11InputEvents.h"
#include "platform/linux/X11KeyCodes.h"
#include "platform/sim/SimSessionEvents.h"
#include "platform/sim/SimWorkspace.h"
#include "services/Notifications.h"
#include "tests/support/EventLoopWaits.h"
#include "tests/support/HandOnKeyboard.h"

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QProcess>
#include <QTest>

#include <gtest/gtest.h>

namespace quillon::input {
namespace {

using platform::KeyEvent;
using Origin = KeyEvent::Origin;

// A missing event fails its step after this long, so a run with the fault still ends.
constexpr int kArrivalLimitMs = quillon::testing::kDeadlineMs;
const QString kPasted = QStringLiteral("Meet at noon.");

class FnKeyDesktop : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_EQ(m_events.availability(), platform::InputEvents::Availability::available);
        ASSERT_TRUE(m_hand.ok()) << "no keyboard device of the X server's own";
        m_monitor =
            m_events.addKeyMonitor([this](const KeyEvent& event) { m_seen.push_back(event); });
        m_field.setWindowTitle("editor");
        m_field.setGeometry(100, 100, 400, 40);
        m_field.show();
        m_field.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&m_field, kArrivalLimitMs));
        m_field.setFocus();

        m_key.onStart = [this] {
            m_log << "start";
            m_recording = true;
        };
        m_key.onStop = [this] {
            m_log << "stop";
            m_recording = false;
        };
        m_key.isRecording = [this] { return m_recording; };
    }
    void TearDown() override { m_events.removeMonitor(m_monitor); }

    void useTalk(std::uint16_t side)
    {
        const Shortcut talk{.modifiers = modifier::kControl, .side = side};
        m_shortcuts.setCurrent(ShortcutKind::talk, talk);
        m_shortcuts.save(ShortcutKind::talk, talk);
    }

    // Lets the desktop answer, in real time with the virtual clock standing, until done holds.
    bool waitUntil(const std::function<bool()>& done)
    {
        return quillon::testing::waitUntil(done, kArrivalLimitMs, [this] { m_time.runPending(); });
    }
    std::size_t seenOf(Origin origin, std::uint16_t keyCode) const
    {
        return std::count_if(m_seen.begin(), m_seen.end(), [&](const KeyEvent& event) {
            return event.origin == origin && event.keyCode == keyCode;
        });
    }

    // The user presses or lets go of a key, and the program hears it.
    void userKey(std::uint16_t keyCode, bool press)
    {
        const std::size_t before = seenOf(Origin::outside, keyCode);
        ASSERT_TRUE(m_hand.key(keyCode, press));
        EXPECT_TRUE(waitUntil([&] { return seenOf(Origin::outside, keyCode) > before; }))
            << "the user's " << (press ? "press" : "release") << " never arrived";
    }
    // The program's paste keystroke, into the field, from the clipboard.
    void paste()
    {
        m_field.clear();
        const std::size_t before = seenOf(Origin::thisProcess, keycode::kV);
        ASSERT_TRUE(AX::sendPasteKeystroke());
        EXPECT_TRUE(waitUntil([&] {
            return seenOf(Origin::thisProcess, keycode::kV) >= before + 2;
        })) << "the paste keystroke never came back";
        EXPECT_TRUE(waitUntil([&] { return m_field.text() == kPasted; }))
            << "the field holds \"" << m_field.text().toStdString() << "\"";
        m_log << "paste";
    }

    VirtualTime m_time;
    platform::X11InputEvents m_events;
    platform::ScopedInputEvents m_scopedEvents{m_events};
    platform::ScopedSettings m_settings{std::make_shared<platform::MemoryDefaults>()};
    platform::sim::SimSessionEvents m_sessionEvents;
    platform::ScopedSessionEvents m_scopedSessionEvents{m_sessionEvents};
    platform::sim::SimWorkspace m_workspace;
    NotificationCenter m_center;
    Shortcuts m_shortcuts{m_center, m_events};
    FnKey m_key{m_shortcuts, m_workspace};
    testing::HandOnKeyboard m_hand;
    QLineEdit m_field;
    std::vector<KeyEvent> m_seen;
    int m_monitor = 0;
    QStringList m_log;
    bool m_recording = false;
};

TEST_F(FnKeyDesktop, TheProgramsPasteKeystrokeNeitherDrivesNorLosesTheCtrlTalkKey)
{
    QApplication::clipboard()->setText(kPasted);
    struct Step
    {
        enum Kind { press, release, paste, wait } kind;
        double seconds = 0;
    };
    const Step down{Step::press};
    const Step up{Step::release};
    const Step pasted{Step::paste};
    auto after = [](double seconds) { return Step{Step::wait, seconds}; };
    struct Case
    {
        const char* name;
        std::vector<Step> steps;
        QStringList log;
    };
    const std::vector<Case> cases = {
        {"a paste with no key held, then the user's tap starts hands-free",
         {pasted, down, after(0.1), up, after(0.5)},
         {"paste", "start"}},
        {"a paste right after a hold stopped the dictation",
         {down, after(1), up, pasted, after(1)},
         {"start", "stop", "paste"}},
        // The paste waits 0.8 s for the modifiers to go up, then goes while the key is held.
        {"a paste while the next hold records: the user's release stops it",
         {down, after(0.2), after(0.6), pasted, after(0.5), up, after(0.5)},
         {"start", "paste", "stop"}},
        {"a paste just after the user's press: the press still starts",
         {down, pasted, after(0.3), up, after(0.5)},
         {"paste", "start"}},
    };
    for (const std::uint16_t side : {keycode::kLeftControl, keycode::kRightControl}) {
        useTalk(side);
        m_key.start();
        ASSERT_TRUE(m_key.hasTap());
        for (const Case& each : cases) {
            SCOPED_TRACE(
                std::string(side == keycode::kLeftControl ? "Left Ctrl: " : "Right Ctrl: ") +
                each.name);
            m_log.clear();
            m_recording = false;
            for (const Step& step : each.steps) {
                switch (step.kind) {
                case Step::press:
                    userKey(side, true);
                    break;
                case Step::release:
                    userKey(side, false);
                    break;
                case Step::paste:
                    paste();
                    break;
                case Step::wait:
                    m_time.advance(step.seconds);
                    break;
                }
            }
            EXPECT_EQ(m_log.join(", ").toStdString(), each.log.join(", ").toStdString());
            EXPECT_EQ(m_events.physicalModifierFlags(), 0u) << "a key is still taken for held";
        }
        m_key.removeTap();
    }
}

// Right Ctrl held for a second, as each way of pressing it reaches the desktop. A keyboard sends
// the key alone, from its own device; xdotool given the key code sends the same through the
// XTest device. Given the key's name, xdotool presses Left Ctrl first (the first key of the
// name's modifier) and holds both: on a keyboard too that is a chord, and no talk-key press.
TEST_F(FnKeyDesktop, TheTalkKeyFollowsWhatTheKeyboardSends)
{
    const unsigned rightControl = *platform::x11::xKeyCode(keycode::kRightControl);
    const auto xdotool = [](const QString& action, const QString& key) {
        QProcess tool;
        tool.start(QStringLiteral("xdotool"), {action, key});
        EXPECT_TRUE(tool.waitForFinished(kArrivalLimitMs) && tool.exitCode() == 0)
            << "xdotool " << action.toStdString() << ' ' << key.toStdString();
    };
    struct Case
    {
        const char* name;
        std::function<void(bool press)> press;
        const char* log;
    };
    const std::vector<Case> cases = {
        {"the keyboard's own device", [&](bool press) { userKey(keycode::kRightControl, press); },
         "start, stop"},
        {"xdotool by key code",
         [&](bool press) {
             xdotool(press ? QStringLiteral("keydown") : QStringLiteral("keyup"),
                     QString::number(rightControl));
         },
         "start, stop"},
        {"xdotool by name",
         [&](bool press) {
             xdotool(press ? QStringLiteral("keydown") : QStringLiteral("keyup"),
                     QStringLiteral("Control_R"));
         },
         ""},
        {"the keyboard with Left Ctrl held first",
         [&](bool press) {
             if (press)
                 userKey(keycode::kLeftControl, true);
             userKey(keycode::kRightControl, press);
             if (!press)
                 userKey(keycode::kLeftControl, false);
         },
         ""},
    };
    useTalk(keycode::kRightControl);
    m_key.start();
    ASSERT_TRUE(m_key.hasTap());
    for (const Case& each : cases) {
        SCOPED_TRACE(each.name);
        m_log.clear();
        m_recording = false;
        for (const bool press : {true, false}) {
            const std::size_t before = seenOf(Origin::outside, keycode::kRightControl);
            each.press(press);
            EXPECT_TRUE(waitUntil(
                [&] { return seenOf(Origin::outside, keycode::kRightControl) > before; }))
                << "Right Ctrl's " << (press ? "press" : "release") << " never arrived";
            m_time.advance(1);
        }
        EXPECT_EQ(m_log.join(", ").toStdString(), each.log);
        EXPECT_EQ(m_events.physicalModifierFlags(), 0u) << "a key is still taken for held";
    }
    m_key.removeTap();
}

// A user may set the talk key or a hot key to the paste chord itself; its grab then holds the
// user's chord back from the field, and must not hold back the program's own paste.
TEST_F(FnKeyDesktop, AGrabOfThePasteChordLetsTheProgramsPastePass)
{
    QApplication::clipboard()->setText(kPasted);
    const Shortcut pasteChord{.modifiers = modifier::kControl, .keyCode = keycode::kV};
    struct Case
    {
        const char* name;
        // Takes the chord; what it gives back lets it go.
        std::function<std::function<void()>()> take;
        const char* usersChord;
    };
    const Case cases[] = {
        {"the talk key",
         [&]() -> std::function<void()> {
             m_shortcuts.setCurrent(ShortcutKind::talk, pasteChord);
             m_key.start();
             return [this] { m_key.removeTap(); };
         },
         "start"},
        {"the toggle hot key",
         [&]() -> std::function<void()> {
             auto toggle = std::make_shared<HotKey>(
                 HotKey::Id::toggle, [pasteChord] { return pasteChord; },
                 [this] { m_log << "toggle"; }, m_shortcuts);
             EXPECT_TRUE(toggle->registerShortcut(pasteChord));
             return [toggle]() mutable { toggle.reset(); };
         },
         "toggle"},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.name);
        const std::function<void()> letGo = each.take();
        m_log.clear();
        m_recording = false;
        paste();
        m_time.advance(1);
        EXPECT_EQ(m_log.join(", ").toStdString(), "paste");

        m_log.clear();
        m_field.clear();
        userKey(keycode::kLeftControl, true);
        userKey(keycode::kV, true);
        m_time.advance(0.1);
        userKey(keycode::kV, false);
        userKey(keycode::kLeftControl, false);
        m_time.advance(1);
        EXPECT_EQ(m_log.join(", ").toStdString(), each.usersChord);
        EXPECT_EQ(m_field.text(), QString()) << "the user's chord reached the field";
        letGo();
    }
}

} // namespace
} // namespace quillon::input
