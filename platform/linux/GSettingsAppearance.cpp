#include "platform/linux/GSettingsAppearance.h"

#include <QProcess>

namespace quillon::platform {

namespace {

constexpr int kReadLimitMs = 1000;

bool readReduceMotion()
{
    QProcess gsettings;
    gsettings.start(QStringLiteral("gsettings"),
                    {QStringLiteral("get"), QStringLiteral("org.gnome.desktop.interface"),
                     QStringLiteral("enable-animations")});
    if (!gsettings.waitForFinished(kReadLimitMs)) {
        gsettings.kill();
        gsettings.waitForFinished(kReadLimitMs);
        return false;
    }
    return gsettings.exitCode() == 0 &&
           QString::fromUtf8(gsettings.readAllStandardOutput()).trimmed() == u"false";
}

} // namespace

bool GSettingsAppearance::reduceMotion() const
{
    static const bool reduced = readReduceMotion();
    return reduced;
}

} // namespace quillon::platform
