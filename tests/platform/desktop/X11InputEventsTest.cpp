// The X11 event source on a real (headless) X server: XTest presses from another connection
// reach the taps, claimed keys and buttons never reach a fixture window, hot keys fire, a grab
// dies with the process that held it, the program's own keystrokes are told apart, and a Control
// held on the keyboard stays held across the program's own paste chord, and a talk key held with
// the server's autorepeat on is one press.
#include "platform/linux/X11InputEvents.h"
#include "platform/linux/X11Displays.h"

#include "tests/support/EventLoopWaits.h"
#include "tests/support/HandOnKeyboard.h"

#include <gtest/gtest.h>

#include <QKeyEvent>
#include <QProcess>
#include <QTest>
#include <QWidget>

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include <algorithm>
#include <unistd.h>

namespace quillon::platform {
namespace {

constexpr unsigned kRightControl = 105;
constexpr unsigned kF8 = 74;
constexpr std::uint16_t kCanonicalF8 = 100;
constexpr unsigned kKeyA = 38;
constexpr unsigned kLeftControl = 37;
constexpr unsigned kKeyV = 55;

// Run again as a helper with this variable set, the test program grabs F8 on a connection of its
// own, says so and waits to be killed, before any test runs.
const QString kGrabHolderVariable = QStringLiteral("QUILLON_TEST_GRAB_HOLDER");
const bool kIsGrabHolder = [] {
    if (!qEnvironmentVariableIsSet("QUILLON_TEST_GRAB_HOLDER"))
        return false;
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        _exit(1);
    XGrabKey(display, int(kF8), AnyModifier, DefaultRootWindow(display), False, GrabModeAsync,
             GrabModeAsync);
    XSync(display, False);
    (void)!write(STDOUT_FILENO, "grabbed\n", 8);
    pause();
    _exit(0);
}();

using quillon::testing::kDeadlineMs;
using quillon::testing::runEventLoopFor;
using quillon::testing::runOutside;
using quillon::testing::waitUntil;

// A second client that types, as the user's keyboard would.
class Typist
{
public:
    Typist()
        : m_display(XOpenDisplay(nullptr))
    {
    }
    ~Typist()
    {
        if (m_display)
            XCloseDisplay(m_display);
    }
    bool ok() const { return m_display != nullptr; }
    void key(unsigned code, bool press)
    {
        XTestFakeKeyEvent(m_display, code, press, CurrentTime);
        XFlush(m_display);
    }
    void button(unsigned button, bool press)
    {
        XTestFakeButtonEvent(m_display, button, press, CurrentTime);
        XFlush(m_display);
    }
    void moveTo(int x, int y)
    {
        XTestFakeMotionEvent(m_display, -1, x, y, CurrentTime);
        XFlush(m_display);
    }
    // Moves the pointer as a warp does: no device moved, so no motion event is raised.
    void warpTo(int x, int y)
    {
        XWarpPointer(m_display, None, DefaultRootWindow(m_display), 0, 0, 0, 0, x, y);
        XFlush(m_display);
    }

private:
    Display* m_display;
};

// A focused window that counts the keys and clicks it gets.
class Fixture : public QWidget
{
public:
    std::vector<int> keys;
    int mousePresses = 0;
    bool typed(int key) const { return std::find(keys.begin(), keys.end(), key) != keys.end(); }

protected:
    void keyPressEvent(QKeyEvent* event) override { keys.push_back(event->key()); }
    void mousePressEvent(QMouseEvent*) override { ++mousePresses; }
};

class X11InputEventsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_typist.ok());
        m_fixture.setGeometry(100, 100, 300, 200);
        m_fixture.show();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&m_fixture, kDeadlineMs));
        m_fixture.activateWindow();
        m_fixture.setFocus();
    }

    Typist m_typist;
    Fixture m_fixture;
};

