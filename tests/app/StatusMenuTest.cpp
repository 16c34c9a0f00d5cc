// The tray menu as the user sees it: its key column, the paste-last key and the notices group.
#include "app/StatusMenu.h"
#include "app/InputKeys.h"
#include "app/scene/StandIns.h"
#include "app/TrayStatusItem.h"
#include "core/VirtualTime.h"
#include "input/Shortcuts.h"

#include "platform/MemoryDefaults.h"
#include "platform/sim/SimInputEvents.h"
#include "services/L.h"
#include "ui/looks/Palette.h"

#include <QAction>
#include <QApplication>
#include <QMenu>

#include <gtest/gtest.h>

namespace quillon::app {
namespace {

// The talk keys as the menu asks about them.
class MenuKeys : public StandInKeys
{
public:
    using StandInKeys::StandInKeys;
    // The overrides return the fields below where a test varies the answer and fixed texts where
    // it only needs to recognise them in the menu.
    bool fnHotkeyEnabled() const override { return fnHotkey; }
    QString talkShortcutText() const override { return QStringLiteral("Right Ctrl"); }
    QString toggleShortcutText() const override { return QStringLiteral("Alt+Super+R"); }
    QString pasteLastShortcutText() const override { return QStringLiteral("Ctrl+Alt+V"); }
    bool pasteLastRegistered() const override { return pasteLastKey; }
    std::optional<QString> fnTakerName() const override { return fnTaker; }
    bool talkKeyHeld() const override { return held; }

    // Public so that tests can change them between two menus. The initial values describe an fn
    // key switched on, not held and taken by no other application, with no paste-last hot key
    // registered.
    bool fnHotkey = true;
    bool held = false;
    bool pasteLastKey = false;
    std::optional<QString> fnTaker;
};

class StatusMenuTest : public ::testing::Test
{
protected:
    // Runs after the member initialisers, so it replaces the keys that m_standIns.ports()
    // supplied. A controller takes m_ports when it is constructed, so a later change to m_ports
    // reaches only controllers made after it.
    StatusMenuTest() { m_ports.keys = m_keys; }

    // A new controller for each call, which leaves nothing from an earlier case in the menu. The
    // entries are returned by value and outlive it.
    std::vector<MenuEntry> entries()
    {
        DictationController controller(m_ports);
        return buildMenu(controller, {});
    }
    // The texts of the menu's actions, as the tray shows them.
    QStringList shownTexts()
    {
        DictationController controller(m_ports);
        return shownTexts(controller);
    }
    // For tests that need a controller in a certain state, such as one that is recording; the
    // overload above always starts from a new one.
    QStringList shownTexts(DictationController& controller)
    {
        QMenu menu;
        // Takes the same route as the tray, from entries to real QActions, so the test sees what
        // filling the menu does to texts and shortcuts.
        fillMenu(menu, buildMenu(controller, {}), controller);
        QStringList texts;
        for (const QAction* action : menu.actions()) {
            // Submenus and separators are left out, so first() is the first plain action. A
            // shortcut held by the QAction is joined with a tab, which makes it look the same as a
            // key already written into the text.
            if (!action->isSeparator() && !action->menu())
                texts << action->text() + (action->shortcut().isEmpty()
                                               ? QString()
                                               : u'\t' + action->shortcut().toString());
        }
        return texts;
    }

