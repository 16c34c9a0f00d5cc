// The shortcut field driven as a user does: clicks on the field and key events delivered to its
// window as the window system delivers them, through the real event filter into the real capture.
#include "ui/components/ShortcutField.h"

#include "services/L.h"
#include "tests/support/VirtualAnimationClock.h"
#include "tests/ui/ReducedMotion.h"
#include "tests/ui/ShortcutFieldRow.h"
#include "ui/looks/Palette.h"

#include <QGraphicsOpacityEffect>
#include <QKeyEvent>
#include <QTest>

#include <cstdlib>
#include <numbers>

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

// Members are built in declaration order, so motion is already reduced when the row creates and
// shows its window, and it stays reduced until the row is gone.
class ShortcutFieldTest : public ::testing::Test
{
protected:
    ShortcutFieldTest()
    {
        // The focus moving to another window ends a capture, so a test may begin only once this
        // window is active. The check is an EXPECT because a constructor cannot hold gtest's
        // ASSERT macros; on failure the body still runs.
        m_row.window.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&m_row.window));
    }
    void key(QEvent::Type type, int qtKey, quint32 scanCode, Qt::KeyboardModifiers modifiers = {})
    {
        // The event goes to the QWindow behind the widget, not to a widget, so it passes the
        // filter that feeds the capture before any focused child could see it. The position code
        // travels as the native scan code; the native virtual key and modifiers stay 0. sendEvent
        // returns after delivery, so a test can check the result on its next line.
        QKeyEvent event(type, qtKey, modifiers, scanCode, 0, 0);
        QCoreApplication::sendEvent(m_row.window.windowHandle(), &event);
    }
    void tap(int qtKey, quint32 scanCode, Qt::KeyboardModifiers modifiers = {})
    {
        // Press and release carry the same modifiers, which suits an ordinary key. A modifier that
        // has to stay down around another key is sent with two separate calls of key().
        key(QEvent::KeyPress, qtKey, scanCode, modifiers);
        key(QEvent::KeyRelease, qtKey, scanCode, modifiers);
    }
    void click(ShortcutField* field) { QTest::mouseClick(field->keyButton(), Qt::LeftButton); }
    QString shown(const ShortcutField* field) const { return field->keyButton()->shownText(); }

    testing::ReducedMotion m_still;
    testing::ShortcutFieldRow m_row;
};

TEST_F(ShortcutFieldTest, RightAltPressedAndReleasedAloneBecomesTheTalkKey)
{
    EXPECT_EQ(shown(m_row.talk), Shortcut::defaultTalk().displayText());
    click(m_row.talk);
    EXPECT_TRUE(m_row.talk->isActive());
    EXPECT_FALSE(m_row.toggle->isActive());
    EXPECT_TRUE(m_row.desk.shortcuts.isCapturing());
    EXPECT_EQ(shown(m_row.talk), L("main.key.press"));

    // The second member is the key and the third a modifier standing alone. This shortcut has no
    // key, whereas Control+R further down has a key and no lone modifier.
    const Shortcut rightAlt{kOption, std::nullopt, keycode::kRightOption};
    // The press carries no modifier flags, so the Option shown next has to come from the key
    // itself. It is only displayed at this point; the release is what stores it, since another key
    // could still have followed.
    key(QEvent::KeyPress, Qt::Key_AltGr, kXRightAlt);
    EXPECT_EQ(shown(m_row.talk), rightAlt.displayText()) << "the modifiers held so far";
    key(QEvent::KeyRelease, Qt::Key_AltGr, kXRightAlt);

    EXPECT_EQ(m_row.desk.shortcuts.talk(), rightAlt);
    // The line above reads the current value and this one reads back the setting, so a change that
    // was applied but not written would fail here.
    EXPECT_EQ(input::Shortcuts::load("talkShortcut"), rightAlt);
    EXPECT_FALSE(m_row.talk->isActive());
    EXPECT_FALSE(m_row.desk.shortcuts.isCapturing());
    EXPECT_EQ(shown(m_row.talk), rightAlt.displayText());
}

