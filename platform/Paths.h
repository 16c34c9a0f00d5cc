#pragma once
// The folders the program uses. All derive from the home folder and the XDG variables, and a
// test can move all of them into a sandbox at once.

#include "core/ScopedOverride.h"

#include <QString>

namespace quillon::platform::paths {

QString home();
// The data folder with one folder per session: ~/.quillon
QString dataFolder();
// Application support: $XDG_DATA_HOME/Quillon (usage log, models, vocabulary, queues).
QString applicationSupport();
// Where the settings files live: $XDG_CONFIG_HOME/quillon
QString settingsFolder();
// The desktop's autostart entries: $XDG_CONFIG_HOME/autostart
QString autostartFolder();
// The user's desktop entries: $XDG_DATA_HOME/applications
QString applicationsFolder();
// The user's choice of default applications: $XDG_CONFIG_HOME/mimeapps.list
QString defaultApplicationsFile();
// The user's cache folder: $XDG_CACHE_HOME, else ~/.cache.
QString caches();
// The bundle resources: the installed share/quillon next to the executable, else the source
// tree's resources/ (a build that runs from its build folder).
QString resources();

// Test hook: every folder above lives under `home` for the life of the object.
class ScopedSandbox
{
public:
    explicit ScopedSandbox(QString home)
        : m_home(std::move(home))
    {
    }
    const QString& home() const { return m_home; }

private:
    QString m_home;
    ScopedOverride<ScopedSandbox> m_inPlace{*this};
};

} // namespace quillon::platform::paths