TEST_F(X11InputEventsTest, TalkKeyReachesTheTapAndClaimedKeysMissTheFocusedWindow)
{
    X11InputEvents desktop;
    ASSERT_EQ(desktop.availability(), InputEvents::Availability::available);
    std::vector<KeyEvent> seen;
    const auto tap = desktop.installKeyTap([&](const KeyEvent& event) {
        seen.push_back(event);
        return TapVerdict::swallow;
    });
    ASSERT_TRUE(tap);

    m_typist.key(kRightControl, true);
    ASSERT_TRUE(waitUntil([&] { return !seen.empty(); }));
    EXPECT_EQ(seen.front().type, KeyEvent::Type::flagsChanged);
    EXPECT_EQ(seen.front().keyCode, keycode::kRightControl);
    EXPECT_EQ(seen.front().flags, modifier::kControl | modifier::kRightControl);
    EXPECT_EQ(desktop.physicalModifierFlags(), modifier::kControl | modifier::kRightControl);
    m_typist.key(kRightControl, false);
    ASSERT_TRUE(waitUntil([&] { return seen.size() == 2; }));
    EXPECT_EQ(seen.back().flags, 0u);

    // F8 claimed: held back from the window; A not claimed: the window types it.
    desktop.setKeyClaims(*tap, {{.keyCode = 100, .modifiers = 0}});
    m_typist.key(kF8, true);
    m_typist.key(kF8, false);
    m_typist.key(kKeyA, true);
    m_typist.key(kKeyA, false);
    ASSERT_TRUE(waitUntil([&] { return m_fixture.typed(Qt::Key_A) && seen.size() == 6; }));
    runEventLoopFor(100);
    EXPECT_FALSE(m_fixture.typed(Qt::Key_F8));
    EXPECT_EQ(seen[2].keyCode, 100);
    EXPECT_EQ(seen[2].type, KeyEvent::Type::keyDown);

    // Claims given back: F8 reaches the window again.
    desktop.setKeyClaims(*tap, {});
    m_typist.key(kF8, true);
    m_typist.key(kF8, false);
    EXPECT_TRUE(waitUntil([&] { return m_fixture.typed(Qt::Key_F8); }));
}

TEST_F(X11InputEventsTest, AClaimedKeyHeldWithAutorepeatOnIsOnePress)
{
    X11InputEvents desktop;
    std::vector<KeyEvent> seen;
    const auto tap = desktop.installKeyTap([&](const KeyEvent& event) {
        if (event.keyCode == kCanonicalF8)
            seen.push_back(event);
        return TapVerdict::swallow;
    });
    ASSERT_TRUE(tap);
    desktop.setKeyClaims(*tap, {{.keyCode = kCanonicalF8, .modifiers = 0}});

    // The server repeats a held key as a user's does, sooner and faster to keep the test short.
    Display* server = XOpenDisplay(nullptr);
    ASSERT_TRUE(server);
    XAutoRepeatOn(server);
    XkbSetAutoRepeatRate(server, XkbUseCoreKbd, 150, 20);
    XSync(server, False);

    m_typist.key(kF8, true);
    // However the repeats come, many key events follow the first press while the key is held.
    ASSERT_TRUE(waitUntil([&] { return seen.size() >= 10; })) << seen.size();
    m_typist.key(kF8, false);
    ASSERT_TRUE(waitUntil([&] {
        return !seen.empty() && seen.back().type == KeyEvent::Type::keyUp;
    }));
    XCloseDisplay(server);

    const auto releases = std::count_if(seen.begin(), seen.end(), [](const KeyEvent& event) {
        return event.type == KeyEvent::Type::keyUp;
    });
    const auto freshPresses = std::count_if(seen.begin(), seen.end(), [](const KeyEvent& event) {
        return event.type == KeyEvent::Type::keyDown && !event.isRepeat;
    });
    EXPECT_EQ(releases, 1) << "only the key's own release";
    EXPECT_EQ(freshPresses, 1) << "the repeats are marked as repeats";
    EXPECT_EQ(seen.front().type, KeyEvent::Type::keyDown);
    EXPECT_FALSE(seen.front().isRepeat);
}

TEST_F(X11InputEventsTest, HotKeyFiresAndAGrabDiesWithItsProcess)
{
    X11InputEvents desktop;
    int fired = 0;
    const auto hotKey =
        desktop.registerHotKey(15, modifier::kOption | modifier::kCommand, [&] { ++fired; });
    ASSERT_TRUE(hotKey);
    const unsigned altL = 64;
    const unsigned superL = 133;
    const unsigned keyR = 27;
    m_typist.key(altL, true);
    m_typist.key(superL, true);
    m_typist.key(keyR, true);
    m_typist.key(keyR, false);
    m_typist.key(superL, false);
    m_typist.key(altL, false);
    EXPECT_TRUE(waitUntil([&] { return fired == 1; }));
    EXPECT_FALSE(m_fixture.typed(Qt::Key_R)) << "the grabbed key never reached the window";
    desktop.unregisterHotKey(*hotKey);

    // Another process grabs F8 and then dies without letting go.
    QProcess holder;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(kGrabHolderVariable, QStringLiteral("1"));
    holder.setProcessEnvironment(environment);
    holder.start(QStringLiteral("/proc/self/exe"), {});
    ASSERT_TRUE(holder.waitForReadyRead(kDeadlineMs));
    EXPECT_FALSE(desktop.registerHotKey(100, 0, [] {})) << "taken by the other process";
    holder.kill();
    ASSERT_TRUE(holder.waitForFinished(kDeadlineMs));
    EXPECT_TRUE(waitUntil([&] { return desktop.registerHotKey(100, 0, [] {}).has_value(); }));
}