    platform::ScopedSettings m_settings{std::make_shared<platform::MemoryDefaults>()};
    StandInSet m_standIns;
    std::shared_ptr<MenuKeys> m_keys = std::make_shared<MenuKeys>(m_standIns.trace);
    ControllerPorts m_ports = m_standIns.ports();
};

// The start line's key depends on the fn setting, while Quit keeps its Ctrl+Q in both cases.
TEST_F(StatusMenuTest, TheKeyColumnShowsTheHintsAndKeysAsWritten)
{
    struct Case
    {
        const char* name;
        bool fnHotkey;
        QString startLine;
    };
    // With the fn key on, the line carries the hint naming the talk key; with it off, the toggle
    // shortcut takes that place. Both stand after a tab, which Qt shows as the menu's key column.
    const Case cases[] = {
        {"the talk key's hint", true,
         L("menu.start") + u'\t' + L("pill.hint.fn", {QStringLiteral("Right Ctrl")})},
        {"the toggle shortcut", false, L("menu.start") + QStringLiteral("\tAlt+Super+R")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_keys->fnHotkey = c.fnHotkey;
        const QStringList texts = shownTexts();
        ASSERT_FALSE(texts.isEmpty());
        EXPECT_EQ(texts.first(), c.startLine);
        EXPECT_TRUE(texts.contains(L("menu.quit") + QStringLiteral("\tCtrl+Q")));
    }
}

// While recording, the stop line says what stops this recording: the talk key's release while
// the key is held, the toggle shortcut for one that runs hands-free (started from this menu, the
// toggle shortcut or a tap of the talk key).
TEST_F(StatusMenuTest, TheStopLineSaysWhatStopsTheRecordingUnderWay)
{
    // Made before the controller, so the controller's timers run on this clock from the start.
    VirtualTime time;
    struct Case
    {
        const char* name;
        bool held;
        QString stopLine;
    };
    const Case cases[] = {
        {"held on the talk key", true,
         L("menu.stop") + u'\t' + L("menu.stopHint", {QStringLiteral("Right Ctrl")})},
        {"hands-free", false, L("menu.stop") + QStringLiteral("\tAlt+Super+R")},
    };
    DictationController controller(m_ports);
    controller.toggle();
    // Advancing by nothing still lets work that is already due run, which takes the controller
    // from starting to recording without any waiting.
    time.advance(0);
    ASSERT_EQ(controller.state().phase, DictationPhase::recording);
    // One recording serves both cases. Only the held flag changes, so the line must be worked out
    // when the menu is built and not when the recording began.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_keys->held = c.held;
        const QStringList texts = shownTexts(controller);
        ASSERT_FALSE(texts.isEmpty());
        EXPECT_EQ(texts.first().toStdString(), c.stopLine.toStdString());
    }
}

// The key text itself is the same in both passes; only the registration decides whether the entry
// carries it.
TEST_F(StatusMenuTest, PasteLastCarriesItsKeyWhileTheHotKeyIsRegistered)
{
    for (const bool registered : {false, true}) {
        SCOPED_TRACE(registered);
        m_keys->pasteLastKey = registered;
        const std::vector<MenuEntry> menu = entries();
        const auto pasteLast = std::find_if(menu.begin(), menu.end(), [](const MenuEntry& e) {
            return e.action == MenuAction::pasteLast;
        });
        // Asserted before the iterator is used, since dereferencing end() would be undefined.
        ASSERT_NE(pasteLast, menu.end());
        EXPECT_EQ(pasteLast->shortcut, registered ? QStringLiteral("Ctrl+Alt+V") : QString());
    }
}

// Checks the group's place and order as well as its entries, so a notice in the wrong spot fails
// too.
TEST_F(StatusMenuTest, TheNoticesGroupFollowsASeparatorOnlyWhenANoticeApplies)
{
    struct Case
    {
        const char* name;
        bool fnHotkey;
        std::optional<QString> fnTaker;
        bool trusted;
        std::vector<std::pair<QString, MenuAction>> notices;
    };
    const QString taker = QStringLiteral("Karabiner-Elements");
    const std::pair conflict{L("menu.fnConflict", {taker}), MenuAction::openShortcuts};
    const std::pair enableAX{L("menu.enableAX"), MenuAction::enableAccessibility};
    // The third row has a taker but expects no notice, because a conflict over fn matters only
    // while the fn key is in use. The fourth fixes the order: conflict first, then accessibility.
    const Case cases[] = {
        {"nothing applies", true, std::nullopt, true, {}},
        {"an application takes fn", true, taker, true, {conflict}},
        {"fn is switched off", false, taker, true, {}},
        {"both, in order", true, taker, false, {conflict, enableAX}},
        {"no accessibility", false, std::nullopt, false, {enableAX}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_keys->fnHotkey = c.fnHotkey;
        m_keys->fnTaker = c.fnTaker;
        m_standIns.accessibility->isTrusted = c.trusted;
        const std::vector<MenuEntry> menu = entries();
        // The notices sit between the languages submenu and the separator before Help.
        const auto languages = std::find_if(menu.begin(), menu.end(), [](const MenuEntry& e) {
            return e.title == L("menu.languages");
        });
        ASSERT_NE(languages, menu.end());
        // Walks on from the languages entry. Without notices this must already be the separator
        // before Help; with notices it is the one that opens their group.
        auto next = languages + 1;
        std::vector<std::pair<QString, MenuAction>> shown;
        if (!c.notices.empty()) {
            ASSERT_TRUE(next->separator);
            // Steps over the opening separator and collects up to the closing one, so an
            // unexpected extra notice is gathered as well and makes the comparison fail.
            for (++next; !next->separator; ++next)
                shown.emplace_back(next->title, next->action);
        }
        EXPECT_EQ(shown, c.notices);
        // Holds for both routes and makes sure that exactly one separator lies between the last
        // notice, or the languages, and Help.
        ASSERT_TRUE(next->separator);
        EXPECT_EQ((next + 1)->title, L("menu.help"));
    }
}

// The program's own keys on a desktop that keeps global keys from working, as a Wayland session
// does: the menu says so among its notices.
TEST_F(StatusMenuTest, TheMenuSaysWhenTheSessionKeepsGlobalKeysFromWorking)
{
    using Availability = platform::InputEvents::Availability;
    // The program's shortcuts stay bound to the process's own desktop, made before the test's.
    input::shortcuts();
    for (const Availability availability :
         {Availability::available, Availability::needsX11Session}) {
        SCOPED_TRACE(int(availability));
        // Declared before the scope that puts it in place, so it is still alive when that scope
        // ends.
        platform::sim::SimInputEvents desktop;
        desktop.setAvailability(availability);
        platform::ScopedInputEvents scopedDesktop{desktop};
        // The program's own InputKeys replaces MenuKeys here, since its answer about the session
        // is what is being tested. It is made in each pass, after the simulated desktop is in
        // place.
        m_ports.keys = std::make_shared<InputKeys>();
        const std::vector<MenuEntry> menu = entries();
        const auto notice = std::find_if(menu.begin(), menu.end(), [](const MenuEntry& e) {
            return e.title == L("main.key.needsX11");
        });
        // Checks both directions: the notice must be there when an X11 session is needed and must
        // be absent when global keys are available.
        EXPECT_EQ(notice != menu.end(), availability == Availability::needsX11Session);
        if (notice != menu.end()) {
            // The entry only informs, so it cannot be chosen. The separator check below also
            // relies on the notice not being the menu's first entry.
            EXPECT_FALSE(notice->enabled);
            EXPECT_TRUE((notice - 1)->separator) << "it opens the notices group";
        }
    }
}

// The appearance is changed while the tray item exists, so the menu has to pick it up on opening
// and not only when it is made.
TEST_F(StatusMenuTest, TheTrayMenuOpensInTheChosenAppearance)
{
    DictationController controller(m_ports);
    const TrayStatusItem item(controller);
    QMenu* menu = nullptr;
    // The item does not hand out its menu, so it is looked up among the application's top-level
    // widgets as a QMenu without a parent. If several matched, the last one would be taken.
    for (QWidget* window : QApplication::topLevelWidgets())
        if (auto* candidate = qobject_cast<QMenu*>(window); candidate && candidate->parent() == nullptr)
            menu = candidate;
    ASSERT_TRUE(menu);
    for (const ui::Appearance appearance : {ui::Appearance::dark, ui::Appearance::light}) {
        const QString name = appearance == ui::Appearance::dark ? QStringLiteral("dark")
                                                                : QStringLiteral("light");
        SCOPED_TRACE(name.toStdString());
        platform::settings()->setString(QStringLiteral("appearance"), name);
        // Emitting the signal runs what is connected to the menu's opening without showing a
        // window.
        emit menu->aboutToShow();
        // The background and the text are both compared, as a change to only one of them could
        // leave the menu unreadable.
        EXPECT_EQ(menu->palette().color(QPalette::Window), ui::palette::kSidebar.resolve(appearance));
        EXPECT_EQ(menu->palette().color(QPalette::WindowText), ui::palette::kInk.resolve(appearance));
    }
}

} // namespace
} // namespace quillon::app
