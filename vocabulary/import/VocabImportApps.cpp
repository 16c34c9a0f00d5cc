/*
 * Describes the known apps in one fixed table and finds out which of them are present and what
 * their preferences hold. Lookups by app index the table, while lookups by stored text search it.
 * An environment marked as real asks the platform layer; any other is judged purely by files below
 * its home folder. `isInstalled` and `preferences` each make that choice, and the list of
 * installed apps is built on the first.
 */
#include "vocabulary/import/VocabImportApps.h"

#include "core/Files.h"
#include "platform/ForeignApplications.h"
#include "vocabulary/import/VocabImportFiles.h"
#include "vocabulary/import/VocabImportValues.h"

#include <QFileInfo>

#include <sys/stat.h>

namespace quillon::VocabImport {

namespace {

// `raw` is the text that `rawValue` and `appFromRawValue` translate, so changing it breaks values
// already stored by callers; `name` can change freely. `folder` is relative to Application
// Support.
struct AppRow
{
    App app;
    const char* raw;
    const char* name;
    QStringList bundleIds;
    QString folder;
};

// The rows must stand in the order of the `App` values, because `row` uses the value as an index.
// A new app needs its row at the matching place, or lookups return another app's data.
const std::vector<AppRow>& appTable()
{
    static const std::vector<AppRow> table{
        {App::wisprFlow, "wisprFlow", "Wispr Flow", {"com.electron.wispr-flow"}, "Wispr Flow"},
        {App::typeless, "typeless", "Typeless", {"now.typeless.desktop"}, "Typeless"},
        {App::superwhisper,
         "superwhisper",
         "Superwhisper",
         {"com.superduper.superwhisper", "com.superduper.superwhisper-setapp"},
         "superwhisper"},
        {App::voiceInk, "voiceInk", "VoiceInk", {kVoiceInkIdentifier}, kVoiceInkIdentifier},
        {App::aquaVoice, "aquaVoice", "Aqua Voice", {"com.electron.aqua-voice"}, "Aqua Voice"},
        {App::willowVoice,
         "willowVoice",
         "Willow Voice",
         {"com.seewillow.WillowMac"},
         "com.seewillow.WillowMac"},
        {App::voiceCursor,
         "voiceCursor",
         "Voice Cursor",
         {"com.signalratio.voicecursor.app.osx"},
         "VoiceCursor"},
    };
    return table;
}

// `at` checks the range, so a value without a row throws instead of reading past the table.
const AppRow& row(App app)
{
    return appTable().at(std::size_t(app));
}

QString preferencesFile(const Env& env, const QString& domain)
{
    return joinPath(env.home,
                    QStringLiteral("Library/Preferences/") + domain + QStringLiteral(".plist"));
}

// No value covers a file that cannot be read, does not parse or holds something other than a
// dictionary. An empty dictionary is still a value, so callers that need content must check for
// it.
std::optional<QVariantMap> fixturePreferences(const Env& env, const QString& domain)
{
    // A domain name that is a path would leave the preferences folder.
    if (domain.contains(u'/'))
        return std::nullopt;
    const Result<QByteArray> read = readRegularFile(preferencesFile(env, domain), kMaxFileBytes);
    if (!read)
        return std::nullopt;
    const auto parsed = parsePropertyList(*read);
    if (!parsed || !isDictionary(*parsed))
        return std::nullopt;
    return parsed->toMap();
}

// Looks at the entry itself, so a link with a missing destination counts as existing, whereas
// `QFileInfo::exists` follows the link and says no.
bool itemExists(const QString& path)
{
    struct stat info
    {
    };
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0;
}

} // namespace

// Built once from the table, in table order; `installedApps` keeps that order too.
const QList<App>& allApps()
{
    static const QList<App> apps = [] {
        QList<App> list;
        for (const AppRow& entry : appTable())
            list.append(entry.app);
        return list;
    }();
    return apps;
}

QString rawValue(App app)
{
    return QString::fromLatin1(row(app).raw);
}

// The match is exact, including case: "typeless" is found, "Typeless" is not.
std::optional<App> appFromRawValue(const QString& raw)
{
    for (const AppRow& entry : appTable()) {
        if (raw == QLatin1String(entry.raw))
            return entry.app;
    }
    return std::nullopt;
}

QString name(App app)
{
    return QString::fromLatin1(row(app).name);
}

QStringList bundleIdentifiers(App app)
{
    return row(app).bundleIds;
}

QString supportFolder(App app)
{
    return row(app).folder;
}

bool hasReadablePage(App app)
{
    return app == App::typeless || app == App::willowVoice;
}

QString Env::applicationSupport(const QString& relative) const
{
    return joinPath(joinPath(home, QStringLiteral("Library/Application Support")), relative);
}

// Returns a file path. Identifiers are tried in table order and paths in the order the platform
// gives them, and the first that exists outside the Trash wins.
std::optional<QString> applicationURL(App app)
{
    for (const QString& identifier : bundleIdentifiers(app)) {
        for (const QString& path : platform::foreignApplications().applicationPaths(identifier)) {
            if (QFileInfo::exists(path) && !path.contains(QStringLiteral("/.Trash/")))
                return path;
        }
    }
    return std::nullopt;
}

// For a real environment only the application itself counts, so support files left after a removal
// do not. Otherwise there is no application to look up, and any one trace is enough: the support
// folder, an extra folder in the home for one app, or preferences that are not empty.
bool isInstalled(App app, const Env& env)
{
    if (env.isReal)
        return applicationURL(app).has_value();
    if (QFileInfo::exists(env.applicationSupport(supportFolder(app))))
        return true;
    if (app == App::superwhisper && itemExists(joinPath(env.home, QStringLiteral("superwhisper"))))
        return true;
    for (const QString& identifier : bundleIdentifiers(app)) {
        const auto domain = fixturePreferences(env, identifier);
        if (domain && !domain->isEmpty())
            return true;
    }
    return false;
}

QList<App> installedApps(const Env& env)
{
    QList<App> installed;
    for (App app : allApps()) {
        if (isInstalled(app, env))
            installed.append(app);
    }
    return installed;
}

// Real preferences come from the platform layer and not from the file, while any other environment
// reads the file below its own home, so it never sees the user's settings.
std::optional<QVariantMap> preferences(const Env& env, const QString& domain)
{
    if (env.isReal)
        return platform::foreignApplications().persistentDomain(domain);
    return fixturePreferences(env, domain);
}

} // namespace quillon::VocabImport