TEST_F(X11InputEventsTest, AKeyAnotherClientHoldsIsTakenEvenOnceTheDisplaysHaveConnected)
{
    constexpr unsigned kF9 = 75;
    constexpr std::uint16_t kCanonicalF9 = 101;
    X11InputEvents desktop;
    // The displays facility used to put in an error handler of its own, process-wide, which
    // swallowed the refusal of every later grab.
    X11Displays displays;
    ASSERT_FALSE(displays.list().empty());
    ASSERT_FALSE(displays.capture(displays.list().front().id, {}).isNull());

    // Another client (a second connection of this test) holds F9.
    Display* other = XOpenDisplay(nullptr);
    ASSERT_TRUE(other);
    XGrabKey(other, int(kF9), AnyModifier, DefaultRootWindow(other), False, GrabModeAsync,
             GrabModeAsync);
    XSync(other, False);
    EXPECT_FALSE(desktop.registerHotKey(kCanonicalF9, 0, [] {})) << "taken by the other client";

    XUngrabKey(other, int(kF9), AnyModifier, DefaultRootWindow(other));
    XSync(other, False);
    EXPECT_TRUE(desktop.registerHotKey(kCanonicalF9, 0, [] {})) << "free again";
    XCloseDisplay(other);
}

TEST_F(X11InputEventsTest, MouseTalkButtonIsSeenAndHeldBack)
{
    X11InputEvents desktop;
    std::vector<PointerEvent> tapped;
    std::vector<PointerEvent> watched;
    const auto tap = desktop.installButtonTap([&](const PointerEvent& event) {
        tapped.push_back(event);
        return TapVerdict::swallow;
    });
    ASSERT_TRUE(tap);
    desktop.setButtonClaims(*tap, {mousebutton::kMiddle});
    desktop.addPointerMonitor([&](const PointerEvent& event) { watched.push_back(event); });

    m_typist.moveTo(200, 150);
    ASSERT_TRUE(waitUntil([&] { return desktop.pointerLocation() == QPointF(200, 150); }));
    m_typist.button(2, true);
    m_typist.button(2, false);
    ASSERT_TRUE(waitUntil([&] { return tapped.size() == 2; })) << watched.size();
    EXPECT_EQ(tapped[0].type, PointerEvent::Type::buttonDown);
    EXPECT_EQ(tapped[0].button, mousebutton::kMiddle);
    EXPECT_EQ(tapped[1].type, PointerEvent::Type::buttonUp);

    m_typist.button(1, true);
    m_typist.button(1, false);
    ASSERT_TRUE(waitUntil([&] { return m_fixture.mousePresses == 1; }));
    runEventLoopFor(100);
    EXPECT_EQ(m_fixture.mousePresses, 1) << "the middle button never reached the window";
    EXPECT_EQ(tapped.size(), 2u) << "the left button is not the tap's";
    EXPECT_GE(watched.size(), 5u); // the move and four button events
}

TEST_F(X11InputEventsTest, AClickAfterAWarpIsWhereThePointerIs)
{
    X11InputEvents desktop;
    std::vector<PointerEvent> presses;
    desktop.addPointerMonitor([&](const PointerEvent& event) {
        if (event.type == PointerEvent::Type::buttonDown)
            presses.push_back(event);
    });
    m_typist.moveTo(150, 120);
    ASSERT_TRUE(waitUntil([&] { return desktop.pointerLocation() == QPointF(150, 120); }));

    m_typist.warpTo(320, 240);
    m_typist.button(1, true);
    m_typist.button(1, false);
    ASSERT_TRUE(waitUntil([&] { return presses.size() == 1; }));
    EXPECT_EQ(presses[0].position, QPointF(320, 240));
    EXPECT_EQ(desktop.pointerLocation(), QPointF(320, 240));
}

