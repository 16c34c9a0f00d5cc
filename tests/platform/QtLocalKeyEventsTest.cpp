// The program's own windows' key events: translated from their native codes, swallowed by a
// monitor that claims them, taken once per event, and the focus leaving a window.
#include "platform/linux/QtLocalKeyEvents.h"

#include <QKeyEvent>
#include <QTest>
#include <QWidget>
#include <QWindow>

#include <gtest/gtest.h>

namespace quillon::platform {
namespace {

using namespace modifier;

// X11 key codes by position.
constexpr quint32 kXRightAlt = 108;
constexpr quint32 kXLeftControl = 37;
constexpr quint32 kXR = 27;
constexpr quint32 kXEscape = 9;
// Sent with scan code 0 and Qt::Key_unknown, so this symbol is all that identifies the key; the
// same event without it is left to the window.
constexpr quint32 kFnKeySymbol = 0x100811D0;

// Counts the key presses that reach it.
class KeyTarget : public QWidget
{
public:
    int presses = 0;

protected:
    void keyPressEvent(QKeyEvent* event) override
    {
        ++presses;
        event->accept();
    }
};

// Keys go in through send and come out twice: in m_seen as the monitors get them, and in
// m_target.presses when nothing held them back.
class QtLocalKeyEventsTest : public ::testing::Test
{
protected:
    QtLocalKeyEventsTest()
    {
        m_target.setFocusPolicy(Qt::StrongFocus);
        // Showing the widget creates its native window; before that windowHandle() is null and
        // send would have no receiver.
        m_target.show();
        m_target.activateWindow();
        m_target.setFocus();
        // An ASSERT cannot be used in a constructor because it returns from the function, so a
        // failure here is recorded and the test body still runs.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&m_target));
    }
    // As the window system delivers it: to the window, which hands it to the focused widget.
    bool send(QEvent::Type type, int key, quint32 scanCode, Qt::KeyboardModifiers modifiers = {},
              quint32 symbol = 0)
    {
        QKeyEvent event(type, key, modifiers, scanCode, symbol, 0);
        // Qt creates events already accepted. Clearing the flag makes the return value mean that
        // something on the way really took the event.
        event.setAccepted(false);
        QCoreApplication::sendEvent(m_target.windowHandle(), &event);
        return event.isAccepted();
    }

