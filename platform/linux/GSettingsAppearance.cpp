#include "platform/linux/GSettingsAppearance.h"

#include "core/Executor.h"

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

GSettingsAppearance::GSettingsAppearance()
{
    pool().post([reduced = m_reduced] { reduced->store(readReduceMotion()); });
}

bool GSettingsAppearance::reduceMotion() const
{
    return m_reduced->load();
}

} // namespace quillon::platform
