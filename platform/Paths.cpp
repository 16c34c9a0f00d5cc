/*
 * Builds the program's folder paths from the home folder, the XDG variables and, for resources,
 * the executable's place. An active sandbox replaces the home folder and shuts out the variables,
 * but leaves resources() unaffected. The folder functions only compose paths and create nothing.
 */
#include "platform/Paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace quillon::platform::paths {

namespace {

QString xdgFolder(const char* variable, const QString& fallbackUnderHome)
{
    // In a sandbox the variables are skipped, since an exported XDG_DATA_HOME would lead a test
    // back to the user's real folders.
    if (!ScopedOverride<ScopedSandbox>::active()) {
        const QString value = qEnvironmentVariable(variable);
        // A relative value counts as unset: with home /home/u, XDG_CACHE_HOME=tmp still gives
        // /home/u/.cache.
        if (!value.isEmpty() && QDir::isAbsolutePath(value))
            return value;
    }
    return home() + u'/' + fallbackUnderHome;
}

} // namespace

QString home()
{
    const ScopedSandbox* sandbox = ScopedOverride<ScopedSandbox>::active();
    return sandbox ? sandbox->home() : QDir::homePath();
}

QString dataFolder()
{
    return home() + QStringLiteral("/.quillon");
}

QString applicationSupport()
{
    return xdgFolder("XDG_DATA_HOME", QStringLiteral(".local/share")) + QStringLiteral("/Quillon");
}

QString settingsFolder()
{
    return xdgFolder("XDG_CONFIG_HOME", QStringLiteral(".config")) + QStringLiteral("/quillon");
}

QString autostartFolder()
{
    return xdgFolder("XDG_CONFIG_HOME", QStringLiteral(".config")) + QStringLiteral("/autostart");
}

QString applicationsFolder()
{
    return xdgFolder("XDG_DATA_HOME", QStringLiteral(".local/share")) +
           QStringLiteral("/applications");
}

QString defaultApplicationsFile()
{
    return xdgFolder("XDG_CONFIG_HOME", QStringLiteral(".config")) +
           QStringLiteral("/mimeapps.list");
}

QString caches()
{
    return xdgFolder("XDG_CACHE_HOME", QStringLiteral(".cache"));
}

QString resources()
{
    // applicationDirPath() needs an application object, so without one the source tree's resources
    // are used.
    const QString installed =
        QCoreApplication::instance()
            ? QCoreApplication::applicationDirPath() + QStringLiteral("/../share/quillon")
            : QString();
    if (!installed.isEmpty() && QFileInfo(installed + QStringLiteral("/i18n")).isDir())
        return QDir::cleanPath(installed);
    return QStringLiteral(QUILLON_SOURCE_RESOURCES);
}

} // namespace quillon::platform::paths