TEST_F(ShortcutFieldTest, EscapeAndASecondClickEndTheCaptureWithoutStoring)
{
    click(m_row.toggle);
    tap(Qt::Key_Escape, kXEscape);
    EXPECT_FALSE(m_row.toggle->isActive());
    click(m_row.toggle);
    // Were no capture running here, the next click would begin one instead of ending it, and the
    // checks after it would mislead; so the test stops at once.
    ASSERT_TRUE(m_row.toggle->isActive());
    click(m_row.toggle);
    EXPECT_FALSE(m_row.toggle->isActive());
    EXPECT_EQ(m_row.desk.shortcuts.toggle(), Shortcut::defaultToggle());
    // A current value equal to the default does not prove that nothing was written. The empty
    // result of load does: neither way of ending the capture stored even the default.
    EXPECT_FALSE(input::Shortcuts::load("toggleShortcut"));
    EXPECT_FALSE(m_row.capture.error());
    EXPECT_EQ(shown(m_row.toggle), Shortcut::defaultToggle().displayText());
}

TEST_F(ShortcutFieldTest, ARefusedToggleLeavesTheCaptureRunningUntilAGoodOne)
{
    click(m_row.toggle);
    // Space alone: were it to reach the focused key button, the button would click and stop.
    tap(Qt::Key_Space, kXSpace);
    // This has to be an ASSERT because the next two lines dereference the optional error.
    ASSERT_TRUE(m_row.capture.error());
    EXPECT_EQ(m_row.capture.error()->kind, ShortcutKind::toggle);
    EXPECT_EQ(m_row.capture.error()->text, L("main.key.invalidToggle"));
    EXPECT_TRUE(m_row.toggle->isActive());
    EXPECT_EQ(shown(m_row.toggle), L("main.key.press"));

    // Control stays down while R is tapped. R goes in with the X11 code 27 and is expected in the
    // shortcut as 15, so the capture has to translate positions into the shortcut's own key codes.
    key(QEvent::KeyPress, Qt::Key_Control, kXLeftControl, Qt::ControlModifier);
    tap(Qt::Key_R, kXR, Qt::ControlModifier);
    const Shortcut controlR{kControl, std::uint16_t(15), std::nullopt};
    EXPECT_EQ(m_row.desk.shortcuts.toggle(), controlR);
    EXPECT_FALSE(m_row.capture.error());
    EXPECT_FALSE(m_row.toggle->isActive());
    // Control comes up after the capture has ended. If it were still taken as input, a modifier
    // released alone could replace the Control+R just stored.
    key(QEvent::KeyRelease, Qt::Key_Control, kXLeftControl);
    EXPECT_EQ(m_row.desk.shortcuts.toggle(), controlR)
        << "the release after the store is the window's";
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
    // The button needs both conditions: a value other than the default and no capture running. The
    // four rows are all their combinations. The last row has to leave a changed shortcut, because
    // the checks after the loop click its reset button.
    const Case cases[] = {
        {"the default", std::nullopt, false, false},
        {"the default, capturing", std::nullopt, true, false},
        {"changed", f6, false, true},
        {"changed, capturing", f6, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // All rows share one fixture, so each sets its own shortcut first, the default where none
        // is given, and stops the capture at its end. Otherwise the click in the next capturing
        // row would end a capture rather than begin one.
        ASSERT_TRUE(input::ShortcutCapture::setToggle(
            m_row.desk.shortcuts, c.stored.value_or(Shortcut::defaultToggle())));
        if (c.capturing)
            click(m_row.toggle);
        EXPECT_EQ(m_row.toggle->resetButton()->isVisible(), c.resetShown);
        m_row.capture.stop();
    }
    ASSERT_TRUE(m_row.toggle->resetButton()->isVisible());
    QTest::mouseClick(m_row.toggle->resetButton(), Qt::LeftButton);
    EXPECT_EQ(m_row.desk.shortcuts.toggle(), Shortcut::defaultToggle());
    EXPECT_FALSE(m_row.toggle->resetButton()->isVisible());
    EXPECT_EQ(shown(m_row.toggle), Shortcut::defaultToggle().displayText());
}

TEST_F(ShortcutFieldTest, AFieldThatDisappearsWhileCapturingEndsTheCapture)
{
    click(m_row.talk);
    m_row.talk->hide();
    EXPECT_FALSE(m_row.capture.active());
    EXPECT_FALSE(m_row.desk.shortcuts.isCapturing());

    click(m_row.toggle);
    // Deleting a child takes it out of its parent's list, so the window does not destroy it a
    // second time. The row's toggle pointer dangles from here on and must not be used again in
    // this test.
    delete m_row.toggle;
    EXPECT_FALSE(m_row.capture.active());
    // Space alone is what a running toggle capture refuses with an error. No error therefore shows
    // that the key did not reach a capture.
    tap(Qt::Key_Space, kXSpace);
    EXPECT_FALSE(m_row.capture.error()) << "the keys go to the window again";
}

TEST_F(ShortcutFieldTest, TheFocusMovingToAnotherWindowEndsTheCapture)
{
    click(m_row.talk);
    ASSERT_TRUE(m_row.talk->isActive());
    QWidget other;
    other.show();
    other.activateWindow();
    // Activation is asynchronous, so the capture's state means nothing until the other window has
    // really become active.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    EXPECT_FALSE(m_row.talk->isActive());
    EXPECT_FALSE(m_row.desk.shortcuts.isCapturing());
    EXPECT_EQ(shown(m_row.talk), Shortcut::defaultTalk().displayText());
}

TEST_F(ShortcutFieldTest, ADisabledFieldIsFadedAndCannotBeginACapture)
{
    // In Qt, disabling a widget also disables its children, so the click on the key button inside
    // must have no effect.
    m_row.talk->setEnabled(false);
    click(m_row.talk);
    EXPECT_FALSE(m_row.capture.active());
    const auto* fade = qobject_cast<const QGraphicsOpacityEffect*>(m_row.talk->graphicsEffect());
    ASSERT_TRUE(fade);
    EXPECT_TRUE(fade->isEnabled());
    EXPECT_DOUBLE_EQ(fade->opacity(), ShortcutField::kDisabledOpacity);
    m_row.talk->setEnabled(true);
    // The same effect object is still there after enabling, merely switched off. The pointer taken
    // above would dangle if the field removed its effect instead.
    EXPECT_FALSE(fade->isEnabled());
}

TEST_F(ShortcutFieldTest, ACaptureIsDrawnInTheBrandColour)
{
    // Inside the box, clear of the border, the text and the bottom bar.
    const auto fill = [this] { return m_row.talk->keyButton()->grab().toImage().pixelColor(6, 6); };
    const QColor rest = fill();
    EXPECT_EQ(rest, palette::kCanvas.in(*m_row.talk->keyButton()));
    click(m_row.talk);
    const QColor capturing = fill();
    EXPECT_NE(capturing, rest);
    // Red less blue measures how warm the colour is, so a fill that only became lighter or darker
    // by the same amount in each channel would not pass.
    EXPECT_GT(capturing.red() - capturing.blue(), rest.red() - rest.blue()) << "tinted with brand";
    m_row.capture.stop();
    EXPECT_EQ(fill(), rest);
}

TEST_F(ShortcutFieldTest, TheKeyButtonKeepsItsMinimumAndGrowsWithItsText)
{
    // F6 alone: short in every naming, where Linux writes the default as "Ctrl+Alt+V".
    m_row.desk.shortcuts.save(ShortcutKind::pasteLast,
                              Shortcut{0, std::uint16_t(97), std::nullopt});
    // This field shares the row's capture, which outlives it as a fixture member. It is made for
    // the paste shortcut because that one was just set to a short text.
    ShortcutField large(ShortcutKind::pasteLast, ShortcutField::Size::large, m_row.capture);
    struct Case
    {
        const char* name;
        ShortcutField* field;
        QSize minimum;
    };
    const Case cases[] = {
        {"regular", m_row.talk, {112, 34}},
        {"large", &large, {128, 40}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.field->keyButton()->sizeHint(), c.minimum) << "a short shortcut";
        // The capture begins directly by kind, since the large field is never shown and so is not
        // clicked. The button must widen for the placeholder but keep its height, so that a row
        // does not jump when a capture starts.
        m_row.capture.begin(c.field->kind());
        const QSize capturing = c.field->keyButton()->sizeHint();
        EXPECT_GT(capturing.width(), c.minimum.width()) << "the dot and the placeholder";
        EXPECT_EQ(capturing.height(), c.minimum.height());
        m_row.capture.stop();
    }
}

namespace {

// The key button drawn alone on a transparent ground, so that its shape shows in the alpha.
QImage drawnAlone(const ShortcutKeyButton& button)
{
    QImage image(button.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    // Passing DrawChildren alone leaves out the window background, so whatever the button does not
    // paint keeps alpha 0. The image has a pixel ratio of 1, so one point is one pixel whatever
    // the screen. render() is not const, hence the cast.
    const_cast<ShortcutKeyButton&>(button).render(&image, {}, {}, QWidget::DrawChildren);
    return image;
}

bool near(const QColor& seen, const QColor& expected)
{
    // The alpha limit matters as much as the colours: pixelColor undoes the premultiplication, so
    // a faint brand tint could otherwise match the full brand colour.
    constexpr int kTolerance = 3;
    return std::abs(seen.red() - expected.red()) <= kTolerance &&
           std::abs(seen.green() - expected.green()) <= kTolerance &&
           std::abs(seen.blue() - expected.blue()) <= kTolerance && seen.alpha() >= 250;
}

// The area cut off the top-left corner by the rounding, in square pixels.
double cornerCut(const QImage& image, int side)
{
    // Each pixel adds the share of it left uncovered: 0 if opaque, 1 if clear, 0.5 if half covered
    // by the smoothed edge. The sum is the area outside the arc.
    double cut = 0;
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x)
            cut += 1 - image.pixelColor(x, y).alphaF();
    return cut;
}

} // namespace

TEST_F(ShortcutFieldTest, TheKeyButtonAtRestIsDrawnToItsMeasures)
{
    ShortcutField large(ShortcutKind::toggle, ShortcutField::Size::large, m_row.capture);
    // Away from the pointer, which would draw it hovered.
    large.move(m_row.window.geometry().bottomRight() + QPoint(100, 100));
    large.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&large));
    struct Case
    {
        const char* name;
        ShortcutField* field;
        double radius;
    };
    const Case cases[] = {{"regular", m_row.talk, 9}, {"large", &large, 10}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ShortcutKeyButton& button = *c.field->keyButton();
        const QColor line = palette::kLine.in(button);
        const QColor canvas = palette::kCanvas.in(button);
        // The layout applies a new size hint only when events run, so the measures are taken after
        // the button has reached it.
        ASSERT_TRUE(QTest::qWaitFor([&] { return button.size() == button.sizeHint(); }));
        const QImage rest = drawnAlone(button);
        const int w = rest.width();
        const int h = rest.height();
        // A square of side r less a quarter circle of radius r leaves r²(1 − π/4): about 17.4 for
        // radius 9 and 21.5 for radius 10. The square summed is two pixels larger than the radius,
        // so it holds the whole arc and adds only opaque pixels.
        EXPECT_NEAR(cornerCut(rest, int(c.radius) + 2),
                    c.radius * c.radius * (1 - std::numbers::pi / 4), 1.5)
            << "corner radius";
        EXPECT_TRUE(near(rest.pixelColor(0, h / 2), line)) << "a border of one point";
        EXPECT_TRUE(near(rest.pixelColor(1, h / 2), canvas)) << "filled with the canvas";
        // In a button 34 high the bar fills rows 32 and 33. Row 33 also holds the border, so row
        // 32 is the one that proves the bar and row 31 the one that limits it.
        EXPECT_TRUE(near(rest.pixelColor(w / 2, h - 2), line)) << "the bar two points high";
        EXPECT_TRUE(near(rest.pixelColor(w / 2, h - 3), canvas)) << "and no higher";
        // The bar's ends are round: full height a point in from where it starts.
        EXPECT_LT(rest.pixelColor(2, h - 2).alpha(), 40) << "the bar starts three points in";
        // In this row the rounded box itself begins only at about column 4, so the paint in column
        // 3 belongs to the bar, which the box's corner must not clip.
        EXPECT_GT(rest.pixelColor(3, h - 2).alpha(), 150) << "with a round end";
        EXPECT_TRUE(near(rest.pixelColor(4, h - 2), line)) << "and its full height";
        // Column w − 5 mirrors column 4, as the last column is w − 1.
        EXPECT_TRUE(near(rest.pixelColor(w - 5, h - 2), line)) << "to its other end";
    }
}

