// The main window by the keyboard on the headless desktop, keys typed through XTest: Return on a
// focused row of the sidebar or of the settings tabs opens its page; the interface-language
// picker keeps the focus, and its ring, while every view is rebuilt in the new language; and a
// mouse click on the sidebar or the tabs leaves no focus ring behind.

#include "input/MouseTalkKey.h"
#include "input/ShortcutCapture.h"
#include "services/L.h"
#include "tests/services/ServicesTestSupport.h"
#include "tests/support/EventLoopWaits.h"
#include "tests/support/ScreenPixels.h"
#include "tests/ui/MainWindowServices.h"
#include "tests/ui/desktop/SettledRow.h"
#include "ui/components/FocusRing.h"
#include "ui/components/PageLayout.h"
#include "ui/components/ShortcutField.h"
#include "ui/main/MainView.h"
#include "ui/main/MainWindow.h"
#include "ui/main/Sidebar.h"
#include "ui/settings/GeneralPage.h"
#include "ui/settings/RecordingPage.h"
#include "ui/settings/SettingsControls.h"

#include <QApplication>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QWidget>
#include <QWindow>

#include <gtest/gtest.h>

// Xlib last: its macros would break the Qt headers.
#include "tests/ui/desktop/XTestTyping.h"

#include <X11/keysym.h>

namespace quillon::ui {
namespace {

using testing::typeChord;
using testing::waitUntil;

// The search casts with dynamic_cast, so T needs no meta-object of its own. Hidden widgets are
// passed over, so a page that exists but is not shown is not mistaken for the current one. Null
// means none is visible yet, which lets callers poll this.
template<typename T> T* findWidget(const QWidget& root)
{
    for (QWidget* child : root.findChildren<QWidget*>())
        if (auto* found = dynamic_cast<T*>(child); found && found->isVisible())
            return found;
    return nullptr;
}

// The visible settings tab with the title.
SettingsTab* settingsTab(const QWidget& root, MainPage page)
{
    // Tabs are told apart by their text alone, compared with the title as it reads at the time of
    // the call.
    for (QWidget* child : root.findChildren<QWidget*>())
        if (auto* tab = dynamic_cast<SettingsTab*>(child);
            tab && tab->isVisible() && tab->text() == title(page))
            return tab;
    return nullptr;
}

// Clicks the middle of the widget with the server's pointer.
void click(const QWidget& widget)
{
    // The click comes from an X connection of its own, so it reaches the window through the server
    // like a user's. A failed ASSERT here leaves this helper, not the test that called it.
    Display* pointer = XOpenDisplay(nullptr);
    ASSERT_NE(pointer, nullptr);
    const QPoint middle = testing::pixelOf(QPointF(widget.mapToGlobal(widget.rect().center())));
    // The motion comes first because a fake button event carries no position: it acts wherever the
    // pointer stands. Screen -1 means the one the pointer is on.
    XTestFakeMotionEvent(pointer, -1, middle.x(), middle.y(), CurrentTime);
    XTestFakeButtonEvent(pointer, 1, True, CurrentTime);
    XTestFakeButtonEvent(pointer, 1, False, CurrentTime);
    // The server has handled the requests once this returns, but Qt has yet to read the events, so
    // callers still wait for the click's effect.
    XSync(pointer, False);
    XCloseDisplay(pointer);
}

class MainWindowKeysDesktop : public test::SandboxTest
{
protected:
    // Shows the window at the page and waits until it is the active window.
    QWidget& shown(MainPage page)
    {
        m_owner.show(page);
        QWidget* window = m_owner.window();
        // XTest keys go to whichever window has the keyboard focus, so typing before this could
        // miss the window.
        EXPECT_TRUE(waitUntil([&] { return window->isActiveWindow(); }));
        return *window;
    }
    static const FocusRing* ringOf(const QWidget& window)
    {
        // Just the window's direct children are looked through, so a ring parented deeper would
        // give null.
        for (QObject* child : window.children())
            if (auto* ring = dynamic_cast<const FocusRing*>(child))
                return ring;
        return nullptr;
    }
    // A Tab and a Shift+Tab: the focus where it was, moved by the keyboard.
    static void tabThereAndBack()
    {
        ASSERT_TRUE(typeChord({XK_Tab}));
        ASSERT_TRUE(typeChord({XK_Shift_L, XK_Tab}));
        // Both keys come back through the server, so the event loop needs a while to move the
        // focus away and back.
        testing::runEventLoopFor(200);
    }

