// The shortcut field on a real (headless) X display: keys typed through XTest into the field's
// window, as a keyboard types them, are recorded by the capture and never reach the field.
#include "ui/components/ShortcutField.h"

#include "tests/support/EventLoopWaits.h"
#include "tests/ui/ShortcutFieldRow.h"

#include <QTest>

#include <gtest/gtest.h>

// Xlib last: its macros would break the Qt headers.
#include "tests/ui/desktop/XTestTyping.h"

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
using testing::kDeadlineMs;

class ShortcutFieldDesktopTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(QTest::qWaitForWindowActive(&m_row.window, kDeadlineMs)); }

    testing::ShortcutFieldRow m_row;
};

TEST_F(ShortcutFieldDesktopTest, TypedKeysRecordATalkKeyAndAToggleShortcut)
{
    QTest::mouseClick(m_row.talk->keyButton(), Qt::LeftButton);
    ASSERT_TRUE(m_row.talk->isActive());
    ASSERT_TRUE(testing::typeChord({XK_Alt_R}));
    const Shortcut rightAlt{kOption, std::nullopt, keycode::kRightOption};
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return m_row.desk.shortcuts.talk() == rightAlt; }, kDeadlineMs))
        << qPrintable(m_row.desk.shortcuts.talk().displayText());
    EXPECT_FALSE(m_row.talk->isActive());

    QTest::mouseClick(m_row.toggle->keyButton(), Qt::LeftButton);
    ASSERT_TRUE(m_row.toggle->isActive());
    // Space first: swallowed, it is refused and never clicks the focused key button.
    ASSERT_TRUE(testing::typeChord({XK_space}));
    EXPECT_TRUE(QTest::qWaitFor([&] { return m_row.capture.error().has_value(); }, kDeadlineMs));
    EXPECT_TRUE(m_row.toggle->isActive());
    ASSERT_TRUE(testing::typeChord({XK_Control_L, XK_r}));
    const Shortcut controlR{kControl, std::uint16_t(15), std::nullopt};
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return m_row.desk.shortcuts.toggle() == controlR; }, kDeadlineMs))
        << qPrintable(m_row.desk.shortcuts.toggle().displayText());
    EXPECT_FALSE(m_row.capture.error());
    EXPECT_FALSE(m_row.capture.active());
}

} // namespace
} // namespace quillon::ui