// Whose window a click lands on: the focused fixture's is this process's; another program's
// window and the bare desktop are not.
TEST_F(X11InputEventsTest, ButtonEventsSayWhetherTheWindowUnderThePointerIsThisProcesss)
{
    using Over = PointerEvent::Over;
    QProcess other;
    other.start("xmessage", {"-geometry", "300x100+700+500", "another program"});
    ASSERT_TRUE(other.waitForStarted());
    // Found by its class: the toolkit of xmessage names no process on its window.
    ASSERT_TRUE(waitUntil([] {
        return runOutside("xdotool", {"search", "--onlyvisible", "--class", "^Xmessage$"});
    })) << "the other program's window did not show";

    X11InputEvents desktop;
    std::vector<PointerEvent> buttons;
    desktop.addPointerMonitor([&](const PointerEvent& event) {
        if (event.type == PointerEvent::Type::buttonDown ||
            event.type == PointerEvent::Type::buttonUp ||
            event.type == PointerEvent::Type::scrolled)
            buttons.push_back(event);
    });
    struct Case
    {
        const char* place;
        QPoint at;
        Over over;
    };
    const Case cases[] = {
        {"the fixture", m_fixture.mapToGlobal(m_fixture.rect().center()), Over::thisProcess},
        {"the other program's window", {960, 520}, Over::otherApplication},
        {"the bare desktop", {1500, 900}, Over::otherApplication},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.place);
        buttons.clear();
        m_typist.moveTo(each.at.x(), each.at.y());
        m_typist.button(1, true);
        m_typist.button(1, false);
        m_typist.button(5, true);
        m_typist.button(5, false);
        ASSERT_TRUE(waitUntil([&] { return buttons.size() == 3; }));
        for (const PointerEvent& event : buttons)
            EXPECT_EQ(event.over, each.over) << int(event.type);
    }
    other.kill();
    other.waitForFinished(kDeadlineMs);
}

// The paste chord posted by the program is its own; the same chord typed by another client
// through the very XTest device the program posts through (xdotool, a typist of this process on
// a connection of its own) or through another master keyboard is not, alone or interleaved.
TEST_F(X11InputEventsTest, TheProgramsOwnKeystrokesAreToldApartFromEveryoneElses)
{
    using Origin = KeyEvent::Origin;
    X11InputEvents desktop;
    std::vector<KeyEvent> seen;
    desktop.addKeyMonitor([&](const KeyEvent& event) { seen.push_back(event); });
    const auto ownPaste = [&] {
        return desktop.postKeystroke(keycode::kV, modifier::kControl).any();
    };
    const auto xdotool = [] { return runOutside("xdotool", {"key", "ctrl+v"}); };
    // Longer than a posted keystroke is remembered while it comes back: a busy machine's xdotool.
    const auto slowXdotool = [] {
        return runOutside("sh", {"-c", "sleep 2.5 && xdotool key ctrl+v"});
    };
    const auto otherMaster = [] { return runOutside(QUILLON_HAND_KEYBOARD, {"Control_L", "v"}); };
    const auto vEvents = [&](KeyEvent::Type type) {
        return std::count_if(seen.begin(), seen.end(), [type](const KeyEvent& event) {
            return event.keyCode == keycode::kV && event.type == type;
        });
    };
    // Its chord is done once the server has taken it in: the program's posted after it comes
    // after it, rather than between its Control and its V on the device both type through.
    const auto typistPaste = [&] {
        const auto releasesBefore = vEvents(KeyEvent::Type::keyUp);
        m_typist.key(kLeftControl, true);
        m_typist.key(kKeyV, true);
        m_typist.key(kKeyV, false);
        m_typist.key(kLeftControl, false);
        return waitUntil([&] {
            return vEvents(KeyEvent::Type::keyUp) > releasesBefore &&
                   desktop.physicalModifierFlags() == 0;
        });
    };
    struct Case
    {
        const char* label;
        std::vector<std::function<bool()>> presses;
        // Of the key-downs of V, in order of the enumeration.
        std::vector<Origin> origins;
    };
    const std::vector<Case> cases = {
        {"posted by the program", {ownPaste}, {Origin::thisProcess}},
        {"xdotool through the same XTest device", {xdotool}, {Origin::outside}},
        {"another connection of this process", {typistPaste}, {Origin::outside}},
        {"another master keyboard", {otherMaster}, {Origin::outside}},
        {"the program's right after another client's",
         {typistPaste, ownPaste},
         {Origin::outside, Origin::thisProcess}},
        {"xdotool's right after the program's",
         {ownPaste, xdotool},
         {Origin::outside, Origin::thisProcess}},
        {"a slow xdotool's right after the program's",
         {ownPaste, slowXdotool},
         {Origin::outside, Origin::thisProcess}},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.label);
        seen.clear();
        for (const auto& press : each.presses)
            ASSERT_TRUE(press());
        const auto expected = std::ptrdiff_t(each.origins.size());
        ASSERT_TRUE(waitUntil([&] {
            return vEvents(KeyEvent::Type::keyDown) == expected &&
                   vEvents(KeyEvent::Type::keyUp) == expected &&
                   desktop.physicalModifierFlags() == 0;
        }));
        std::vector<Origin> origins;
        for (const KeyEvent& event : seen) {
            if (event.keyCode == keycode::kV && event.type == KeyEvent::Type::keyDown) {
                origins.push_back(event.origin);
                EXPECT_TRUE(event.flags & modifier::kControl) << "the chord's Control is held";
            }
        }
        std::sort(origins.begin(), origins.end());
        EXPECT_EQ(origins, each.origins);
        // Each Control comes back with its V: as many of the program's as it posted.
        const auto ownControls = std::count_if(seen.begin(), seen.end(), [](const KeyEvent& e) {
            return e.type == KeyEvent::Type::flagsChanged && e.origin == Origin::thisProcess;
        });
        EXPECT_EQ(ownControls, 2 * std::count(origins.begin(), origins.end(), Origin::thisProcess));
    }
}

