// The tray item through a dictation's states (its image and " m:ss" title), and the microphone
// and spoken-language submenus with what choosing in them stores.
#include "ControllerFixture.h"

#include "app/StatusMenu.h"

namespace quillon::app::testing {
namespace {

const QString kMicrophoneID = QStringLiteral("microphoneID");
const QString kSpokenLanguages = QStringLiteral("spokenLanguages");

// Adds to the controller fixture only a short way to ask for the tray's look.
class StatusItemStates : public ControllerFixture
{
protected:
    // Computed from the controller at each call, so a look taken before run() says nothing about
    // the state after it.
    StatusLook look() const { return statusLook(*m_controller); }
};

// Walks one dictation from idle back to idle. The steps build on each other, so a step that ends
// in the wrong phase stops the test.
TEST_F(StatusItemStates, ImageAndTitleFollowEachState)
{
    // One second each for starting, stopping and processing makes every passing phase long enough
    // to be looked at between two calls of run().
    m_standIns.recording->startSeconds = 1;
    m_standIns.recording->stopSeconds = 1;
    m_standIns.postProcessing->seconds = 1;
    struct Step
    {
        const char* name;
        // Counted from the step before, not from the start of the dictation.
        double seconds; // run before looking
        DictationPhase phase;
        StatusImage image;
        QString title;
    };
    EXPECT_EQ(look().image, StatusImage::mark);
    EXPECT_TRUE(look().title.isEmpty());
    m_controller->toggle();
    // The waits add up to 0, 1, 8 and 76 seconds after the toggle. The first second is spent
    // starting, so the recording itself has lasted 0, 7 and 75 seconds at the last three looks,
    // and 75 seconds reads as 1:15.
    const Step steps[] = {
        {"starting", 0, DictationPhase::starting, StatusImage::mark, {}},
        {"recording from its start", 1, DictationPhase::recording, StatusImage::recordingMark,
         QStringLiteral(" 0:00")},
        {"seven seconds on", 7, DictationPhase::recording, StatusImage::recordingMark,
         QStringLiteral(" 0:07")},
        {"past the first minute", 68, DictationPhase::recording, StatusImage::recordingMark,
         QStringLiteral(" 1:15")},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        run(step.seconds);
        // The phase is asserted first, because an image or title compared in another phase would
        // only mislead.
        ASSERT_EQ(phase(), step.phase);
        EXPECT_EQ(look().image, step.image);
        EXPECT_EQ(look().title, step.title);
        // The tray shows no title: the elapsed time is in the tooltip too.
        EXPECT_TRUE(look().tooltip.endsWith(step.title));
    }
    // The second toggle ends the recording. The title disappears at once, while the busy image
    // covers both stopping and processing.
    m_controller->toggle();
    run();
    ASSERT_EQ(phase(), DictationPhase::stopping);
    EXPECT_EQ(look().image, StatusImage::busy);
    EXPECT_TRUE(look().title.isEmpty());
    run(1);
    ASSERT_EQ(phase(), DictationPhase::processing);
    EXPECT_EQ(look().image, StatusImage::busy);
    EXPECT_TRUE(look().title.isEmpty());
    run(1);
    ASSERT_EQ(phase(), DictationPhase::idle);
    EXPECT_EQ(look().image, StatusImage::finished);
    // The finished image is temporary: 4.1 seconds later the look is back to the idle mark without
    // another toggle.
    run(4.1);
    EXPECT_EQ(look().image, StatusImage::mark);
}

// Minutes are not carried into hours, and seconds keep two digits.
TEST(ElapsedTitle, CountsMinutesWithoutALimit)
{
    EXPECT_EQ(elapsedTitle(0), " 0:00");
    // 750 seconds are 12 × 60 + 30; below, 4500 seconds are 75 × 60 and stay 75 minutes instead of
    // turning into 1:15:00.
    EXPECT_EQ(elapsedTitle(750), " 12:30");
    EXPECT_EQ(elapsedTitle(3600), " 60:00");
    EXPECT_EQ(elapsedTitle(4500), " 75:00");
}

// The flag marks the system's default device, whose name the menu's first item is expected to
// show.
const std::vector<MicrophoneDevice> kMicrophones = {
    {QStringLiteral("mic-a"), QStringLiteral("Built-in Audio"), true},
    {QStringLiteral("mic-b"), QStringLiteral("USB Headset"), false},
};

// The checked items of a submenu by their represented value ("" for the one without).
QStringList checkedOf(const MenuEntry& menu)
{
    QStringList checked;
    for (const MenuEntry& entry : menu.submenu) {
        // An entry without a represented value adds a null string, which Qt compares equal to an
        // empty one. A checked default item therefore gives a list of one empty string, not an
        // empty list.
        if (entry.checked)
            checked << entry.represented.value_or(QString());
    }
    return checked;
}

TEST_F(StatusItemStates, TheMicrophoneMenuChecksTheSavedDeviceOnlyWhileItIsConnected)
{
    struct Case
    {
        const char* name;
        std::optional<QString> saved;
        QStringList checked;
    };
    // The last case saves an identifier that no device in kMicrophones has, and the check falls
    // back to the default item.
    const Case cases[] = {
        {"nothing saved", std::nullopt, {QString()}},
        {"a connected device saved", QStringLiteral("mic-b"), {QStringLiteral("mic-b")}},
        {"a saved device that is not connected", QStringLiteral("mic-gone"), {QString()}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one settings store, so each must set or remove the key itself; otherwise
        // "mic-b" from the second case could decide a later one.
        if (c.saved)
            m_defaults->setString(kMicrophoneID, *c.saved);
        else
            m_defaults->remove(kMicrophoneID);
        const MenuEntry menu = microphoneMenu(kMicrophones);
        EXPECT_EQ(menu.title, L("menu.microphone"));
        // The default item, a separator and the two devices. Asserted because the lines below
        // index into the list.
        ASSERT_EQ(menu.submenu.size(), 4u);
        EXPECT_EQ(menu.submenu[0].title, L("menu.micDefault", {QStringLiteral("Built-in Audio")}));
        EXPECT_FALSE(menu.submenu[0].represented);
        EXPECT_TRUE(menu.submenu[1].separator);
        EXPECT_EQ(menu.submenu[3].title, QStringLiteral("USB Headset"));
        EXPECT_EQ(checkedOf(menu), c.checked);
    }
    // Without devices only the default item shows, named by a dash.
    const MenuEntry none = microphoneMenu({});
    ASSERT_EQ(none.submenu.size(), 1u);
    EXPECT_EQ(none.submenu[0].title, L("menu.micDefault", {QStringLiteral("—")}));
}

// Goes through the stored setting and back into a freshly built menu, so writing and reading are
// checked against each other.
TEST_F(StatusItemStates, ChoosingAMicrophoneStoresItAndTheDefaultRemovesIt)
{
    performMenuAction(*m_controller, MenuAction::chooseMicrophone, QStringLiteral("mic-b"));
    EXPECT_EQ(m_defaults->string(kMicrophoneID), QStringLiteral("mic-b"));
    EXPECT_EQ(checkedOf(microphoneMenu(kMicrophones)), QStringList{"mic-b"});
    // No identifier means the default item was chosen. The key is removed, not set to an empty
    // string, so string() has no value afterwards.
    performMenuAction(*m_controller, MenuAction::chooseMicrophone, std::nullopt);
    EXPECT_FALSE(m_defaults->string(kMicrophoneID));
}

QStringList shownCodes(const MenuEntry& menu)
{
    QStringList codes;
    for (const MenuEntry& entry : menu.submenu) {
        // Both conditions are needed: the closing "more" item has another action, and the
        // automatic item has no code to show.
        if (entry.action == MenuAction::chooseLanguage && entry.represented)
            codes << *entry.represented;
    }
    return codes;
}

// With nothing stored the automatic item is checked and a fixed set of languages is offered; after
// that the stored list decides both order and checks.
TEST_F(StatusItemStates, TheLanguagesMenuListsTheChosenFirstAndChoosingTogglesThem)
{
    const MenuEntry automatic = languagesMenu();
    EXPECT_EQ(automatic.title, L("menu.languages"));
    EXPECT_EQ(checkedOf(automatic), QStringList{QString()});
    EXPECT_EQ(shownCodes(automatic), QStringList({"zh", "en", "ja", "ko", "es", "fr", "de"}));
    EXPECT_EQ(automatic.submenu.back().action, MenuAction::showSettingsPage);
    EXPECT_EQ(automatic.submenu.back().title, L("menu.languagesMore"));

    m_defaults->setStringArray(kSpokenLanguages, {"fr", "yue"});
    const MenuEntry chosen = languagesMenu();
    // "fr" moves to the front and is not listed a second time, while "yue", absent from the
    // automatic list, is added because it is chosen. The others keep their order.
    EXPECT_EQ(shownCodes(chosen), QStringList({"fr", "yue", "zh", "en", "ja", "ko", "es", "de"}));
    EXPECT_EQ(checkedOf(chosen), QStringList({"fr", "yue"}));

    struct Choice
    {
        std::optional<QString> code;
        QStringList stored;
    };
    // Each row starts from what the row before left, beginning with "fr" and "yue". A chosen code
    // is taken out and a new one is appended at the end, so "ja" goes in at the second row and out
    // at the fourth. No code clears the list.
    const Choice choices[] = {
        {QStringLiteral("fr"), {"yue"}},
        {QStringLiteral("ja"), {"yue", "ja"}},
        {QStringLiteral("yue"), {"ja"}},
        {QStringLiteral("ja"), {}},
        {QStringLiteral("ko"), {"ko"}},
        {std::nullopt, {}},
    };
    for (const Choice& choice : choices) {
        SCOPED_TRACE(choice.code.value_or(QStringLiteral("automatic")).toStdString());
        performMenuAction(*m_controller, MenuAction::chooseLanguage, choice.code);
        EXPECT_EQ(m_defaults->stringArray(kSpokenLanguages), choice.stored);
    }
    // An empty stored list reads like a missing one: the automatic item is checked again.
    EXPECT_EQ(checkedOf(languagesMenu()), QStringList{QString()});
}

} // namespace
} // namespace quillon::app::testing
