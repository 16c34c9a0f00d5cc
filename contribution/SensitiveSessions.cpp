/*
 * Decides whether a session's event log names a window or application that has to do with
 * passwords or wallets. hasSensitiveWindow parses the log line by line and stops at the first
 * event for which isSensitiveEvent holds. That test looks at the bundle id first, joined by the
 * window title for a few applications, and then at the application's name. Event texts are
 * lower-cased before they are compared, so entries in the compared lists must be lower case too.
 */
#include "contribution/SensitiveSessions.h"

#include "core/Files.h"
#include "core/Json.h"
#include "platform/Workspace.h"
#include "services/SessionFileReads.h"
#include "session/ScreenContextApps.h"

#include <QDir>
#include <QRegularExpression>
#include <QSet>
#include <QStringList>

#include <algorithm>

namespace quillon::Contribute {

namespace {

// The events of a long session with many windows stay well below this.
constexpr qint64 kEventsLimitBytes = 64 * 1024 * 1024;

// Matched as the start of a lower-cased id. An entry ending in a dot covers the ids below it, such
// as com.bitwarden.desktop; one without a dot also covers longer last parts, so
// com.agilebits.onepassword matches com.agilebits.onepassword7.
const QStringList& sensitiveBundlePrefixes()
{
    static const QStringList prefixes = {"com.apple.keychainaccess",
                                         "com.apple.passwords",
                                         "com.agilebits.onepassword",
                                         "com.1password.",
                                         "com.bitwarden.",
                                         "com.dashlane.",
                                         "com.lastpass.",
                                         "org.keepassxc.",
                                         "com.keepassium.",
                                         "in.sinew.enpass",
                                         "me.proton.pass",
                                         "com.nordsec.nordpass",
                                         "com.siber.roboform",
                                         "com.callpod.keeper",
                                         "com.keepersecurity.",
                                         "com.markmcguill.strongbox",
                                         "com.hicknhacksoftware.macpass"};
    return prefixes;
}

// Applications that count only while they show certain windows. Here the title decides, so an
// ordinary page in Safari does not exclude the session.
const QSet<QString>& titleCheckedBundles()
{
    static const QSet<QString> bundles = {"com.apple.systempreferences", "com.apple.safari",
                                          "com.apple.safaritechnologypreview"};
    return bundles;
}

// Titles in the form normalisedTitle gives: lower case, single spaces, plain hyphens. They are
// compared whole, so password matches and password reset does not.
const QSet<QString>& passwordWindowTitles()
{
    static const QSet<QString> titles = {
        "adgangskoder", "contrasenyes", "contraseñas",   "gesla",        "hasła",
        "hesla",        "heslá",        "jelszavak",     "kata laluan",  "kata sandi",
        "lozinke",      "lösenord",     "mots de passe", "mật khẩu",     "palavras-passe",
        "parolalar",    "parole",       "passord",       "password",     "passwords",
        "passwörter",   "salasanat",    "senhas",        "wachtwoorden", "συνθηματικά",
        "пароли",       "паролі",       "סיסמאות",       "كلمات السر",   "पासवर्ड",
        "รหัสผ่าน",       "パスワード",   "密码",          "密碼",         "암호"};
    return titles;
}

// Also compared whole and in normalised form. An entry added with a capital, a no-break space or a
// no-break hyphen could never match.
const QSet<QString>& walletWindowTitles()
{
    static const QSet<QString> titles = {
        "carteira e apple pay",  "cartera i apple pay",       "cartera y apple pay",
        "cartes et apple pay",   "cüzdan ve apple pay",       "denarnica in apple pay",
        "dompet & apple pay",    "lommebok og apple pay",     "lompakko ja apple pay",
        "novčanik i apple pay",  "peněženka a apple pay",     "peňaženka a apple pay",
        "plånbok och apple pay", "portefeuille et apple pay", "portfel i apple pay",
        "portofel și apple pay", "tárca és apple pay",        "ví & apple pay",
        "wallet & apple pay",    "wallet e apple pay",        "wallet en apple pay",
        "wallet y apple pay",    "wallet и apple pay",        "πορτοφόλι και apple pay",
        "гаманець і apple pay",  "ארנק ו-apple pay",          "المحفظة و apple pay",
        "वॉलेट और apple pay",     "กระเป๋าสตางค์และ apple pay",  "ウォレットとapple pay",
        "銀包與apple pay",       "錢包與apple pay",           "钱包与apple pay",
        "지갑 및 apple pay"};
    return titles;
}

// Compared with the event's application name after lower-casing only; spaces and hyphens are not
// normalised here. These names catch events that carry no bundle id, or one that the bundle tests
// do not recognise.
const QSet<QString>& sensitiveAppNames()
{
    static const QSet<QString> names = {
        "1password", "1password 7", "1password 8", "bitwarden", "dashlane", "lastpass", "keepassxc",
        "keepassium", "enpass", "proton pass", "nordpass", "roboform", "keeper password manager",
        "strongbox", "macpass", "passwords", "密码", "keychain access", "钥匙串访问", "鑰匙圈存取",
        "キーチェーンアクセス", "키체인 접근", "schlüsselbundverwaltung",
        // Linux: the names the desktop files of keyrings and password managers give.
        "passwords and keys", "seahorse", "kwalletmanager", "kde wallet manager", "secrets",
        "password safe", "keepass", "keepass2", "keepassx", "gnome keyring"};
    return names;
}

// Limits the wallet titles to this one application, while the password titles hold for all of
// titleCheckedBundles. Lower case, because it is compared with a lower-cased id.
constexpr auto kSystemSettings = "com.apple.systempreferences";

// The applications whose installed names also count: the other platform's two, and the Linux
// keyrings and password managers by desktop-file id.
const QStringList kPasswordApplications = {
    "com.apple.keychainaccess",       "com.apple.Passwords",     "org.keepassxc.KeePassXC",
    "org.gnome.seahorse.Application", "org.kde.kwalletmanager5", "org.gnome.World.Secrets",
    "org.gnome.PasswordSafe"};

// The names are looked up at the first call and kept for the life of the process, so an
// application installed later counts only after a restart. Applications without a location add
// nothing.
const QSet<QString>& passwordAppDisplayNames()
{
    static const QSet<QString> names = [] {
        QSet<QString> found;
        const platform::Workspace& desktop = platform::workspace();
        // These ids keep their capitals: they are looked up, not compared with lower-cased text.
        for (const QString& id : kPasswordApplications) {
            const std::optional<QString> location = desktop.applicationLocation(id);
            if (!location)
                continue;
            QString name = desktop.applicationNames(*location).fileDisplayName;
            // Passwords.app ends up as passwords, the form an event's lower-cased name can match.
            if (name.endsWith(QStringLiteral(".app")))
                name.chop(4);
            // An empty entry would make every event with an empty application name sensitive.
            if (!name.isEmpty())
                found.insert(name.toLower());
        }
        return found;
    }();
    return names;
}

// Goes from the broad tests to the narrow one. A listed prefix or a known password manager is
// sensitive whatever its window shows; after that only the title can decide, and without a title
// the answer is no.
bool isSensitiveBundle(const QString& bundle, const std::optional<QString>& window)
{
    const QString id = bundle.toLower();
    if (std::any_of(sensitiveBundlePrefixes().cbegin(), sensitiveBundlePrefixes().cend(),
                    [&](const QString& prefix) { return id.startsWith(prefix); }))
        return true;
    // The Linux password managers, keyrings and password prompts, by every name Linux gives.
    if (ScreenContext::isPasswordManager(id))
        return true;
    if (!window || !titleCheckedBundles().contains(id))
        return false;
    const QString title = normalisedTitle(*window);
    // Example: the title Wallet & Apple Pay is sensitive in com.apple.systempreferences but not in
    // com.apple.safari, while Passwords is sensitive in both.
    return passwordWindowTitles().contains(title) ||
           (id == QLatin1String(kSystemSettings) && walletWindowTitles().contains(title));
}

} // namespace

QString normalisedTitle(const QString& title)
{
    QString plain = title;
    // Must come before the split: without its Unicode option the expression's white space class
    // does not match a no-break space. Mots de passe written with a no-break space before passe
    // thus becomes mots de passe with plain ones.
    plain.replace(QChar(0x00A0), u' ');
    plain.replace(QChar(0x2011), u'-');
    plain.remove(QChar(0x200F));
    plain.remove(QChar(0x200E));
    static const QRegularExpression whiteSpace(QStringLiteral("\\s+"));
    // Skipping empty parts also drops white space at both ends.
    return plain.toLower().split(whiteSpace, Qt::SkipEmptyParts).join(u' ');
}

// Either way is enough alone: a bundle id that is not sensitive does not clear the event, as the
// application's name is still checked. The window title has a say only together with a bundle id.
bool isSensitiveEvent(const std::optional<QString>& bundle, const std::optional<QString>& window,
                      const std::optional<QString>& app)
{
    if (bundle && isSensitiveBundle(*bundle, window))
        return true;
    if (!app)
        return false;
    const QString name = app->toLower();
    return sensitiveAppNames().contains(name) || passwordAppDisplayNames().contains(name);
}

bool hasSensitiveWindow(const QString& sessionFolder)
{
    const Result<QString> events = SessionFiles::readSessionPartText(
        QDir(sessionFolder).filePath(SessionFiles::kEvents), kEventsLimitBytes);
    if (!events)
        return false;
    for (const QStringView line : QStringView(*events).split(u'\n', Qt::SkipEmptyParts)) {
        const Result<JsonValue> parsed = parseJson(line.toUtf8());
        // A line that is no JSON object is passed over, so a damaged line, such as a last one cut
        // short, does not hide the others.
        if (!parsed || !parsed->isObject())
            continue;
        const JsonObject& event = parsed->toObject();
        // A field of another type than string comes out as none, like an absent one.
        if (isSensitiveEvent(event.value(QStringLiteral("bundle")).stringValue(),
                             event.value(QStringLiteral("window")).stringValue(),
                             event.value(QStringLiteral("app")).stringValue()))
            return true;
    }
    return false;
}

} // namespace quillon::Contribute
