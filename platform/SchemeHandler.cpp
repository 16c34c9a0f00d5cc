#include "platform/SchemeHandler.h"

#include "platform/Facility.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

namespace quillon::platform {

namespace {

constexpr int kToolDeadlineMs = 5000;

QString schemeType(const QString& scheme)
{
    return QStringLiteral("x-scheme-handler/") + scheme;
}

bool desktopEntryInstalled(const QString& desktopFile)
{
    return !QStandardPaths::locate(QStandardPaths::ApplicationsLocation, desktopFile).isEmpty();
}

struct ToolRun
{
    bool ok = false;
    QString output;
};

// Runs the desktop's tool with an argument vector and a deadline.
ToolRun runXdgMime(const QStringList& arguments)
{
    QProcess tool;
    tool.start(QStringLiteral("xdg-mime"), arguments);
    if (!tool.waitForFinished(kToolDeadlineMs)) {
        tool.kill();
        tool.waitForFinished(kToolDeadlineMs);
        return {};
    }
    return {tool.exitStatus() == QProcess::NormalExit && tool.exitCode() == 0,
            QString::fromUtf8(tool.readAllStandardOutput()).trimmed()};
}

} // namespace

SchemeRegistration registerSchemeHandler(const QString& scheme, const QString& desktopFile)
{
    if (simulatedDesktop())
        return SchemeRegistration::alreadyDefault;
    if (!desktopEntryInstalled(desktopFile))
        return SchemeRegistration::noDesktopEntry;
    const ToolRun query =
        runXdgMime({QStringLiteral("query"), QStringLiteral("default"), schemeType(scheme)});
    if (query.ok && query.output == desktopFile)
        return SchemeRegistration::alreadyDefault;
    const ToolRun set = runXdgMime({QStringLiteral("default"), desktopFile, schemeType(scheme)});
    return set.ok ? SchemeRegistration::registered : SchemeRegistration::failed;
}

} // namespace quillon::platform
