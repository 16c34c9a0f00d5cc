/*
 * Reads and writes a few stored settings for the settings pages and builds their short texts.
 * Values go to and come from the platform's settings store at each call, with nothing kept in
 * between. The store functions write through a PrefBinding, which sets the value first and then
 * calls announceSettingsChange, so a listener that reads the store on that signal finds the new
 * value.
 */
#include "ui/settings/SettingsHelpers.h"

#include "platform/Defaults.h"
#include "platform/LoginItem.h"
#include "platform/Process.h"
#include "services/AppVersion.h"
#include "services/L.h"
#include "speech/SpokenLanguages.h"
#include "ui/settings/Prefs.h"

#include <QDesktopServices>
#include <QHash>
#include <QUrl>

namespace quillon::ui {

namespace {

const QString kSpokenLanguages = QStringLiteral("spokenLanguages");
const QString kTranscriptionMode = QStringLiteral("transcriptionMode");
const QString kSummarySeparator = QStringLiteral(" \u00B7 ");

} // namespace

void announceSettingsChange(Prefs& prefs)
{
    prefs.notifyChanged();
}

QString spokenLanguagesSummary()
{
    // A key that was never stored and a stored empty list come out the same, as automatic
    // detection.
    const QStringList codes =
        platform::settings()->stringArray(kSpokenLanguages).value_or(QStringList());
    if (codes.isEmpty())
        return L(QStringLiteral("main.general.spokenAuto"));
    QHash<QString, QString> names;
    for (const SpokenLanguageOption& option : spokenLanguageOptions(currentUILanguage()))
        names.insert(option.code, option.displayName);
    QStringList shown;
    for (const QString& code : codes)
        shown.append(names.value(code, code));
    return shown.join(kSummarySeparator);
}

void storeSpokenLanguages(const QStringList& codes, Prefs& prefs)
{
    // The getter is left empty because this binding is only written and then dropped; calling
    // value() on it would throw.
    PrefBinding<QStringList>{prefs,
                             {},
                             [](const QStringList& value) {
                                 platform::settings()->setStringArray(kSpokenLanguages, value);
                             }}
        .write(codes);
}

void storeTranscriptionMode(const QString& mode, Prefs& prefs)
{
    PrefBinding<QString>{
        prefs,
        {},
        [](const QString& value) { platform::settings()->setString(kTranscriptionMode, value); }}
        .write(mode);
}

QString joinList(const QStringList& texts, const QString& interfaceLanguage)
{
    // Only the start is compared, so "zh-Hans" counts as "zh". The ideographic comma takes no
    // space after it, unlike the other two separators.
    if (interfaceLanguage.startsWith(QStringLiteral("zh")) ||
        interfaceLanguage.startsWith(QStringLiteral("ja")))
        return texts.join(QStringLiteral("\u3001"));
    if (interfaceLanguage.startsWith(QStringLiteral("ar")))
        return texts.join(QStringLiteral("\u060C "));
    return texts.join(QStringLiteral(", "));
}

QString joinList(const QStringList& texts)
{
    return joinList(texts, currentUILanguage());
}

QString versionText(const std::optional<QString>& shortVersion, const std::optional<QString>& build)
{
    const QString version = shortVersion.value_or(QStringLiteral("dev"));
    return build ? version + QStringLiteral(" (") + *build + u')' : version;
}

QString versionText()
{
    // The development build has no build number of its own.
    return versionText(appVersion(), std::nullopt);
}

void openURLString(const QString& address)
{
    // A bare name without a scheme still parses as a valid relative URL, so validity alone would
    // let it through; the scheme is checked too.
    const QUrl url(address, QUrl::StrictMode);
    if (!url.isValid() || url.scheme().isEmpty())
        return;
    QDesktopServices::openUrl(url);
}

bool launchAtLogin()
{
    return platform::loginItemRegistered();
}

bool setLaunchAtLogin(bool on)
{
    const Status done = on ? platform::registerLoginItem(platform::process::ownExecutablePath())
                           : platform::unregisterLoginItem();
    return done.ok();
}

} // namespace quillon::ui