TEST_F(X11InputEventsTest, AControlHeldAcrossTheProgramsChordIsHeldUntilItsOwnRelease)
{
    using Origin = KeyEvent::Origin;
    X11InputEvents desktop;
    std::vector<KeyEvent> seen;
    desktop.addKeyMonitor([&](const KeyEvent& event) { seen.push_back(event); });
    testing::HandOnKeyboard hand;
    ASSERT_TRUE(hand.ok());
    const auto leftControlHeld = modifier::kControl | modifier::kLeftControl;
    const auto controlChanges = [&](Origin origin) {
        return std::count_if(seen.begin(), seen.end(), [origin](const KeyEvent& event) {
            return event.keyCode == keycode::kLeftControl && event.origin == origin;
        });
    };
    struct Case
    {
        const char* label;
        std::function<void(bool press)> control;
        // Whether the server still holds that Control once the program's chord is done: the
        // program's press never went down on the device another XTest client holds it on, and
        // its release ends that client's hold.
        bool heldAfterTheChord;
    };
    const std::vector<Case> cases = {
        {"the keyboard", [&](bool press) { hand.key(keycode::kLeftControl, press); }, true},
        {"another XTest client", [&](bool press) { m_typist.key(kLeftControl, press); }, false},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.label);
        seen.clear();
        each.control(true);
        ASSERT_TRUE(waitUntil([&] { return controlChanges(Origin::outside) == 1; }));
        ASSERT_TRUE(desktop.postKeystroke(keycode::kV, modifier::kControl).any());
        ASSERT_TRUE(waitUntil([&] {
            return std::any_of(seen.begin(), seen.end(), [](const KeyEvent& event) {
                return event.keyCode == keycode::kV && event.type == KeyEvent::Type::keyUp;
            });
        }));
        if (each.heldAfterTheChord) {
            ASSERT_TRUE(waitUntil([&] { return controlChanges(Origin::thisProcess) == 2; }));
            EXPECT_EQ(desktop.physicalModifierFlags(), leftControlHeld);
        } else {
            EXPECT_EQ(controlChanges(Origin::thisProcess), 0);
        }
        // The other XTest client's release comes to nothing: the server has the key up already.
        each.control(false);
        EXPECT_TRUE(waitUntil([&] { return controlChanges(Origin::outside) == 2; }))
            << "the end of the hold was never reported";
        EXPECT_EQ(seen.back().keyCode, keycode::kLeftControl);
        EXPECT_EQ(seen.back().flags, 0u);
        EXPECT_EQ(desktop.physicalModifierFlags(), 0u);
    }
}

TEST_F(X11InputEventsTest, LayoutNamesTheKeyThatTypesV)
{
    X11InputEvents desktop;
    EXPECT_EQ(desktop.characterOfKey(keycode::kV, 0), QStringLiteral("v"));
    EXPECT_EQ(desktop.characterOfKey(18, modifier::kShift), QStringLiteral("!"));
    EXPECT_FALSE(desktop.characterOfKey(122, 0)) << "F1 types nothing";
}

} // namespace
} // namespace quillon::platform
