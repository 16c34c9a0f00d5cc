/*
 * Sorts application ids into the groups that the screen read treats apart, by looking the
 * lower-cased id up in fixed tables. Password managers and viewers of other screens match by
 * prefix, so one entry covers a whole family of ids; the window-only application matches by its
 * full id. The functions keep no state beyond tables built on first use, and an empty id belongs
 * to no group.
 */
#include "session/ScreenContextApps.h"

#include "paste/BlindPaste.h"

#include <QSet>
#include <QStringList>

#include <algorithm>

namespace quillon::ScreenContext {

namespace {

const QStringList& passwordManagerPrefixes()
{
    // Entries must be in lower case, because the id is lowered before a case-sensitive comparison.
    // An entry matches any id that begins with it: "com.bitwarden" covers "com.bitwarden.desktop",
    // and a short word such as "enpass" also covers longer ids that start with those letters.
    static const QStringList prefixes = {
        "com.1password", "com.agilebits", "com.bitwarden", "com.dashlane", "com.callpod.keeper",
        "com.keepersecurity", "com.lastpass", "in.sinew.enpass", "me.proton.pass",
        "ch.protonmail.pass", "org.keepassxc", "com.kpassapp", "com.nordsec.nordpass",
        "com.siber.roboform", "com.apple.passwords", "com.apple.keychainaccess", "com.strongbox",
        "com.markmcguill.strongbox", "com.remembear", "com.okta.passwordless",
        // Linux: password managers and keyrings by desktop-file id or window class.
        "keepassxc", "keepass2", "bitwarden", "1password", "enpass", "proton-pass",
        "org.gnome.seahorse", "seahorse", "org.gnome.world.secrets", "gnome-secrets",
        "org.kde.kwalletmanager", "kwalletmanager", "org.gnome.passwordsafe", "gopass",
        // Linux: the desktop's prompts for a password or passphrase.
        "polkit-gnome-authentication-agent", "polkit-kde-authentication-agent",
        "org.kde.polkit-kde-authentication-agent", "polkit-mate-authentication-agent", "lxpolkit",
        "xfce-polkit", "gcr-prompter", "org.gnome.keyring", "pinentry", "ssh-askpass",
        "ksshaskpass", "org.kde.ksshaskpass"};
    return prefixes;
}

const QStringList& remoteScreenPrefixes()
{
    static const QStringList prefixes = {"com.parallels",
                                         "com.vmware",
                                         "com.utmapp",
                                         "com.microsoft.rdc",
                                         "com.apple.screensharing",
                                         "com.realvnc",
                                         "com.teamviewer",
                                         "com.anydesk",
                                         "com.citrix",
                                         "com.oracle.virtualbox",
                                         "org.virtualbox",
                                         "com.jumpdesktop",
                                         "com.parsec",
                                         "com.splashtop",
                                         "com.nomachine",
                                         "com.google.chromeremotedesktop",
                                         "net.whatsapp.whatsapp-remote"};
    return prefixes;
}

bool startsWithAny(const QString& id, const QStringList& prefixes)
{
    return std::any_of(prefixes.cbegin(), prefixes.cend(),
                       [&](const QString& prefix) { return id.startsWith(prefix); });
}

} // namespace

bool isPasswordManager(const QString& applicationId)
{
    const QString id = applicationId.toLower();
    if (id.isEmpty())
        return false;
    return startsWithAny(id, passwordManagerPrefixes());
}

bool isVirtualOrRemote(const QString& applicationId)
{
    const QString id = applicationId.toLower();
    // Leaves before the paste tables are asked, so the answer for an empty id rests on this line
    // alone.
    if (id.isEmpty())
        return false;
    // The paste tables know the Linux viewers of other screens.
    return startsWithAny(id, remoteScreenPrefixes()) || bundleIDMatches(id, BlindPaste::remote());
}

bool isWindowOnlyApp(const QString& applicationId)
{
    // Looked up as a whole id, so a longer id with the same beginning is not a member. The entry
    // is in lower case to equal the lowered argument.
    static const QSet<QString> apps = {"com.tencent.xinwechat"};
    return apps.contains(applicationId.toLower());
}

} // namespace quillon::ScreenContext
