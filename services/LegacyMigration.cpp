/*
 * Takes over the support folder and the settings kept under an earlier name. The folder is renamed
 * whole, and only while the new one is absent, so makeSupportFolder must try the rename before it
 * creates anything. Settings are copied key by key behind a stored mark, and a value the
 * application already has wins.
 */
#include "services/LegacyMigration.h"

#include "platform/Defaults.h"
#include "platform/Paths.h"
#include "platform/linux/JsonFileDefaults.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <sys/stat.h>

#include <memory>

namespace quillon {

namespace {

const QString kLegacyDomain = QStringLiteral("com.vantrel.app");
const QString kMigratedKey = QStringLiteral("migratedLegacyDefaults");

bool existsOrIsLink(const QString& path)
{
    // exists() follows links and is false for one whose target is gone; isSymLink still finds that
    // link.
    const QFileInfo info(path);
    return info.exists() || info.isSymLink();
}

bool isCopied(const QString& key)
{
    static const QStringList machineState = {QStringLiteral("placedStatusItem"),
                                             QStringLiteral("prewarmedModel"),
                                             QStringLiteral("askedAccessibility")};
    if (key.startsWith(u"NS") || key.startsWith(u"Apple") || machineState.contains(key))
        return false;
    // An address taken from elsewhere could send the sign-in token to another host.
    const QString lower = key.toLower();
    // Endings are compared in lower case, so "uploadURL" and "syncHost" both stay behind.
    return key != u"apiBase" && !lower.endsWith(u"url") && !lower.endsWith(u"host") &&
           !lower.endsWith(u"endpoint") && !lower.endsWith(u"base");
}

} // namespace

void migrateLegacySupportFolder()
{
    const QString support = platform::paths::applicationSupport();
    // The old folder is a sibling: for "/x/Quillon" it is "/x/Vantrel".
    const QString legacy = QFileInfo(support).absolutePath() + QStringLiteral("/Vantrel");
    if (existsOrIsLink(legacy) && !existsOrIsLink(support))
        QDir().rename(legacy, support); // a failure leaves both as they were
}

QString makeSupportFolder()
{
    const QString support = platform::paths::applicationSupport();
    if (QFileInfo(support).isDir())
        return support;
    migrateLegacySupportFolder();
    QDir().mkpath(QFileInfo(support).absolutePath());
    // Created with its mode in one step, so it never exists with wider access. EEXIST is accepted
    // because the rename above, or another process, may have put the folder there already.
    if (::mkdir(QFile::encodeName(support).constData(), 0700) != 0 && errno != EEXIST)
        return support; // the writer's own failure says what went wrong
    return support;
}

void migrateLegacyDefaults(const platform::Defaults* legacyDomain)
{
    const auto store = platform::settings();
    if (store->boolValue(kMigratedKey))
        return;
    // Marked first: the copy is never tried again, whatever happens below.
    store->setBool(kMigratedKey, true);

    // Declared outside the block so that the object legacyDomain points to lives through the copy
    // below.
    std::unique_ptr<platform::JsonFileDefaults> file;
    if (!legacyDomain) {
        const QString path =
            platform::paths::settingsFolder() + u'/' + kLegacyDomain + QStringLiteral(".json");
        if (!QFileInfo::exists(path))
            return;
        file = std::make_unique<platform::JsonFileDefaults>(kLegacyDomain);
        legacyDomain = file.get();
    }
    const QVariantMap values = legacyDomain->dictionaryRepresentation();
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        if (isCopied(it.key()) && !store->contains(it.key()))
            store->setObject(it.key(), it.value());
    }
}

} // namespace quillon
