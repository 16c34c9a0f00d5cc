// The shortcut field driven as a user does: clicks on the field and key events delivered to its
// window as the window system delivers them, through the real event filter into the real capture.
#include "ui/ShortcutField.h"

#include "platform/linux/QtLocalKeyEvents.h"
#include "services/L.h"
#include "tests/ui/ReducedMotion.h"
#include "tests/ui/ShortcutDesk.h"
#include "ui/Palette.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QTest>

#include <gtest/gtest.h>

namespace quillon::ui {
namespace {

using namespace modifier;
using input::Shortcut;
using input::ShortcutKind;

// X11 key codes by position.
constexpr quint32 kXRightAlt = 108;
constexpr quint32 kXLeftControl = 37;
constexpr quint32 kXR = 27;
constexpr quint32 kXSpace = 65;
constexpr quint32 kXEscape = 9;

class ShortcutFieldTest : public ::testing::Test
{
protected:
    ShortcutFieldTest()
    {
        auto* row = new QHBoxLayout(&m_window);
        row->addWidget(m_talk);
        row->addWidget(m_toggle);
        m_window.show();
        m_window.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&m_window));
    }
    void key(QEvent::Type type, int qtKey, quint32 scanCode, Qt::KeyboardModifiers modifiers = {})
    {
        QKeyEvent event(type, qtKey, modifiers, scanCode, 0, 0);
        QCoreApplication::sendEvent(m_window.windowHandle(), &event);
    }
    void tap(int qtKey, quint32 scanCode, Qt::KeyboardModifiers modifiers = {})
    {
        key(QEvent::KeyPress, qtKey, scanCode, modifiers);
        key(QEvent::KeyRelease, qtKey, scanCode, modifiers);
    }
    void click(ShortcutField* field) { QTest::mouseClick(field->keyButton(), Qt::LeftButton); }
    QString shown(const ShortcutField* field) const { return field->keyButton()->shownText(); }

    testing::ReducedMotion m_still;
    testing::ShortcutDesk m_desk;
    platform::QtLocalKeyEvents m_windowKeys;
    input::ShortcutCapture m_capture{m_desk.shortcuts, m_windowKeys};
    QWidget m_window;
    ShortcutField* m_talk =
        new ShortcutField(ShortcutKind::talk, ShortcutField::Size::regular, m_capture, &m_window);
    ShortcutField* m_toggle =
        new ShortcutField(ShortcutKind::toggle, ShortcutField::Size::regular, m_capture, &m_window);
};

TEST_F(ShortcutFieldTest, RightAltPressedAndReleasedAloneBecomesTheTalkKey)
{
    EXPECT_EQ(shown(m_talk), Shortcut::defaultTalk().displayText());
    click(m_talk);
    EXPECT_TRUE(m_talk->isActive());
    EXPECT_FALSE(m_toggle->isActive());
    EXPECT_TRUE(m_desk.shortcuts.isCapturing());
    EXPECT_EQ(shown(m_talk), L("main.key.press"));

    const Shortcut rightAlt{kOption, std::nullopt, keycode::kRightOption};
    key(QEvent::KeyPress, Qt::Key_AltGr, kXRightAlt);
    EXPECT_EQ(shown(m_talk), rightAlt.displayText()) << "the modifiers held so far";
    key(QEvent::KeyRelease, Qt::Key_AltGr, kXRightAlt);

    EXPECT_EQ(m_desk.shortcuts.talk(), rightAlt);
    EXPECT_EQ(input::Shortcuts::load("talkShortcut"), rightAlt);
    EXPECT_FALSE(m_talk->isActive());
    EXPECT_FALSE(m_desk.shortcuts.isCapturing());
    EXPECT_EQ(shown(m_talk), rightAlt.displayText());
}

TEST_F(ShortcutFieldTest, EscapeAndASecondClickEndTheCaptureWithoutStoring)
{
    click(m_toggle);
    tap(Qt::Key_Escape, kXEscape);
    EXPECT_FALSE(m_toggle->isActive());
    click(m_toggle);
    ASSERT_TRUE(m_toggle->isActive());
    click(m_toggle);
    EXPECT_FALSE(m_toggle->isActive());
    EXPECT_EQ(m_desk.shortcuts.toggle(), Shortcut::defaultToggle());
    EXPECT_FALSE(input::Shortcuts::load("toggleShortcut"));
    EXPECT_FALSE(m_capture.error());
    EXPECT_EQ(shown(m_toggle), Shortcut::defaultToggle().displayText());
}