    QtLocalKeyEvents m_keys;
    KeyTarget m_target;
    std::vector<KeyEvent> m_seen;
};

TEST_F(QtLocalKeyEventsTest, NativeCodesBecomeTheStoredOnes)
{
    // Claiming each event keeps it from the widget, so m_seen holds the translation of every send
    // below, in order.
    m_keys.addMonitor([this](const KeyEvent& event) {
        m_seen.push_back(event);
        return true;
    });
    // Qt's modifiers are left empty here, yet the row expected for this press has both Option
    // bits: they must come from the key itself.
    send(QEvent::KeyPress, Qt::Key_AltGr, kXRightAlt);
    send(QEvent::KeyRelease, Qt::Key_AltGr, kXRightAlt);
    send(QEvent::KeyPress, Qt::Key_Control, kXLeftControl, Qt::ControlModifier);
    send(QEvent::KeyPress, Qt::Key_R, kXR, Qt::ControlModifier);
    send(QEvent::KeyRelease, Qt::Key_R, kXR, Qt::ControlModifier);
    send(QEvent::KeyRelease, Qt::Key_Control, kXLeftControl);
    // Held before the filter went in: known from the window's modifiers only.
    send(QEvent::KeyPress, Qt::Key_Escape, kXEscape, Qt::AltModifier | Qt::MetaModifier);
    // Alt and Meta came with Escape only. This event carries no modifiers, so its expected flags
    // are kFunction alone, with nothing left over from the key before.
    send(QEvent::KeyPress, Qt::Key_unknown, 0, {}, kFnKeySymbol);

    using Type = KeyEvent::Type;
    struct Expected
    {
        Type type;
        std::uint16_t keyCode;
        std::uint64_t flags;
    };
    // One row per send above, in the same order. Keys that were pressed here give a general bit
    // and a side bit, such as kControl with kLeftControl. The Escape row has general bits only,
    // since the window's modifiers do not tell left from right.
    const Expected expected[] = {
        {Type::flagsChanged, keycode::kRightOption, kOption | kRightOption},
        {Type::flagsChanged, keycode::kRightOption, 0},
        {Type::flagsChanged, keycode::kLeftControl, kControl | kLeftControl},
        {Type::keyDown, 15, kControl | kLeftControl},
        {Type::keyUp, 15, kControl | kLeftControl},
        {Type::flagsChanged, keycode::kLeftControl, 0},
        {Type::keyDown, keycode::kEscape, kOption | kCommand},
        {Type::flagsChanged, keycode::kFunction, kFunction},
    };
    // The loop indexes expected by the size of m_seen, so a surplus event must end the test here.
    ASSERT_EQ(m_seen.size(), std::size(expected));
    for (std::size_t i = 0; i < m_seen.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(m_seen[i].type, expected[i].type);
        EXPECT_EQ(m_seen[i].keyCode, expected[i].keyCode);
        EXPECT_EQ(m_seen[i].flags, expected[i].flags);
    }
}

TEST_F(QtLocalKeyEventsTest, AClaimedKeyNeverReachesTheWidgetAndEachEventIsTakenOnce)
{
    bool claim = true;
    // The monitor reads claim by reference, so the test changes its answer between sends without
    // adding it again.
    const int token = m_keys.addMonitor([&](const KeyEvent& event) {
        m_seen.push_back(event);
        return claim;
    });
    send(QEvent::KeyPress, Qt::Key_R, kXR);
    EXPECT_EQ(m_target.presses, 0);
    claim = false;
    send(QEvent::KeyPress, Qt::Key_R, kXR);
    EXPECT_EQ(m_target.presses, 1);
    EXPECT_EQ(m_seen.size(), 2u) << "once at the window, not again at the widget";

    // With neither a scan code nor a symbol there is nothing to translate: the monitor is not
    // asked and m_seen stays at 2.
    send(QEvent::KeyPress, Qt::Key_unknown, 0);
    EXPECT_EQ(m_target.presses, 2) << "a key without a stored code is left to the window";
    EXPECT_EQ(m_seen.size(), 2u);

    m_keys.remove(token);
    send(QEvent::KeyPress, Qt::Key_R, kXR);
    EXPECT_EQ(m_seen.size(), 2u);
    EXPECT_EQ(m_target.presses, 3);
}

TEST_F(QtLocalKeyEventsTest, WhileAMonitorRunsTheWindowsShortcutsStandAside)
{
    const int token = m_keys.addMonitor([](const KeyEvent&) { return true; });
    // Accepting a ShortcutOverride tells Qt to deliver the combination as an ordinary key press
    // instead of firing a shortcut.
    EXPECT_TRUE(send(QEvent::ShortcutOverride, Qt::Key_R, kXR, Qt::ControlModifier));
    m_keys.remove(token);
    EXPECT_FALSE(send(QEvent::ShortcutOverride, Qt::Key_R, kXR, Qt::ControlModifier));
}

TEST_F(QtLocalKeyEventsTest, TheFocusLeavingAWindowIsTold)
{
    // The target must hold the focus first, or there would be none to lose when the other window
    // is activated.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&m_target));
    int resigned = 0;
    const int token = m_keys.addResignObserver([&] { ++resigned; });
    QWidget other;
    other.show();
    other.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    EXPECT_EQ(resigned, 1);
    m_keys.remove(token);
    // Here the focus leaves the other window in turn; the count stays at 1 because the observer
    // was removed.
    m_target.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&m_target));
    EXPECT_EQ(resigned, 1);
}

} // namespace
} // namespace quillon::platform
