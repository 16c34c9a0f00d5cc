#pragma once
// What the settings pages share: the binding through which a control writes its setting and has
// every page redraw, the writers of the settings other components must see before the next
// recording, and the small texts the pages build (the spoken-languages summary, lists in the
// interface language, the version).

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace quillon::ui {

class Prefs;

// A control's view of one setting. Reading calls `get`, nothing is cached; writing calls `set`,
// then makes `prefs` announce a change and posts the settings-changed notification, also when
// the value did not change (a listener may have missed the earlier one).
template<typename T> struct PrefBinding
{
    Prefs& prefs;
    std::function<T()> get;
    std::function<void(const T&)> set;

    T value() const { return get(); }
    void write(const T& value) const;
};

void announceSettingsChange(Prefs& prefs);

template<typename T> void PrefBinding<T>::write(const T& value) const
{
    set(value);
    announceSettingsChange(prefs);
}

// The spoken-languages row's detail: automatic detection when none is chosen, else the chosen
// languages' names in the order chosen, an unknown code shown as itself.
QString spokenLanguagesSummary();
// Stores the codes under `spokenLanguages` (empty: automatic detection) and announces it.
void storeSpokenLanguages(const QStringList& codes, Prefs& prefs);
// Stores "cloud" or "local" under `transcriptionMode` and announces it.
void storeTranscriptionMode(const QString& mode, Prefs& prefs);

// The texts joined by the interface language's list separator.
QString joinList(const QStringList& texts);
QString joinList(const QStringList& texts, const QString& interfaceLanguage);

// "1.2 (345)", "1.2" without a build, "dev" without a version.
QString versionText(const std::optional<QString>& shortVersion,
                    const std::optional<QString>& build);
// This program's version.
QString versionText();

// Opens a web address in the desktop's browser; a text that is no valid address opens nothing.
void openURLString(const QString& address);

// Starting at login: whether the desktop's autostart entry is in place, and putting it in place
// or taking it away (for this executable). Returns whether the change was made.
bool launchAtLogin();
bool setLaunchAtLogin(bool on);

} // namespace quillon::ui
