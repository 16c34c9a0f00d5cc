// The pointer tab over in-memory settings and a health monitor on the simulated desktop: the rows
// of each mode, the accessibility asked for when hold is chosen without it, the hold key's
// conflict with the talk shortcut, the sensitivity at its ends, and the colour swatches.

#include "ui/settings/PointerPage.h"

#include "core/VirtualTime.h"
#include "input/HealthMonitor.h"
#include "platform/KeyCodes.h"
#include "platform/Paths.h"
#include "platform/linux/JsonFileDefaults.h"
#include "platform/sim/SimWorkspace.h"
#include "services/L.h"
#include "tests/ui/ShortcutDesk.h"
#include "ui/components/Buttons.h"
#include "ui/components/PageLayout.h"
#include "ui/looks/KeyText.h"
#include "ui/looks/KeyTextLabel.h"
#include "ui/looks/Palette.h"
#include "ui/looks/PaletteText.h"
#include "ui/settings/PointerTryArea.h"
#include "ui/settings/Prefs.h"
#include "ui/settings/SensitivitySlider.h"
#include "ui/settings/SettingsControls.h"

#include <QCoreApplication>
#include <QLayout>
#include <QSlider>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using namespace quillon;
using namespace quillon::ui;

namespace {

// Settings live in the desk's store, and the accessibility source reads m_accessibility. A test
// writes its settings first and then calls page(), or changes the flag and calls check() while a
// page stands.
class PointerTab : public ::testing::Test
{
protected:
    PointerTab()
    {
        m_language.preferredLanguages = QStringList{QStringLiteral("en")};
        m_health.sources.accessibilityOn = [this] { return m_accessibility; };
        m_hooks.fixes.accessibility = [this] { ++m_asked; };
        // The monitor has reported once before a test builds its first page.
        check();
    }
    void check()
    {
        m_health.refresh(false);
        m_time.runPending();
        settle();
    }
    // Delivers only the deferred deletions, which would otherwise wait for an event loop. Tests
    // call it after a change that makes the page replace its rows, and then ask the page for its
    // widgets again.
    void settle() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }
    platform::Defaults& store() { return *m_desk.store; }
    std::unique_ptr<PointerPage> page()
    {
        return std::make_unique<PointerPage>(m_prefs, m_health, m_desk.shortcuts, m_hooks);
    }

    VirtualTime m_time;
    LocalisationHooks m_language;
    quillon::testing::ShortcutDesk m_desk;
    platform::sim::SimWorkspace m_workspace;
    // Takes references to members above it, so it has to stay below them.
    input::HealthMonitor m_health{m_desk.shortcuts, m_workspace};
    Prefs m_prefs;
    PermissionHooks m_hooks;
    bool m_accessibility = true;
    int m_asked = 0;
};

