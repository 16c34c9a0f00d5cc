// The shortcut field on a real (headless) X display: keys typed through XTest into the field's
// window, as a keyboard types them, are recorded by the capture and never reach the field.
#include "ui/ShortcutField.h"

#include "platform/linux/QtLocalKeyEvents.h"
#include "tests/ui/ShortcutDesk.h"

#include <QHBoxLayout>
#include <QTest>

#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <algorithm>
#include <initializer_list>

namespace quillon::ui {
namespace {

using namespace modifier;
using input::Shortcut;
using input::ShortcutKind;

constexpr int kDeadlineMs = 15'000;

class ShortcutFieldDesktopTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        auto* row = new QHBoxLayout(&m_window);
        row->addWidget(m_talk);
        row->addWidget(m_toggle);
        m_window.show();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&m_window, kDeadlineMs));
    }
    // Presses the keys in order and releases them in reverse, on a connection of its own through
    // the server's XTest keyboard, as a keyboard types them into the focused window.
    static bool type(std::initializer_list<KeySym> keys)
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

    testing::ShortcutDesk m_desk;
    platform::QtLocalKeyEvents m_windowKeys;
    input::ShortcutCapture m_capture{m_desk.shortcuts, m_windowKeys};
    QWidget m_window;
    ShortcutField* m_talk =
        new ShortcutField(ShortcutKind::talk, ShortcutField::Size::regular, m_capture, &m_window);
    ShortcutField* m_toggle =
        new ShortcutField(ShortcutKind::toggle, ShortcutField::Size::regular, m_capture, &m_window);
};

TEST_F(ShortcutFieldDesktopTest, TypedKeysRecordATalkKeyAndAToggleShortcut)
{
    QTest::mouseClick(m_talk->keyButton(), Qt::LeftButton);
    ASSERT_TRUE(m_talk->isActive());
    ASSERT_TRUE(type({XK_Alt_R}));
    const Shortcut rightAlt{kOption, std::nullopt, keycode::kRightOption};
    EXPECT_TRUE(QTest::qWaitFor([&] { return m_desk.shortcuts.talk() == rightAlt; }, kDeadlineMs))
        << qPrintable(m_desk.shortcuts.talk().displayText());
    EXPECT_FALSE(m_talk->isActive());

    QTest::mouseClick(m_toggle->keyButton(), Qt::LeftButton);
    ASSERT_TRUE(m_toggle->isActive());
    // Space first: swallowed, it is refused and never clicks the focused key button.
    ASSERT_TRUE(type({XK_space}));
    EXPECT_TRUE(QTest::qWaitFor([&] { return m_capture.error().has_value(); }, kDeadlineMs));
    EXPECT_TRUE(m_toggle->isActive());
    ASSERT_TRUE(type({XK_Control_L, XK_r}));
    const Shortcut controlR{kControl, std::uint16_t(15), std::nullopt};
    EXPECT_TRUE(QTest::qWaitFor([&] { return m_desk.shortcuts.toggle() == controlR; }, kDeadlineMs))
        << qPrintable(m_desk.shortcuts.toggle().displayText());
    EXPECT_FALSE(m_capture.error());
    EXPECT_FALSE(m_capture.active());
}

} // namespace
} // namespace quillon::ui