TEST_F(ShortcutFieldTest, ARefusedToggleLeavesTheCaptureRunningUntilAGoodOne)
{
    click(m_toggle);
    // Space alone: were it to reach the focused key button, the button would click and stop.
    tap(Qt::Key_Space, kXSpace);
    ASSERT_TRUE(m_capture.error());
    EXPECT_EQ(m_capture.error()->kind, ShortcutKind::toggle);
    EXPECT_EQ(m_capture.error()->text, L("main.key.invalidToggle"));
    EXPECT_TRUE(m_toggle->isActive());
    EXPECT_EQ(shown(m_toggle), L("main.key.press"));

    key(QEvent::KeyPress, Qt::Key_Control, kXLeftControl, Qt::ControlModifier);
    tap(Qt::Key_R, kXR, Qt::ControlModifier);
    const Shortcut controlR{kControl, std::uint16_t(15), std::nullopt};
    EXPECT_EQ(m_desk.shortcuts.toggle(), controlR);
    EXPECT_FALSE(m_capture.error());
    EXPECT_FALSE(m_toggle->isActive());
    key(QEvent::KeyRelease, Qt::Key_Control, kXLeftControl);
    EXPECT_EQ(m_desk.shortcuts.toggle(), controlR) << "the release after the store is the window's";
}

TEST_F(ShortcutFieldTest, TheResetButtonShowsOnlyForAChangedShortcutAtRest)
{
    const Shortcut f6{0, std::uint16_t(97), std::nullopt};
    struct Case
    {
        const char* name;
        std::optional<Shortcut> stored;
        bool capturing;
        bool resetShown;
    };
    const Case cases[] = {
        {"the default", std::nullopt, false, false},
        {"the default, capturing", std::nullopt, true, false},
        {"changed", f6, false, true},
        {"changed, capturing", f6, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(input::ShortcutCapture::setToggle(
            m_desk.shortcuts, c.stored.value_or(Shortcut::defaultToggle())));
        if (c.capturing)
            click(m_toggle);
        EXPECT_EQ(m_toggle->resetButton()->isVisible(), c.resetShown);
        m_capture.stop();
    }
    ASSERT_TRUE(m_toggle->resetButton()->isVisible());
    QTest::mouseClick(m_toggle->resetButton(), Qt::LeftButton);
    EXPECT_EQ(m_desk.shortcuts.toggle(), Shortcut::defaultToggle());
    EXPECT_FALSE(m_toggle->resetButton()->isVisible());
    EXPECT_EQ(shown(m_toggle), Shortcut::defaultToggle().displayText());
}

TEST_F(ShortcutFieldTest, AFieldThatDisappearsWhileCapturingEndsTheCapture)
{
    click(m_talk);
    m_talk->hide();
    EXPECT_FALSE(m_capture.active());
    EXPECT_FALSE(m_desk.shortcuts.isCapturing());

    click(m_toggle);
    delete m_toggle;
    EXPECT_FALSE(m_capture.active());
    tap(Qt::Key_Space, kXSpace);
    EXPECT_FALSE(m_capture.error()) << "the keys go to the window again";
}

TEST_F(ShortcutFieldTest, TheFocusMovingToAnotherWindowEndsTheCapture)
{
    click(m_talk);
    ASSERT_TRUE(m_talk->isActive());
    QWidget other;
    other.show();
    other.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    EXPECT_FALSE(m_talk->isActive());
    EXPECT_FALSE(m_desk.shortcuts.isCapturing());
    EXPECT_EQ(shown(m_talk), Shortcut::defaultTalk().displayText());
}

TEST_F(ShortcutFieldTest, ADisabledFieldIsFadedAndCannotBeginACapture)
{
    m_talk->setEnabled(false);
    click(m_talk);
    EXPECT_FALSE(m_capture.active());
    const auto* fade = qobject_cast<const QGraphicsOpacityEffect*>(m_talk->graphicsEffect());
    ASSERT_TRUE(fade);
    EXPECT_TRUE(fade->isEnabled());
    EXPECT_DOUBLE_EQ(fade->opacity(), ShortcutField::kDisabledOpacity);
    m_talk->setEnabled(true);
    EXPECT_FALSE(fade->isEnabled());
}

TEST_F(ShortcutFieldTest, ACaptureIsDrawnInTheBrandColour)
{
    // Inside the box, clear of the border, the text and the bottom bar.
    const auto fill = [this] { return m_talk->keyButton()->grab().toImage().pixelColor(6, 6); };
    const QColor rest = fill();
    EXPECT_EQ(rest, palette::kCanvas.in(*m_talk->keyButton()));
    click(m_talk);
    const QColor capturing = fill();
    EXPECT_NE(capturing, rest);
    EXPECT_GT(capturing.red() - capturing.blue(), rest.red() - rest.blue()) << "tinted with brand";
    m_capture.stop();
    EXPECT_EQ(fill(), rest);
}

TEST_F(ShortcutFieldTest, TheKeyButtonKeepsItsMinimumAndGrowsWithItsText)
{
    ShortcutField large(ShortcutKind::pasteLast, ShortcutField::Size::large, m_capture);
    struct Case
    {
        const char* name;
        ShortcutField* field;
        QSize minimum;
    };
    const Case cases[] = {
        {"regular", m_talk, {112, 34}},
        {"large", &large, {128, 40}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.field->keyButton()->sizeHint(), c.minimum) << "a short shortcut";
        m_capture.begin(c.field->kind());
        const QSize capturing = c.field->keyButton()->sizeHint();
        EXPECT_GT(capturing.width(), c.minimum.width()) << "the dot and the placeholder";
        EXPECT_EQ(capturing.height(), c.minimum.height());
        m_capture.stop();
    }
}

} // namespace
} // namespace quillon::ui