TEST_F(PointerTab, EachModeShowsItsOwnRows)
{
    const struct
    {
        const char* mode;
        bool key, sensitivity, laser;
    } cases[] = {
        {"off", false, false, false},
        {"auto", false, true, true},
        {"hold", true, false, true},
        {"anything else reads as auto", false, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        // The mode is stored before the page is built. An unknown word is stored as it is and has
        // to give the same rows as "auto".
        store().setString("pointerMode", QString::fromLatin1(c.mode));
        const auto shown = page();
        EXPECT_EQ(shown->keyPicker() != nullptr, c.key);
        EXPECT_EQ(shown->sensitivitySlider() != nullptr, c.sensitivity);
        EXPECT_EQ(shown->laserToggle() != nullptr, c.laser);
        // The red swatch stands for the whole row of colours, which comes and goes with the laser
        // toggle.
        EXPECT_EQ(shown->swatch(PointerColor::red) != nullptr, c.laser);
        EXPECT_TRUE(shown->notices().empty());
    }
}

TEST_F(PointerTab, EachPointingModeHasItsPracticeAreaAndTheHoldOneNamesTheKey)
{
    const struct
    {
        const char* mode;
        const char* key;
        // No hint means that the mode has no practice area.
        std::optional<QString> hint;
    } cases[] = {
        {"off", "option", std::nullopt},
        {"auto", "option", L("main.ptr.tryHint")},
        {"hold", "option", L("ptrmode.tryHint", {PointerHoldKey(PointerHoldKey::option).label()})},
        {"hold", "rightCommand",
         L("ptrmode.tryHint", {PointerHoldKey(PointerHoldKey::rightCommand).label()})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1, %2").arg(c.mode, c.key).toStdString());
        store().setString("pointerMode", QString::fromLatin1(c.mode));
        store().setString("pointerHoldKey", QString::fromLatin1(c.key));
        const auto shown = page();
        // An ASSERT, as the area is used below; the mode "off" goes no further.
        ASSERT_EQ(shown->tryArea() != nullptr, c.hint.has_value());
        if (!c.hint)
            continue;
        EXPECT_EQ(shown->tryArea()->accessibleName(), *c.hint);
        EXPECT_EQ(shown->tryArea()->height(), 190);
    }

    // Another hold key chosen on the page: its area names the new key.
    store().setString("pointerHoldKey", "option");
    const auto shown = page();
    // Choosing through the picker, not the store, is what a user does; the area is fetched again
    // afterwards because the page may have put a new one in its place.
    ASSERT_TRUE(shown->keyPicker()->choose(QStringLiteral("control")));
    settle();
    ASSERT_TRUE(shown->tryArea());
    EXPECT_EQ(shown->tryArea()->accessibleName(),
              L("ptrmode.tryHint", {PointerHoldKey(PointerHoldKey::control).label()}));
}

// The rows of its settings group that follow the one holding `widget`, nearest first.
std::vector<QWidget*> rowsAfter(QWidget* widget)
{
    // Climbs until the widget's grandparent is the settings group: that widget is the row, and its
    // parent is the box whose layout holds the rows. Outside a group the climb ends at the top
    // widget, which has no parent, and the result is empty.
    QWidget* row = widget;
    while (row->parentWidget() && !dynamic_cast<SettingsGroup*>(row->parentWidget()->parentWidget()))
        row = row->parentWidget();
    QLayout* rows = row->parentWidget() ? row->parentWidget()->layout() : nullptr;
    std::vector<QWidget*> after;
    // A row at index 3 of 6 gives the items 4 and 5. If the layout doesn't hold the row, indexOf
    // gives -1 and next starts at 0, which the test for next > 0 turns into an empty result.
    for (int next = rows ? rows->indexOf(row) + 1 : 0; rows && next > 0 && next < rows->count();
         ++next)
        after.push_back(rows->itemAt(next)->widget());
    return after;
}

TEST_F(PointerTab, EachPracticeAreaIsFollowedByOneDivider)
{
    for (const char* mode : {"auto", "hold"}) {
        SCOPED_TRACE(mode);
        store().setString("pointerMode", QString::fromLatin1(mode));
        const auto shown = page();
        ASSERT_TRUE(shown->tryArea());
        const std::vector<QWidget*> after = rowsAfter(shown->tryArea());
        // Both entries are read by index below, so there must be at least two.
        ASSERT_GE(after.size(), 2u);
        // A divider is known by its maximum height of 1; an ordinary row may grow taller. One
        // divider and then a taller row means that the area is not followed by two lines.
        EXPECT_EQ(after[0]->maximumHeight(), 1) << "no divider under the area";
        EXPECT_GT(after[1]->maximumHeight(), 1) << "a second divider under the area";
    }
}

TEST_F(PointerTab, ChoosingHoldWithoutAccessibilityAsksForItOnceAndShowsTheNotice)
{
    m_accessibility = false;
    // The monitor has to report the missing permission before the page is built and the mode
    // chosen.
    check();
    const auto shown = page();
    ASSERT_TRUE(shown->modePicker()->choose(QStringLiteral("hold")));
    settle();
    EXPECT_EQ(store().string("pointerMode"), "hold");
    // Counts the runs of the accessibility fix: one choice of hold, one request.
    EXPECT_EQ(m_asked, 1);
    ASSERT_TRUE(shown->keyPicker()) << "the page follows its own change of mode";
    ASSERT_EQ(shown->notices().size(), 1u);
    EXPECT_EQ(shown->notices().front()->message(), L("ptrmode.needsAX"));

    // Granted meanwhile: the notice goes with the next report; choosing again asks nothing.
    m_accessibility = true;
    check();
    EXPECT_TRUE(shown->notices().empty());
    // Going to auto and back makes hold a fresh choice. The count stays at 1 because the
    // permission is there by now.
    ASSERT_TRUE(shown->modePicker()->choose(QStringLiteral("auto")));
    settle();
    ASSERT_TRUE(shown->modePicker()->choose(QStringLiteral("hold")));
    EXPECT_EQ(m_asked, 1);
}

TEST_F(PointerTab, AHoldKeyInTheTalkShortcutShowsTheConflict)
{
    store().setString("pointerMode", "hold");
    store().setString("pointerHoldKey", "option");
    // The fn key, the default talk key, uses no modifier of a hold key.
    EXPECT_TRUE(page()->notices().empty());

    // The shortcut's only modifier is option, which is also the hold key stored above; that
    // overlap is the conflict.
    const input::Shortcut optionSpace{modifier::kOption, std::uint16_t(49), std::nullopt};
    m_desk.shortcuts.setCurrent(input::ShortcutKind::talk, optionSpace);
    // Built after the shortcut has changed, so the notice is there from the start.
    const auto shown = page();
    ASSERT_EQ(shown->notices().size(), 1u);
    // The desk names keys as Linux does, the hold key as the shortcut.
    EXPECT_EQ(shown->notices().front()->message(),
              L("ptrmode.keyConflict", {QStringLiteral("Alt"), optionSpace.displayText()}));
    // The talk shortcut it names stands as a key cap: the caps are the program's own shortcuts.
    const input::Shortcut talkBefore = input::shortcuts().talk();
    input::shortcuts().setCurrent(input::ShortcutKind::talk, optionSpace);
    const KeyTextLabel* text = shown->notices().front()->text();
    ASSERT_TRUE(text);
    EXPECT_TRUE(text->keys().contains(optionSpace.displayText()));
    EXPECT_EQ(text->text(), shown->notices().front()->message());
    // Splits the message at the known keys; at least one part has to come out as a key, not as
    // plain words.
    const auto capped = keytext::parts(text->text(), text->keys());
    EXPECT_TRUE(std::any_of(capped.begin(), capped.end(),
                            [](const keytext::Part& part) { return part.isKey; }));
    input::shortcuts().setCurrent(input::ShortcutKind::talk, talkBefore);
}

TEST_F(PointerTab, TheSensitivityShowsAtItsEndsAndIsStoredWhereTheSliderStops)
{
    // Stored values outside 0 to 1 show at the nearer end: 1.7 as the last step with the highest
    // hint, -0.4 as 0 with the lowest. Half way gives the middle step and the middle hint.
    const struct
    {
        double stored;
        int position;
        const char* hint;
    } cases[] = {{1.7, SensitivitySlider::kSteps, "sensitivity.l4"},
                 {-0.4, 0, "sensitivity.l0"},
                 {0.5, SensitivitySlider::kSteps / 2, "sensitivity.l2"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        store().setDouble("pointerSensitivity2", c.stored);
        const auto shown = page();
        EXPECT_EQ(shown->sensitivitySlider()->value(), c.position);
        EXPECT_EQ(shown->sensitivityHint()->text(), L(QString::fromLatin1(c.hint)));
    }
    const auto shown = page();
    // The slider counts in thousandths, so position 250 is stored as 0.25. The store is read
    // straight after, with no events delivered in between.
    shown->sensitivitySlider()->setValue(250);
    EXPECT_DOUBLE_EQ(store().doubleValue("pointerSensitivity2"), 0.25);
}

TEST_F(PointerTab, TheRedSwatchIsChosenByDefaultAndAClickStoresAnother)
{
    const auto shown = page();
    // No colour has been stored yet, so this is the default.
    EXPECT_TRUE(shown->swatch(PointerColor::red)->isChecked());
    EXPECT_FALSE(shown->swatch(PointerColor::blue)->isChecked());
    shown->swatch(PointerColor::blue)->click();
    // The click may replace the swatches, so both are fetched from the page again below.
    settle();
    EXPECT_EQ(store().string("pointerColor"), "blue");
    EXPECT_TRUE(shown->swatch(PointerColor::blue)->isChecked());
    EXPECT_FALSE(shown->swatch(PointerColor::red)->isChecked());

    shown->laserToggle()->click();
    EXPECT_EQ(store().boolValue("pointerEffect"), false);
}

// The keys move the slider as the mouse does, and every position is stored at once; the page
// keeps the slider under the user's keys meanwhile. The filled part of its track is the ink.
TEST_F(PointerTab, KeysMoveTheSensitivityAndEachPositionIsStoredAtOnce)
{
    // A store that tells its observers of each write, as the user's settings file does.
    QTemporaryDir root;
    // Comes before the store is made, so that the settings file's path lies in the temporary
    // folder and not among the user's own settings.
    platform::paths::ScopedSandbox sandbox{root.path()};
    const auto json =
        std::make_shared<platform::JsonFileDefaults>(platform::JsonFileDefaults::standardDomain());
    // The store is put in place before m_prefs starts, so that the observer watches this one.
    platform::ScopedSettings useJson{json};
    json->setDouble("pointerSensitivity2", 0.5);
    m_prefs.start();
    const auto shown = page();
    shown->resize(760, 900);
    shown->show();
    QCoreApplication::processEvents();
    QSlider* slider = shown->sensitivitySlider();
    ASSERT_TRUE(slider);
    int announced = 0;
    // Connected after the first value is stored and the page is shown, so the count covers the key
    // presses only.
    QObject::connect(&m_prefs, &Prefs::changed, [&announced] { ++announced; });

    // The End key goes to the last step, stored as 1.0. Store and hint are read before the clock
    // runs, which shows that neither waits for the announcement.
    QTest::keyClick(slider, Qt::Key_End);
    EXPECT_DOUBLE_EQ(json->doubleValue("pointerSensitivity2"), 1.0);
    EXPECT_EQ(shown->sensitivityHint()->text(), L("sensitivity.l4"));
    // Lets the announcement of the write through; the page hears it and has to leave the slider in
    // place.
    m_time.runPending();
    settle();
    ASSERT_EQ(announced, 1) << "the settings observer announces the write";
    // The same pointer means the same widget. A new slider would have lost the keyboard focus in
    // the middle of the user's key presses.
    ASSERT_EQ(shown->sensitivitySlider(), slider) << "the page took the slider from the keys";
    QTest::keyClick(slider, Qt::Key_Left);
    // One arrow key moves 50 of the 1000 steps: from 1.0 to 0.95.
    EXPECT_DOUBLE_EQ(json->doubleValue("pointerSensitivity2"), 0.95);
    QTest::keyClick(slider, Qt::Key_Home);
    EXPECT_DOUBLE_EQ(json->doubleValue("pointerSensitivity2"), 0.0);
    EXPECT_EQ(shown->sensitivityHint()->text(), L("sensitivity.l0"));

    // A value stored elsewhere (the onboarding's slider) moves this one.
    json->setDouble("pointerSensitivity2", 0.7);
    m_time.runPending();
    settle();
    ASSERT_EQ(shown->sensitivitySlider(), slider);
    // 0.7 of 1000 steps. The store is read again below to show that moving the slider from outside
    // doesn't write another value back.
    EXPECT_EQ(slider->value(), 700);
    EXPECT_EQ(shown->sensitivityHint()->text(), L("sensitivity.l3"));
    EXPECT_DOUBLE_EQ(json->doubleValue("pointerSensitivity2"), 0.7);

    // Another setting of the page still draws it anew.
    json->setBool("pointerEffect", false);
    m_time.runPending();
    settle();
    // A different pointer shows that the page was drawn anew. The old one is only compared here,
    // not used.
    EXPECT_NE(shown->sensitivitySlider(), slider);

    const QImage image = shown->sensitivitySlider()->grab().toImage();
    // The value is still 0.7, so a point a third of the way along lies in the filled part, well
    // short of the handle.
    const QColor filled = image.pixelColor(image.width() / 3, image.height() / 2);
    const QColor ink = QColor::fromRgb(palette::kInk.light());
    // The differences of the three channels are added up: 9 off in each makes 27 and passes, 10 in
    // each makes 30 and fails.
    EXPECT_LT(std::abs(filled.red() - ink.red()) + std::abs(filled.green() - ink.green()) +
                  std::abs(filled.blue() - ink.blue()),
              30)
        << "the track is " << filled.name().toStdString();
}

} // namespace
