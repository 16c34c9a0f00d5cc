// The recording settings tab: which warning lines stand under which key, and the page over a
// simulated desktop writing each setting, keeping the mouse and audio pickers on what they can
// show, and showing a refused shortcut under its field.

#include "ui/settings/RecordingPage.h"

#include "input/FnKey.h"
#include "input/MicDevices.h"
#include "input/Shortcuts.h"
#include "platform/sim/SimLocalKeyEvents.h"
#include "platform/sim/SimMicrophone.h"
#include "platform/sim/SimWorkspace.h"
#include "services/L.h"
#include "services/SentenceValues.h"
#include "tests/services/ServicesTestSupport.h"
#include "tests/support/EventLoopWaits.h"
#include "tests/ui/ShortcutDesk.h"
#include "ui/components/Buttons.h"
#include "ui/components/ShortcutField.h"
#include "ui/settings/MicrophonePicker.h"
#include "ui/settings/Prefs.h"
#include "ui/settings/SettingsControls.h"

#include <QApplication>

#include <QTest>

#include <gtest/gtest.h>

using namespace quillon;
using namespace quillon::ui;
using input::ShortcutKind;
using namespace quillon::modifier;

namespace {

// Keeps the order of the notices, so the cases also fix which line stands first under a key. The
// quit and fix buttons are not part of the text and are checked apart in the loop.
QStringList messages(const std::vector<RecordingNotice>& notices)
{
    QStringList texts;
    for (const RecordingNotice& notice : notices)
        texts.append(notice.message);
    return texts;
}

TEST(RecordingNoticeRules, EachKeyShowsTheWarningsThatStandForIt)
{
    // The same application serves as the taker in the talk conflict and in the fn cases, so one
    // comparison finds the quit button in both.
    const platform::RunningApplication taker{"com.example.talker", 41, "Talker"};
    // Belongs to the paste-last key, so its message may appear in that list and in none of the
    // others.
    const input::ShortcutCapture::Refusal refusedPasteLast{ShortcutKind::pasteLast, "refused"};
    const QString withoutAX = L("main.rec.fnNeedsAX");
    const QString taken = L("main.key.pasteLastTaken", {"Ctrl+Alt+V"});
    struct Case
    {
        const char* name;
        RecordingNoticeInputs inputs;
        // The exact lines expected under each key, in order; an empty list means that no notice
        // may stand there.
        QStringList talk, toggle, mouse, pasteLast;
        bool quitButton = false;
    };
    // Starts from default inputs, so a case states only what differs from "all well", the case
    // that shows the defaults give no notice. The shortcut text is filled in for all, because the
    // taken notice names it and has to match the expected "Ctrl+Alt+V".
    auto with = [&](auto change) {
        RecordingNoticeInputs inputs;
        inputs.pasteLastText = "Ctrl+Alt+V";
        change(inputs);
        return inputs;
    };
    const Case cases[] = {
        {"all well", with([](auto&) {}), {}, {}, {}, {}},
        {"no access: the talk key says so",
         with([](auto& i) { i.report.ax = false; }),
         {withoutAX},
         {},
         {},
         {}},
        {"the talk key off hides its notices",
         with([](auto& i) {
             // Two reasons for a notice are set at once, missing access and a conflict, and
             // turning the key off must silence both.
             i.talkKeyOn = false;
             i.report.ax = false;
             i.report.talkConflict = "held";
         }),
         {},
         {},
         {},
         {}},
        {"a talk conflict on fn with its running taker has a quit button",
         with([&](auto& i) {
             // This flag is what brings the button: the next case sets a conflict, an application
             // and a taker too, but leaves the flag off and expects the text alone.
             i.talkKeyIsFn = true;
             i.report.talkConflict = "Talker takes fn";
             i.report.talkConflictApp = "Talker";
             i.talkTaker = taker;
         }),
         {"Talker takes fn"},
         {},
         {},
         {},
         true},
        {"a talk conflict on another key has no button",
         with([&](auto& i) {
             i.report.talkConflict = "Talker takes it";
             i.report.talkConflictApp = "Talker";
             i.talkTaker = taker;
         }),
         {"Talker takes it"},
         {},
         {},
         {}},
        {"the fn taker, only while the talk key is fn",
         with([&](auto& i) {
             // Here the taker is reported without any talk conflict, so the line is built from the
             // application's name and still carries the quit button.
             i.talkKeyIsFn = true;
             i.report.fnTaker = "Talker";
             i.fnTaker = taker;
         }),
         {L("fn.taken", {"Talker"}, Values::isolated)},
         {},
         {},
         {},
         true},
        {"no fn notice for a talk key without fn",
         with([&](auto& i) {
             // The same report as in the case before, without the flag for fn: neither the line
             // nor the button may appear.
             i.report.fnTaker = "Talker";
             i.fnTaker = taker;
         }),
         {},
         {},
         {},
         {}},
        {"while recording a shortcut the conflicts go, the refusal stays",
         with([&](auto& i) {
             // Four reports are set, for the talk, toggle and paste-last keys, and all are held
             // back while capturing. Only the refusal, which answers the capture itself, is shown.
             i.capturing = true;
             i.refusal = refusedPasteLast;
             i.report.talkConflict = "held";
             i.report.toggleConflict = "toggle held";
             i.report.pasteLastConflict = "paste held";
             i.report.pasteLastTaken = true;
         }),
         {},
         {},
         {},
         {"refused"}},
        {"conflicts under their keys",
         with([&](auto& i) {
             // Both paste-last notices apply together, and the taken one comes before the
             // conflict.
             i.report.toggleConflict = "toggle held";
             i.report.pasteLastConflict = "paste held";
             i.report.pasteLastTaken = true;
         }),
         {},
         {"toggle held"},
         {},
         {taken, "paste held"}},
        {"a refused paste-last hides its taken notice",
         with([&](auto& i) {
             // No capture is running here, so it is the refusal alone that holds back the taken
             // notice.
             i.refusal = refusedPasteLast;
             i.report.pasteLastTaken = true;
         }),
         {},
         {},
         {},
         {"refused"}},
        {"the mouse button's notice only once it is chosen",
         with([&](auto& i) {
             // Missing access shows twice: under the talk key, which is on by default, and under
             // the mouse button, since one is chosen. The earlier case without a chosen button has
             // only the first.
             i.report.ax = false;
             i.mouseButtonChosen = true;
         }),
         {withoutAX},
         {},
         {L("main.rec.mouseNeedsAX")},
         {}},
        {"a session without global keys says so under the talk key, on or off",
         with([&](auto& i) {
             // Turning the talk key off hides its missing access and its conflict, but not this
             // notice, which concerns the whole session.
             i.talkKeyOn = false;
             i.report.keysNotice = "needs X11";
         }),
         {"needs X11"},
         {},
         {},
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const RecordingNotices notices = recordingNotices(c.inputs);
        EXPECT_EQ(messages(notices.talk), c.talk);
        EXPECT_EQ(messages(notices.toggle), c.toggle);
        EXPECT_EQ(messages(notices.mouse), c.mouse);
        EXPECT_EQ(messages(notices.pasteLast), c.pasteLast);
        // True once any notice under the talk key offers to quit this very taker. A button for
        // another application would not count.
        bool quit = false;
        for (const RecordingNotice& notice : notices.talk)
            quit = quit || notice.quit == taker;
        EXPECT_EQ(quit, c.quitButton);
        // Checked both ways: a notice about missing access must offer the accessibility fix, and a
        // notice with any other text must not.
        for (const auto* group : {&notices.talk, &notices.mouse})
            for (const RecordingNotice& notice : *group)
                EXPECT_EQ(notice.fix == RecordingNotice::Fix::accessibility,
                          notice.message == withoutAX || notice.message == L("main.rec.mouseNeedsAX"))
                    << notice.message.toStdString();
    }
}

TEST(MicrophoneChoices, TheDefaultFirstThenEachDeviceAndAMissingChoiceKept)
{
    using Device = input::MicDevices::Device;
    // The default entry names the device it stands for, so the expected title is built with the
    // same name that is passed to the choices below.
    const QString fallback = L("menu.micDefault", {"Built-in"}, Values::isolated);
    const struct
    {
        const char* name;
        std::vector<Device> devices;
        QString stored;
        QStringList titles;
        // Needed beside the titles: two devices may both be titled "USB Mic", and only the ids
        // "usb-1" and "usb-2" tell which entry is which.
        std::vector<QVariant> values;
        // Whether a line is drawn after the default entry; it is expected only where further
        // entries follow.
        bool divider;
    } cases[] = {
        {"nothing connected, nothing chosen", {}, "", {fallback}, {QString()}, false},
        {"two of the same name told apart by id",
         {{"usb-1", "USB Mic"}, {"usb-2", "USB Mic"}},
         "usb-2",
         {fallback, "USB Mic", "USB Mic"},
         {QString(), QString("usb-1"), QString("usb-2")},
         true},
        {"a chosen microphone not connected stays, as missing",
         {{"usb-1", "USB Mic"}},
         "gone-7",
         {fallback, "USB Mic", L("main.rec.micMissing")},
         {QString(), QString("usb-1"), QString("gone-7")},
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<Choice> choices = microphoneChoices(c.devices, "Built-in", c.stored);
        QStringList titles;
        std::vector<QVariant> values;
        for (const Choice& choice : choices) {
            titles.append(choice.title);
            values.push_back(choice.value);
        }
        EXPECT_EQ(titles, c.titles);
        EXPECT_EQ(values, c.values);
        // The default entry is there even without a device, so there is a first choice in every
        // case.
        EXPECT_EQ(choices.front().dividerAfter, c.divider);
        // Built from the same choices, the picker must be able to select what is stored. For
        // "gone-7" that works only because the missing microphone was kept as an entry.
        MenuPicker picker(choices, c.stored, 260, {});
        EXPECT_EQ(picker.selectedValue(), QVariant(c.stored));
    }
}

// The order of the members matters. The capture, the health monitor and the device list are built
// from the desk and the simulated parts, which therefore stand above them, and the page comes last
// so that it is destroyed first, while everything it was given still exists.
class RecordingTab : public ::testing::Test
{
protected:
    // The page is made at the first call, so a test can store settings beforehand and have them
    // read. Later calls return the same page, which is why a test that changes the store
    // afterwards calls refresh().
    RecordingPage& page()
    {
        if (!m_page)
            m_page = std::make_unique<RecordingPage>(
                m_prefs, RecordingPage::Sources{m_capture, m_health, m_microphones, m_workspace});
        return *m_page;
    }
    // Carries out the deletions that a redraw has put off. Pointers to controls taken before it
    // may be invalid afterwards, so the tests ask the page for them again.
    void settle() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }
    platform::Defaults& store() { return *m_desk.store; }

    quillon::testing::ShortcutDesk m_desk;
    platform::sim::SimLocalKeyEvents m_keys;
    platform::sim::SimWorkspace m_workspace;
    platform::sim::SimMicrophone m_microphone;
    input::ShortcutCapture m_capture{m_desk.shortcuts, m_keys};
    input::HealthMonitor m_health{m_desk.shortcuts, m_workspace};
    input::MicDevices m_microphones{m_microphone};
    Prefs m_prefs;
    std::unique_ptr<RecordingPage> m_page;
};

TEST_F(RecordingTab, EachSwitchWritesItsSetting)
{
    // The starting values are checked with nothing stored, so they are the defaults. Each switch
    // must then store the opposite: "attachVideo" starts off and is stored as true.
    const struct
    {
        const char* key;
        bool initially;
    } switches[] = {
        {"fnHotkey", true},     {"typingNudge", true}, {"autoPasteIntoInput", true},
        {"attachVideo", false}, {"finishSound", true},
    };
    for (const auto& s : switches) {
        SCOPED_TRACE(s.key);
        InkToggle* toggle = page().toggle(s.key);
        ASSERT_TRUE(toggle);
        EXPECT_EQ(toggle->isChecked(), s.initially);
        toggle->click();
        settle();
        EXPECT_EQ(store().object(s.key), QVariant(!s.initially));
        // Asks the page again and does not use the pointer from before the click, which may have
        // been deleted by now.
        EXPECT_EQ(page().toggle(s.key)->isChecked(), !s.initially);
    }
    // The talk key off: its field does not react.
    EXPECT_FALSE(input::FnKey::hotkeyEnabled());
    EXPECT_FALSE(page().field(ShortcutKind::talk)->isEnabled());
    // The loop also turned the talk key off, and that must leave the field of the other shortcut
    // usable.
    EXPECT_TRUE(page().field(ShortcutKind::toggle)->isEnabled());
}

TEST_F(RecordingTab, TheMousePickerShowsOffForButtonsItDoesNotOfferAndChoosingTellsTheKey)
{
    int told = 0;
    // Has to be in place before anything is chosen. It counts through the loop as well, so the
    // single notification expected at the end also shows that storing a value directly and
    // refreshing told nobody.
    NotificationObservation observation(notifications(), notification::kMouseTalkKeyChanged,
                                        [&] { ++told; });
    // Neither number is offered, so both read as 0, the off entry. The page is kept between the
    // rounds and needs the refresh to see the new value.
    for (qint64 stored : {1, 5}) {
        SCOPED_TRACE(stored);
        store().setInteger("mouseTalkButton", stored);
        page().refresh();
        EXPECT_EQ(page().mousePicker()->selectedValue(), QVariant(qint64(0)));
    }
    ASSERT_TRUE(page().mousePicker()->choose(qint64(3)));
    settle();
    EXPECT_EQ(store().integer("mouseTalkButton"), 3);
    EXPECT_EQ(told, 1);
    EXPECT_EQ(page().mousePicker()->selectedValue(), QVariant(qint64(3)));
}

TEST_F(RecordingTab, AnUnknownAudioModeShowsAutomaticAndAChoiceStoresItsRawValue)
{
    // Stored before the first call to page(), so the page is made with a mode it does not know and
    // needs no refresh.
    store().setString("duckOtherAudio", "loud");
    EXPECT_EQ(page().duckPicker()->selectedValue(), QVariant(QString("auto")));
    ASSERT_TRUE(page().duckPicker()->choose(QString("mute")));
    EXPECT_EQ(store().string("duckOtherAudio"), "mute");
}

TEST_F(RecordingTab, ThePickerOfAPageDrawnAnewStillFollowsTheDevices)
{
    // Kept only to compare addresses. The old picker is not used after the refresh.
    MicrophonePicker* before = page().microphonePicker();
    page().refresh();
    MicrophonePicker* after = page().microphonePicker();
    ASSERT_NE(before, after);
    // The old picker goes after the new one took the devices' hook.
    settle();
    // Fails if the old picker, on its way out, cleared the hook that the new one had set. The test
    // calls the hook below, and an empty function would throw there.
    ASSERT_TRUE(m_microphones.onChanged);
    m_microphone.setDevices({{"usb-9", "Desk Mic"}}, "usb-9");
    m_microphones.onChanged();
    // The change of devices must be taken up by the picker in place, without the page making
    // another one.
    EXPECT_EQ(page().microphonePicker(), after);
}

// The health check runs on its own queue; its report comes back well within this.
constexpr int kReportWaitMs = 5000;

TEST_F(RecordingTab, MissingAccessibilityOffersTheFixUnderTheTalkKeyAndTheMouseButton)
{
    // The source is replaced before the refresh that reads it, and the page is made only after the
    // report has arrived, so its first drawing already knows that access is missing.
    m_health.sources.accessibilityOn = [] { return false; };
    m_health.refresh(false);
    ASSERT_TRUE(QTest::qWaitFor([this] { return !m_health.report().ax; }, kReportWaitMs));
    // Without a chosen button the mouse key has no notice, and the list below would hold only the
    // line of the talk key.
    store().setInteger("mouseTalkButton", 3); // the middle button
    int asked = 0;
    // A page of its own and not page(), because it needs the fifth source: the callback that the
    // fix button runs.
    RecordingPage shown(m_prefs,
                        {m_capture, m_health, m_microphones, m_workspace, [&asked] { ++asked; }});
    settle();
    QStringList withFix;
    for (SettingNotice* notice : shown.notices()) {
        if (!notice->button())
            continue;
        EXPECT_EQ(notice->button()->text(), L("main.health.fix"));
        notice->button()->click();
        withFix.append(notice->message());
    }
    // The order counts, the talk key before the mouse button. Each of the two buttons was clicked
    // once, which gives the two calls checked next.
    EXPECT_EQ(withFix, (QStringList{L("main.rec.fnNeedsAX"), L("main.rec.mouseNeedsAX")}));
    EXPECT_EQ(asked, 2);
}

// Turning the talk key on, or choosing a mouse button, asks for the desktop's accessibility
// where it is off, once per change; turning a key off never asks, and the choice is stored
// first either way.
TEST_F(RecordingTab, AKeyTurnedOnWithoutAccessibilityAsksForIt)
{
    const struct
    {
        const char* name;
        bool accessibilityOn;
        std::function<void(RecordingPage&)> change;
        QString key;
        // The value expected in the store after the change, whether or not access was asked for.
        QVariant stored;
        int asks;
    } cases[] = {
        {"the talk key on",
         false,
         [](RecordingPage& page) { page.talkKeyToggle()->click(); },
         "fnHotkey",
         true,
         1},
        {"the talk key on, with access",
         true,
         [](RecordingPage& page) { page.talkKeyToggle()->click(); },
         "fnHotkey",
         true,
         0},
        {"the back button",
         false,
         [](RecordingPage& page) { page.mousePicker()->choose(qint64(3)); },
         "mouseTalkButton",
         qint64(3),
         1},
        {"the mouse off",
         false,
         [](RecordingPage& page) { page.mousePicker()->choose(qint64(0)); },
         "mouseTalkButton",
         qint64(0),
         0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Both settings start from values that every change differs from. The click turns a switch
        // that is off on, and choosing 3 or 0 leaves the stored 2, so no case passes because
        // nothing happened.
        store().setBool("fnHotkey", false);
        store().setInteger("mouseTalkButton", 2);
        // Copied into the hook by value: the health monitor outlives this round of the loop, so
        // the hook must not refer to anything in it.
        const bool accessibilityOn = c.accessibilityOn;
        m_health.sources.accessibilityOn = [accessibilityOn] { return accessibilityOn; };
        int asked = 0;
        RecordingPage shown(m_prefs,
                            {m_capture, m_health, m_microphones, m_workspace, [&asked] { ++asked; }});
        c.change(shown);
        settle();
        EXPECT_EQ(asked, c.asks);
        EXPECT_EQ(store().object(c.key), c.stored);
    }
}

// The notices are drawn anew as a capture starts or ends and with each new health report: a
// notice's focused button that goes hands the focus to no other control, so the page neither
// scrolls to one nor types into it.
TEST_F(RecordingTab, ANoticeDrawnAnewPassesItsFocusToNoOtherControl)
{
    m_health.sources.accessibilityOn = [] { return false; };
    m_health.refresh(false);
    ASSERT_TRUE(QTest::qWaitFor([this] { return !m_health.report().ax; }, kReportWaitMs));
    RecordingPage shown(m_prefs, {m_capture, m_health, m_microphones, m_workspace, [] {}});
    shown.resize(900, 1400);
    shown.show();
    // A widget has the keyboard focus only in the active window, so without this and the wait
    // after it the check of the button's focus would fail.
    QApplication::setActiveWindow(&shown);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&shown));
    settle();
    // The first notice that has a button; notices of text alone have nothing to focus.
    SettingNotice* fixable = nullptr;
    for (SettingNotice* notice : shown.notices())
        if (notice->button() && !fixable)
            fixable = notice;
    ASSERT_TRUE(fixable);
    fixable->button()->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(fixable->button()->hasFocus());
    // A capture starting draws the notices anew.
    m_capture.begin(ShortcutKind::pasteLast);
    const std::vector<SettingNotice*> now = shown.notices();
    // The old notice is only looked up by address and not used, as it may be gone. Without this
    // check the test could pass simply because nothing was redrawn and the focus stayed where it
    // was.
    ASSERT_TRUE(std::find(now.begin(), now.end(), fixable) == now.end())
        << "the notices were drawn anew";
    // Two outcomes are fine: no focus at all, or focus on a control directly inside a notice, such
    // as the button of the redrawn one. A switch, picker or field elsewhere on the page fails.
    QWidget* focus = QApplication::focusWidget();
    EXPECT_TRUE(!focus || dynamic_cast<SettingNotice*>(focus->parentWidget()))
        << "the focus went to " << focus->metaObject()->className() << " "
        << focus->accessibleName().toStdString();
}

TEST_F(RecordingTab, ARefusedShortcutShowsItsMessageUnderItsField)
{
    // Besides checking the start, this call makes the page before the capture begins, so the
    // refusal has to reach a page already drawn.
    EXPECT_TRUE(page().notices().empty());
    // Modifiers alone cannot be a hot key.
    m_capture.begin(ShortcutKind::toggle);
    // Control with neither of the other two parts set, so the capture refuses it.
    m_capture.accept(input::Shortcut{kControl, std::nullopt, std::nullopt}, ShortcutKind::toggle);
    settle();
    // Stops the test when there is no notice, because taking the front of an empty list is
    // undefined.
    ASSERT_EQ(page().notices().size(), 1u);
    EXPECT_EQ(page().notices().front()->message(), L("main.key.needKey"));
    EXPECT_FALSE(page().notices().front()->button());
}

} // namespace