TEST_F(ShortcutFieldTest, TheCapturingKeyButtonIsDrawnToItsMeasures)
{
    const ShortcutKeyButton& button = *m_row.talk->keyButton();
    m_row.capture.begin(ShortcutKind::talk);
    // The page's layout gives the button the width of the dot and the placeholder.
    ASSERT_TRUE(QTest::qWaitFor([&] { return button.size() == button.sizeHint(); }));
    ASSERT_TRUE(m_row.talk->isActive());
    const QImage active = drawnAlone(button);
    const int h = active.height();
    const QColor brand = palette::brand();
    EXPECT_TRUE(near(active.pixelColor(0, h / 2), brand)) << "a brand border";
    // The border covers column 0 and half of column 1. The other half shows the inside at 0.08,
    // which gives 0.5 + 0.04 = 0.54.
    EXPECT_NEAR(active.pixelColor(1, h / 2).alphaF(), 0.5 + 0.5 * 0.08, 0.12)
        << "one and a half points wide";
    EXPECT_NEAR(active.pixelColor(2, h / 2).alphaF(), 0.08, 0.03) << "brand at 0.08 inside";
    EXPECT_LT(active.pixelColor(3, h - 2).alpha(), 40) << "no bar while capturing";

    // The dot: the first run of brand across the middle, seven points wide.
    int start = 3;
    // The scan starts at column 3, past the border and the fill pixel checked above, and gives up
    // at the middle if no dot is found.
    while (start < active.width() / 2 && !near(active.pixelColor(start, h / 2), brand))
        ++start;
    int end = start;
    // Edge pixels count when at least half covered, so smoothing can move the measured width by
    // about a pixel, which the tolerance allows.
    while (end < active.width() && active.pixelColor(end, h / 2).alpha() >= 128)
        ++end;
    EXPECT_NEAR(end - start, 7, 1) << "the dot's width";
}

