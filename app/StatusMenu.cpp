/*
 * Turns the controller's state, its ports and the saved settings into plain menu data, and carries
 * out the action of a chosen entry. Nothing is kept between calls: performMenuAction writes the
 * microphone and language choices to the settings, and the next build reads them back as check
 * marks. Both sides share two settings keys and one convention, that a choice entry without a
 * represented value means the default microphone or automatic language.
 */
#include "app/StatusMenu.h"

#include "platform/Defaults.h"
#include "services/L.h"
#include "services/ProductSite.h"
#include "speech/SpokenLanguages.h"
#include "support/Updater.h"

#include <QHash>

#include <chrono>

namespace quillon::app {

namespace {

// No value under this key means the default microphone; choosing the default removes the key and
// stores no empty id.
const QString kMicrophoneID = QStringLiteral("microphoneID");
const QString kSpokenLanguages = QStringLiteral("spokenLanguages");
// Offered whether chosen or not; after the chosen languages they appear in the order given here.
const QStringList kCommonLanguages{"zh", "en", "ja", "ko", "es", "fr", "de"};

QString talkKeysText(const KeysPort& keys)
{
    if (keys.fnHotkeyEnabled())
        return L("shortcut.fnOr", {keys.talkShortcutText(), keys.toggleShortcutText()});
    return keys.toggleShortcutText();
}

// Takes a text key and looks the title up through L. Ready text, such as a device name or a
// notice, has to go into a MenuEntry directly.
MenuEntry item(const QString& key, MenuAction action)
{
    return {.title = L(key), .action = action};
}

// What keeps the talk keys from working, for the notices group.
std::vector<MenuEntry> noticeEntries(const ControllerPorts& ports)
{
    std::vector<MenuEntry> notices;
    // Said only: nothing in the program can change the session.
    if (const std::optional<QString> notice = ports.keys->globalKeysNotice())
        notices.push_back({.title = *notice, .enabled = false});
    // Another program holding the key matters only while the fn hotkey is on. Unlike the session
    // notice above, this entry can be clicked and leads to the page with the shortcuts.
    if (ports.keys->fnHotkeyEnabled()) {
        if (const std::optional<QString> taker = ports.keys->fnTakerName())
            notices.push_back(
                {.title = L("menu.fnConflict", {*taker}), .action = MenuAction::openShortcuts});
    }
    if (!ports.accessibility->trusted())
        notices.push_back(item(QStringLiteral("menu.enableAX"), MenuAction::enableAccessibility));
    return notices;
}

} // namespace

// Gives " 1:15" for 75 and " 62:05" for 3725, as minutes are not carried over into hours.
QString elapsedTitle(qint64 seconds)
{
    // The caller subtracts two wall-clock times, so a clock set back during a recording can give a
    // negative span; it is shown as 0:00.
    seconds = std::max<qint64>(seconds, 0);
    return QStringLiteral(" %1:%2").arg(seconds / 60).arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

StatusLook statusLook(const DictationController& controller)
{
    StatusLook look;
    const DictationState& state = controller.state();
    switch (state.phase) {
    case DictationPhase::processing:
    case DictationPhase::stopping:
        look.image = StatusImage::busy;
        break;
    case DictationPhase::idle:
        // The flash counts only in the idle phase; a new dictation replaces the finished image
        // even if the flash is still on.
        look.image = controller.flash() ? StatusImage::finished : StatusImage::mark;
        break;
    case DictationPhase::starting:
        look.image = StatusImage::mark;
        break;
    case DictationPhase::recording: {
        look.image = StatusImage::recordingMark;
        // The cast cuts off the fraction, so 59.9 seconds still shows as 0:59.
        const auto elapsed = std::chrono::duration_cast<std::chrono::seconds>(
            currentClock().wallTime() - state.recordingStartedAt);
        look.title = elapsedTitle(elapsed.count());
        break;
    }
    }
    look.tooltip = L("status.tooltip", {talkKeysText(*controller.ports().keys)});
    // The title starts with a blank, so it can be appended without a separator. Outside a
    // recording it is empty and the tooltip names only the keys.
    if (!look.title.isEmpty())
        look.tooltip += look.title;
    return look;
}

MenuEntry microphoneMenu(const std::vector<MicrophoneDevice>& microphones)
{
    const std::optional<QString> saved = platform::settings()->string(kMicrophoneID);
    const auto defaultDevice =
        std::find_if(microphones.begin(), microphones.end(),
                     [](const MicrophoneDevice& device) { return device.isDefault; });
    // A saved microphone that is not connected counts as not chosen: the default entry gets the
    // check mark. The saved id stays in the settings, so the device is checked again once it is
    // back.
    const bool savedConnected =
        saved && std::any_of(microphones.begin(), microphones.end(),
                             [&](const MicrophoneDevice& device) { return device.id == *saved; });
    MenuEntry menu{.title = L("menu.microphone")};
    menu.submenu.push_back(
        {.title = L("menu.micDefault", {defaultDevice != microphones.end() ? defaultDevice->name
                                                                           : QStringLiteral("—")}),
         .action = MenuAction::chooseMicrophone,
         .checked = !savedConnected});
    if (!microphones.empty())
        menu.submenu.push_back(MenuEntry::line());
    // Here saved is an optional: when it is empty it equals no id, and no device is checked.
    for (const MicrophoneDevice& device : microphones)
        menu.submenu.push_back({.title = device.name,
                                .action = MenuAction::chooseMicrophone,
                                .checked = saved == device.id,
                                .represented = device.id});
    return menu;
}

MenuEntry languagesMenu()
{
    const QStringList chosen =
        platform::settings()->stringArray(kSpokenLanguages).value_or(QStringList());
    MenuEntry menu{.title = L("menu.languages")};
    menu.submenu.push_back({.title = L("main.general.spokenAuto"),
                            .action = MenuAction::chooseLanguage,
                            .checked = chosen.isEmpty()});
    menu.submenu.push_back(MenuEntry::line());
    // Maps a code to its name in the current interface language. A chosen code that the option
    // list lacks is shown as the bare code, so it can still be switched off.
    QHash<QString, QString> names;
    for (const SpokenLanguageOption& option : spokenLanguageOptions(currentUILanguage()))
        names.insert(option.code, option.displayName);
    // Chosen languages come first, in their saved order, then the common ones not yet listed. With
    // "pt" and "en" chosen the list reads pt, en, zh, ja, ko, es, fr, de.
    QStringList shown = chosen;
    for (const QString& code : kCommonLanguages) {
        if (!shown.contains(code))
            shown.append(code);
    }
    for (const QString& code : shown)
        menu.submenu.push_back({.title = names.value(code, code),
                                .action = MenuAction::chooseLanguage,
                                .checked = chosen.contains(code),
                                .represented = code});
    menu.submenu.push_back(MenuEntry::line());
    menu.submenu.push_back(
        item(QStringLiteral("menu.languagesMore"), MenuAction::showSettingsPage));
    return menu;
}

std::vector<MenuEntry> buildMenu(const DictationController& controller,
                                 const std::vector<MicrophoneDevice>& microphones)
{
    const ControllerPorts& ports = controller.ports();
    const KeysPort& keys = *ports.keys;
    const DictationPhase phase = controller.state().phase;
    std::vector<MenuEntry> menu;

    // Only these two phases offer the toggle. While starting, stopping or processing, a disabled
    // line takes its place, so the menu cannot toggle in the middle of a change.
    if (phase == DictationPhase::idle || phase == DictationPhase::recording) {
        MenuEntry line = item(phase == DictationPhase::idle ? QStringLiteral("menu.start")
                                                            : QStringLiteral("menu.stop"),
                              MenuAction::toggle);
        // Qt menus have no subtitles: the talk-key hint takes the place of the key equivalent.
        // A recording stops at the talk key's release only while the key is held; one that runs
        // hands-free (from this menu, the toggle shortcut or a tap) stops by the toggle.
        const bool talkKeyEnds = phase == DictationPhase::idle || keys.talkKeyHeld();
        // With the hotkey on and accessibility granted, a recording shows the stop hint while the
        // talk key is held, but the toggle shortcut once it runs hands-free, because talkKeyHeld()
        // is then false.
        if (keys.fnHotkeyEnabled() && ports.accessibility->trusted() && talkKeyEnds)
            line.shortcut = phase == DictationPhase::idle
                                ? L("pill.hint.fn", {keys.talkShortcutText()})
                                : L("menu.stopHint", {keys.talkShortcutText()});
        else
            line.shortcut = keys.toggleShortcutText();
        menu.push_back(line);
    } else {
        menu.push_back({.title = L("menu.processing"), .enabled = false});
    }
    MenuEntry pasteLast = item(QStringLiteral("menu.pasteLast"), MenuAction::pasteLast);
    // The entry stays in the menu but is disabled until some session has a result to paste.
    pasteLast.enabled = ports.records->latestSessionWithResult().has_value();
    // The key is shown only when its registration holds; otherwise the menu would name a shortcut
    // that is not registered.
    if (keys.pasteLastRegistered())
        pasteLast.shortcut = keys.pasteLastShortcutText();
    menu.push_back(pasteLast);
    if (phase == DictationPhase::idle && controller.cancelled().canRestore())
        menu.push_back(item(QStringLiteral("menu.restoreCancelled"), MenuAction::restoreCancelled));
    menu.push_back(MenuEntry::line());
    menu.push_back(item(QStringLiteral("menu.openMain"), MenuAction::openMain));
    const support::UpdateMenuState update = support::Updater::shared().menuState();
    menu.push_back(
        {.title = update.title, .action = MenuAction::checkForUpdates, .enabled = update.enabled});
    menu.push_back(MenuEntry::line());
    menu.push_back(item(QStringLiteral("menu.settings"), MenuAction::showSettingsPage));
    menu.push_back(item(QStringLiteral("menu.shortcuts"), MenuAction::openShortcuts));
    menu.push_back(microphoneMenu(microphones));
    menu.push_back(languagesMenu());
    // The separator is added together with the notices, so an empty group does not leave two
    // separators in a row.
    const std::vector<MenuEntry> notices = noticeEntries(ports);
    if (!notices.empty()) {
        menu.push_back(MenuEntry::line());
        menu.insert(menu.end(), notices.begin(), notices.end());
    }
    menu.push_back(MenuEntry::line());
    menu.push_back(item(QStringLiteral("menu.help"), MenuAction::openHelp));
    menu.push_back(item(QStringLiteral("menu.community"), MenuAction::openCommunity));
    menu.push_back(item(QStringLiteral("menu.feedback"), MenuAction::openFeedback));
    menu.push_back(MenuEntry::line());
    MenuEntry quit = item(QStringLiteral("menu.quit"), MenuAction::quit);
    quit.shortcut = QStringLiteral("Ctrl+Q");
    menu.push_back(quit);
    return menu;
}

QString helpAddress()
{
    return QStringLiteral("https://") + productHost() + QStringLiteral("/help");
}

QString communityAddress()
{
    return QStringLiteral("https://") + productHost() + QStringLiteral("/community");
}

// The represented value matters only for the microphone and language choices; the other actions
// ignore it.
void performMenuAction(DictationController& controller, MenuAction action,
                       const std::optional<QString>& represented)
{
    const ControllerPorts& ports = controller.ports();
    auto settings = platform::settings();
    switch (action) {
    case MenuAction::none:
        break;
    case MenuAction::toggle:
        controller.toggle();
        break;
    case MenuAction::pasteLast:
        controller.pasteLast();
        break;
    case MenuAction::restoreCancelled:
        controller.restoreCancelled();
        break;
    case MenuAction::openMain:
        ports.windows->showMain(MainPage::home);
        break;
    case MenuAction::checkForUpdates:
        ports.windows->checkForUpdates();
        break;
    case MenuAction::showSettingsPage:
        ports.windows->showMain(MainPage::general);
        break;
    case MenuAction::openShortcuts:
        ports.windows->showMain(MainPage::recording);
        break;
    case MenuAction::chooseMicrophone:
        if (represented)
            settings->setString(kMicrophoneID, *represented);
        else
            settings->remove(kMicrophoneID);
        break;
    case MenuAction::chooseLanguage: {
        QStringList chosen;
        // A language entry switches its code on or off: with "en" and "zh" saved, "zh" leaves
        // "en", while "ja" is appended as the third. No represented value leaves the list empty,
        // which is the automatic choice; removing the last code ends in the same state.
        if (represented) {
            chosen = settings->stringArray(kSpokenLanguages).value_or(QStringList());
            if (!chosen.removeOne(*represented))
                chosen.append(*represented);
        }
        settings->setStringArray(kSpokenLanguages, chosen);
        break;
    }
    case MenuAction::enableAccessibility:
        ports.accessibility->promptForTrust();
        break;
    case MenuAction::openHelp:
        ports.desktop->openAddress(helpAddress());
        break;
    case MenuAction::openCommunity:
        ports.desktop->openAddress(communityAddress());
        break;
    case MenuAction::openFeedback:
        ports.windows->showFeedback();
        break;
    case MenuAction::quit:
        controller.quit();
        break;
    }
}

} // namespace quillon::app
