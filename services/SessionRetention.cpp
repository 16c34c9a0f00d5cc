#include "services/SessionRetention.h"

#include "core/Files.h"
#include "platform/Defaults.h"
#include "platform/Paths.h"
#include "services/SessionFiles.h"
#include "services/SessionStore.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace quillon {

namespace {

constexpr double kBytesPerGB = 1073741824.0; // 2^30

std::optional<double> storedNumber(const QString& key)
{
    const QVariant value = platform::settings()->object(key);
    if (!platform::Defaults::isNumber(value) || std::isnan(value.toDouble()))
        return std::nullopt;
    return value.toDouble();
}

// A limit below one day would delete every session on the next sweep.
double days(const QString& key, double fallback)
{
    return std::max(storedNumber(key).value_or(fallback), 1.0);
}

struct KeptSession
{
    QString folder;
    WallTime created;
    qint64 size = 0;
};

QString standardised(const QString& path)
{
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

double ageInDays(WallTime now, WallTime created)
{
    return std::chrono::duration<double>(now - created).count() / 86400.0;
}

void removeVideos(const QString& folder)
{
    QFile::remove(folder + u'/' + SessionFiles::kVideo);
    QFile::remove(folder + u'/' + SessionFiles::kOlderVideo);
}

// Judges the root's session folders by age; gives those that stay, with their sizes.
void sweepRoot(const QString& root, WallTime now, const std::optional<QString>& spared,
               std::vector<KeptSession>& kept)
{
    // Without QDir::Hidden, ".cancelled" and every other machine folder stays out of the list.
    const QFileInfoList entries =
        QDir(root).entryInfoList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo& entry : entries) {
        const QString folder = entry.filePath();
        if (spared && standardised(folder) == *spared)
            continue;
        if (entry.isSymLink() || !entry.isDir())
            continue;
        const RetentionHooks* hooks = ScopedOverride<RetentionHooks>::active();
        const auto created =
            hooks && hooks->creationDate ? hooks->creationDate(folder) : folderCreationDate(folder);
        if (!created)
            continue;
        const double age = ageInDays(now, *created);
        if (age > keepDaysSetting()) {
            removeTree(folder);
            continue;
        }
        if (age > keepVideoDays())
            removeVideos(folder);
        kept.push_back({folder, *created, folderSize(folder)});
    }
}

std::optional<WallTime> toWallTime(const QDateTime& date)
{
    if (!date.isValid())
        return std::nullopt;
    return WallTime(std::chrono::milliseconds(date.toMSecsSinceEpoch()));
}

} // namespace

double keepDaysSetting()
{
    return days(QStringLiteral("keepDays"), 7);
}

double keepVideoDays()
{
    return days(QStringLiteral("keepVideoDays"), 1);
}

qint64 maxTotalBytes()
{
    const double gb = std::max(storedNumber(QStringLiteral("maxTotalGB")).value_or(2.0), 1.0);
    const double bytes = gb * kBytesPerGB;
    // 2^63 itself is out of range, so compare with the largest double below it.
    if (bytes >= 9.2e18)
        return std::numeric_limits<qint64>::max();
    return qint64(bytes);
}

qint64 folderSize(const QString& folder)
{
    qint64 total = 0;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System | QDir::NoSymLinks,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        total += std::max<qint64>(it.fileInfo().size(), 0);
    }
    return total;
}

QStringList legacySessionRoots()
{
    const QString home = platform::paths::home();
    return {home + QStringLiteral("/.Orvex"), home + QStringLiteral("/.vantrel"),
            platform::paths::caches() + QStringLiteral("/Vantrel/sessions")};
}

std::optional<WallTime> folderCreationDate(const QString& folder)
{
    const QFileInfo info(folder);
    if (auto born = toWallTime(info.birthTime()))
        return born;
    return toWallTime(info.lastModified());
}

void sweepSessions(const std::optional<QString>& keeping)
{
    const WallTime now = currentClock().wallTime();
    const std::optional<QString> spared =
        keeping ? std::optional(standardised(*keeping)) : std::nullopt;
    std::vector<KeptSession> kept;
    for (const QString& root : QStringList{sessionsRoot()} + legacySessionRoots())
        sweepRoot(root, now, spared, kept);

    qint64 total = 0;
    for (const KeptSession& session : kept)
        total += session.size;
    std::stable_sort(kept.begin(), kept.end(), [](const KeptSession& a, const KeptSession& b) {
        return a.created < b.created;
    });
    for (const KeptSession& session : kept) {
        if (total <= maxTotalBytes())
            continue;
        removeTree(session.folder);
        total -= session.size;
    }
}

} // namespace quillon