    // Declared before the window, so the services are built first and destroyed after it.
    test::MainWindowServices m_services;
    MainWindow m_owner;
};

TEST_F(MainWindowKeysDesktop, ReturnOnAFocusedRowOpensItsPage)
{
    QWidget& window = shown(MainPage::general);
    struct Case
    {
        const char* row;
        std::function<QWidget*()> find;
        MainPage opens;
    };
    // The order matters: starting on general, Insights leaves it, Settings returns to it, and the
    // Recording tab is then on view. No case starts on the page it should open, so a dead Return
    // key cannot pass.
    const std::vector<Case> cases{
        {"the sidebar's Insights",
         [&]() -> QWidget* {
             auto* sidebar = findWidget<Sidebar>(window);
             return sidebar ? sidebar->buttonFor(MainPage::insights) : nullptr;
         },
         MainPage::insights},
        {"the sidebar's Settings",
         [&]() -> QWidget* {
             auto* sidebar = findWidget<Sidebar>(window);
             return sidebar ? sidebar->settingsButton() : nullptr;
         },
         MainPage::general},
        {"the Recording tab",
         [&]() -> QWidget* { return settingsTab(window, MainPage::recording); },
         MainPage::recording},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.row);
        QWidget* row = nullptr;
        // The row is looked up again on each poll, as a tab may become visible some turns after
        // the page changed.
        ASSERT_TRUE(waitUntil([&] { return (row = each.find()) != nullptr; }));
        row->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(waitUntil([&] { return row->hasFocus(); }));
        ASSERT_TRUE(typeChord({XK_Return}));
        EXPECT_TRUE(waitUntil([&] { return m_owner.nav().page() == each.opens; }))
            << "the window shows page " << int(m_owner.nav().page());
    }
}

TEST_F(MainWindowKeysDesktop, TheLanguagePickerKeepsTheFocusAcrossTheRebuild)
{
    setUILanguage(QStringLiteral("en"));
    QWidget& window = shown(MainPage::general);
    const FocusRing* ring = ringOf(window);
    ASSERT_NE(ring, nullptr);
    auto* page = findWidget<GeneralPage>(window);
    ASSERT_NE(page, nullptr);
    // This focus does not come from the keyboard; the Tab and Shift+Tab below supply that, and the
    // ring is then awaited on the picker.
    page->languagePicker()->setFocus(Qt::OtherFocusReason);
    ASSERT_TRUE(waitUntil([&] { return page->languagePicker()->hasFocus(); }));
    tabThereAndBack();
    ASSERT_TRUE(waitUntil([&] { return ring->ringed() == page->languagePicker(); }));

    for (int step = 1; step <= 2; ++step) {
        SCOPED_TRACE("Down " + std::to_string(step));
        // A copy taken before the key, so the wait sees any change without naming the language
        // that comes next.
        const QString before = currentUILanguage();
        ASSERT_TRUE(typeChord({XK_Down}));
        ASSERT_TRUE(waitUntil([&] { return currentUILanguage() != before; }))
            << "Down chose no other language";
        GeneralPage* rebuilt = nullptr;
        // The picker is found afresh on each poll, since the page held before the key may be gone
        // after the rebuild. The result is kept, not asserted at once, so that a failure can name
        // the widget that has the focus.
        const bool kept = waitUntil([&] {
            rebuilt = findWidget<GeneralPage>(window);
            return rebuilt && rebuilt->languagePicker()->hasFocus() &&
                   ring->ringed() == rebuilt->languagePicker();
        });
        QWidget* focus = QApplication::focusWidget();
        EXPECT_TRUE(kept) << "the focus went to "
                          << (focus ? focus->metaObject()->className() : "nothing")
                          << (focus ? " " + focus->accessibleName().toStdString() : "");
    }
}

TEST_F(MainWindowKeysDesktop, AMouseClickLeavesNoFocusRing)
{
    QWidget& window = shown(MainPage::home);
    const FocusRing* ring = ringOf(window);
    ASSERT_NE(ring, nullptr);
    // The keyboard moved the focus first: the ring shows until the pointer acts.
    tabThereAndBack();
    auto* sidebar = findWidget<Sidebar>(window);
    ASSERT_NE(sidebar, nullptr);
    click(*sidebar->settingsButton());
    ASSERT_TRUE(waitUntil([&] { return m_owner.nav().page() == MainPage::general; }));
    // Settings has just opened general, so the walk starts with another tab and ends on general:
    // each click has to change the page.
    for (MainPage tab : {MainPage::recording, MainPage::privacy, MainPage::general}) {
        SCOPED_TRACE(title(tab).toStdString());
        SettingsTab* row = nullptr;
        ASSERT_TRUE(waitUntil([&] { return (row = settingsTab(window, tab)) != nullptr; }));
        click(*row);
        ASSERT_TRUE(waitUntil([&] { return m_owner.nav().page() == tab; }));
        // An absent ring cannot be waited for, so time is given for a late one to appear before
        // the check.
        testing::runEventLoopFor(300);
        const QWidget* ringed = ring->ringed();
        EXPECT_EQ(ringed, nullptr)
            << "a ring around " << (ringed ? ringed->accessibleName().toStdString() : "");
    }
    click(*sidebar->buttonFor(MainPage::insights));
    ASSERT_TRUE(waitUntil([&] { return m_owner.nav().page() == MainPage::insights; }));
    testing::runEventLoopFor(300);
    EXPECT_EQ(ring->ringed(), nullptr);
}

// In the window as the program shows it: recording a key, or choosing the mouse's talk button,
// keeps the changed row where it was in the view, wherever the page was scrolled to.
TEST_F(MainWindowKeysDesktop, TheRecordingPageKeepsTheChangedRowInView)
{
    QWidget& window = shown(MainPage::recording);
    RecordingPage* page = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (page = findWidget<RecordingPage>(window)) != nullptr; }));
    QScrollArea* area = page->scroll()->scrollArea();
    // Without a scroll range the row could not shift, and the checks below would prove nothing.
    ASSERT_TRUE(waitUntil([&] { return area->verticalScrollBar()->maximum() > 0; }))
        << "the page scrolls in this window";
    // Looks the field up at every call, because a change replaces the page and its rows.
    const auto fieldOf = [&](input::ShortcutKind kind) -> QWidget* {
        RecordingPage* now = findWidget<RecordingPage>(window);
        return now ? now->field(kind) : nullptr;
    };
    const auto mousePicker = [&]() -> QWidget* {
        RecordingPage* now = findWidget<RecordingPage>(window);
        return now ? now->mousePicker() : nullptr;
    };
    enum class Place { top, bottom };
    const struct
    {
        const char* label;
        Place place;
        // No kind stands for the mouse picker, which takes no keys.
        std::optional<input::ShortcutKind> kind;
        std::initializer_list<KeySym> keys;
    } cases[] = {
        {"F8 on the talk key, at the view's bottom", Place::bottom, input::ShortcutKind::talk,
         {XK_F8}},
        {"Ctrl+Alt+K on the toggle, at the view's top", Place::top, input::ShortcutKind::toggle,
         {XK_Control_L, XK_Alt_L, XK_k}},
        {"Shift+F9 on paste-last, at the view's bottom", Place::bottom,
         input::ShortcutKind::pasteLast, {XK_Shift_L, XK_F9}},
        {"the middle mouse button, at the view's top", Place::top, std::nullopt, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const auto row = [&]() -> QWidget* { return c.kind ? fieldOf(*c.kind) : mousePicker(); };
        ASSERT_TRUE(row());
        area = findWidget<RecordingPage>(window)->scroll()->scrollArea();
        QScrollBar* bar = area->verticalScrollBar();
        const int top = row()->mapTo(area->widget(), QPoint()).y();
        // With top 600, height 40 and a view 500 high, the top place scrolls to 592 and the bottom
        // one to 148, each leaving 8 pixels between row and edge. The clamp covers rows near the
        // page's ends: with a maximum of 400, 592 becomes 400 and the row stands at 200.
        bar->setValue(std::clamp(c.place == Place::top
                                     ? top - 8
                                     : top + row()->height() + 8 - area->viewport()->height(),
                                 0, bar->maximum()));
        testing::runEventLoopFor(200);
        // Captures area by reference, so once area is renewed after the change the same lambda
        // measures in the new page.
        const auto inView = [&] { return row()->mapTo(area->viewport(), QPoint()).y(); };
        const int before = inView();
        ASSERT_GE(before, 0);
        ASSERT_LE(before + row()->height(), area->viewport()->height());
        // A QPointer turns null when the row is deleted, so the old row can be checked after the
        // rebuild without a dangling pointer.
        const QPointer<QWidget> oldRow = row();
        if (c.kind) {
            auto* field = static_cast<ShortcutField*>(row());
            click(*field->keyButton());
            // Keys typed before the capture is active would go to the window as ordinary input.
            ASSERT_TRUE(waitUntil([&] { return input::shortcutCapture().active().has_value(); }));
            ASSERT_TRUE(typeChord(c.keys));
            ASSERT_TRUE(waitUntil([&] { return !input::shortcutCapture().active(); }));
        } else {
            ASSERT_TRUE(findWidget<RecordingPage>(window)->mousePicker()->choose(
                qint64(input::MouseTalkKey::Button::middle)));
        }
        ASSERT_TRUE(waitForSettledRow(oldRow, row)) << "the page did not settle after the change";
        // Must come before inView is called again: the earlier scroll area may have gone with the
        // old page.
        area = findWidget<RecordingPage>(window)->scroll()->scrollArea();
        // A row at 452 before may stand from 450 to 454 after.
        EXPECT_NEAR(inView(), before, 2) << "the row moved in the view";
        EXPECT_GE(inView(), 0);
        EXPECT_LE(inView() + row()->height(), area->viewport()->height());
    }
}

} // namespace
} // namespace quillon::ui