namespace {

// At most 260 wide: a name that fits shows whole, even where the menu's longest choice makes the
// picker reach its cap; a longer one ends in an ellipsis instead of being cut inside a letter.
TEST_F(RecordingTab, TheMicrophonePickerCutsANameOnlyAtItsWidthCapAndThenWithAnEllipsis)
{
    const struct
    {
        const char* name;
        // Whether the name fits within the cap. If not, it must be shown shortened.
        bool whole;
    } cases[] = {
        {"Desk Mic", true},
        {"USB Audio Interface Analog Stereo", true},
        {"Blue Yeti Stereo Microphone Analog Stereo Extended Edition Pro", false},
    };
    // The id stays the same for all cases, so the stored choice always matches the one connected
    // device and only its name changes.
    store().setString("microphoneID", "usb-9");
    for (const auto& each : cases) {
        SCOPED_TRACE(each.name);
        m_microphone.setDevices({{"usb-9", each.name}}, "usb-9");
        m_microphones.reload();
        page().refresh();
        page().show();
        // The scan runs on a queue of its own and reaches the page through the main loop, where
        // the picker is made anew.
        ASSERT_TRUE(quillon::testing::waitUntil([&] {
            return page().microphonePicker()->menu()->currentText() == QString::fromUtf8(each.name);
        })) << "the picker shows "
            << page().microphonePicker()->menu()->currentText().toStdString();
        // Fetched after the wait, because a menu taken before it could belong to a picker that has
        // since been replaced.
        const MenuPicker* menu = page().microphonePicker()->menu();
        EXPECT_LE(menu->width(), MicrophonePicker::kMaximumWidth);
        const QString shown = menu->shownText();
        if (each.whole) {
            // For a name that fits, the text drawn and the full text must be equal, even when the
            // picker itself is as wide as the cap.
            EXPECT_EQ(shown, menu->currentText());
            continue;
        }
        EXPECT_EQ(menu->width(), MicrophonePicker::kMaximumWidth) << "as wide as it may be";
        ASSERT_TRUE(shown.endsWith(u'…')) << shown.toStdString();
        // Without its last character, the ellipsis, the shown text must be the beginning of the
        // name: "Blue Yeti…" would leave "Blue Yeti", which passes.
        EXPECT_TRUE(menu->currentText().startsWith(shown.chopped(1)));
        // Measured in the menu's own font, the shortened text has to be narrower than the menu, or
        // it would still be clipped at the edge.
        EXPECT_LT(menu->fontMetrics().horizontalAdvance(shown), menu->width());
    }
}

} // namespace
