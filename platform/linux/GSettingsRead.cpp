/*
 * Runs the gsettings command as a child process and returns its trimmed output.
 */
#include "platform/linux/GSettingsRead.h"

#include <QProcess>

namespace quillon::platform {

namespace {
constexpr int kReadLimitMs = 1000;
} // namespace

std::optional<QString> readGSetting(const QString& schema, const QString& key)
{
    QProcess gsettings;
    gsettings.start(QStringLiteral("gsettings"), {QStringLiteral("get"), schema, key});
    if (!gsettings.waitForFinished(kReadLimitMs)) {
        // The killed process is waited for before QProcess is destroyed, so the call can take up
        // to two limits, 2000 ms in all.
        gsettings.kill();
        gsettings.waitForFinished(kReadLimitMs);
        return std::nullopt;
    }
    if (gsettings.exitStatus() != QProcess::NormalExit || gsettings.exitCode() != 0)
        return std::nullopt;
    return QString::fromUtf8(gsettings.readAllStandardOutput()).trimmed();
}

} // namespace quillon::platform
