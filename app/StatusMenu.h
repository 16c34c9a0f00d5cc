#pragma once
// The menu-bar item's look and its menu, as data: what the tray icon shows for the dictation
// state, and the menu built afresh at every opening. app/TrayStatusItem.h puts them on screen.

#include "app/DictationController.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace quillon::app {

enum class StatusImage { mark, finished, busy, recordingMark };

struct StatusLook
{
    StatusImage image = StatusImage::mark;
    QString title;   // the elapsed time while recording
    QString tooltip; // carries the elapsed time too where the tray shows no title
};

// " m:ss": a leading blank, minutes without a limit, two-digit seconds.
QString elapsedTitle(qint64 seconds);
StatusLook statusLook(const DictationController& controller);

enum class MenuAction {
    none,
    toggle,
    pasteLast,
    restoreCancelled,
    openMain,
    checkForUpdates,
    showSettingsPage,
    openShortcuts,
    chooseMicrophone,
    chooseLanguage,
    enableAccessibility,
    openHelp,
    openCommunity,
    openFeedback,
    quit,
};

struct MenuEntry
{
    QString title;
    MenuAction action = MenuAction::none;
    bool enabled = true;
    bool separator = false;
    bool checked = false;
    QString shortcut;                   // display text of the key equivalent
    std::optional<QString> represented; // the microphone id or language code
    std::vector<MenuEntry> submenu;

    static MenuEntry line() { return {.separator = true}; }
};

struct MicrophoneDevice
{
    QString id;
    QString name;
    bool isDefault = false;
};

std::vector<MenuEntry> buildMenu(const DictationController& controller,
                                 const std::vector<MicrophoneDevice>& microphones);
MenuEntry microphoneMenu(const std::vector<MicrophoneDevice>& microphones);
MenuEntry languagesMenu();

// Carries out a menu action.
void performMenuAction(DictationController& controller, MenuAction action,
                       const std::optional<QString>& represented);

// The help and community pages of the product's site.
QString helpAddress();
QString communityAddress();

} // namespace quillon::app