TEST_F(ShortcutFieldTest, TheCaptureDotBlinksBetweenFullAndDimmedEveryPointSixSeconds)
{
    // The fixture reduces motion for every test; this one needs the blink, so it turns motion on
    // again before the capture begins.
    m_still.appearance.reducesMotion = false;
    testing::VirtualAnimationClock clock;
    m_row.capture.begin(ShortcutKind::talk);
    clock.step(std::chrono::milliseconds(0));
    const ShortcutKeyButton& button = *m_row.talk->keyButton();
    // Eased in and out: a quarter into a phase it has gone an eighth of the way.
    clock.play({{150, 0.125}, {300, 0.5}, {600, 1}, {900, 0.5}, {1200, 0}, {1350, 0.125}},
               [&](const testing::VirtualAnimationClock::Frame& frame) {
                   SCOPED_TRACE(frame.atMs);
                   // An amount of 0 is full opacity and 1 is dimmed to 0.3. At 150 ms the dot is
                   // at 1 − 0.7 × 0.125 = 0.9125, at 600 ms at 0.3 and at 1200 ms at 1 again; 1350
                   // ms repeats the value of 150 ms, which shows that the blink goes on.
                   EXPECT_NEAR(button.dotOpacity(), 1 - 0.7 * frame.amount, 0.02);
               });
    m_row.capture.stop();
    // Stopping puts the dot back to full at once, wherever in the blink it was.
    EXPECT_DOUBLE_EQ(button.dotOpacity(), 1);
}

} // namespace
} // namespace quillon::ui
