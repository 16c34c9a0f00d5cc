#include "services/SessionStore.h"

#include "core/Files.h"
#include "platform/Defaults.h"
#include "platform/Paths.h"
#include "services/L.h"
#include "services/ProductSite.h"
#include "services/SessionFileReads.h"
#include "services/SessionFiles.h"
#include "services/TranscriptFacts.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>

namespace quillon {

namespace {

// Every id is far from taken while retention keeps the folder small; this many collisions in a
// row means something else is wrong (a folder we cannot list, a full disk of names).
constexpr int kMaxIdDraws = 64;

// The data folder and each session folder are the user's alone.
constexpr mode_t kPrivateFolderMode = 0700;

// Backup tools that honour cache directory tags leave the folder out, the nearest Linux has to
// a backup-exclusion flag.
const QByteArray kBackupExclusionTag =
    "Signature: 8a477f597d28d172789f06886806bc55\n"
    "# This file marks the Quillon session folder as not to be backed up.\n"
    "# For information about cache directory tags see https://bford.info/cachedir/\n";
const QString kBackupExclusionFile = QStringLiteral("CACHEDIR.TAG");

QByteArray readBytes(const QString& path, bool* ok = nullptr)
{
    Result<QByteArray> read = readRegularFile(path, SessionFiles::kTextFileLimitBytes);
    if (ok)
        *ok = bool(read);
    return read ? std::move(*read) : QByteArray();
}

void excludeFromBackups(const QString& root)
{
    const QString tag = root + u'/' + kBackupExclusionFile;
    if (readBytes(tag).startsWith(kBackupExclusionTag.left(43)))
        return;
    writeAtomically(tag, kBackupExclusionTag); // a failure only leaves the folder in backups
}

QString systemError(const QString& what, const QString& path)
{
    return what + u' ' + path + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(errno));
}

bool hasResult(const QString& folder)
{
    if (const auto facts = readTranscriptFacts(folder + u'/' + SessionFiles::kTranscript)) {
        if (facts->segmentCount > 0 || facts->hasTranscribeError)
            return true;
    }
    return SessionFiles::readSessionFile(folder, SessionFiles::kEvents)
        .valueOr(QByteArray())
        .contains("\"shown\":true");
}

} // namespace

QString sessionsRoot()
{
    return platform::paths::dataFolder();
}

void makeDataFolderPrivate()
{
    const QString root = sessionsRoot();
    QDir().mkpath(QFileInfo(root).absolutePath());
    const QByteArray path = QFile::encodeName(root);
    if (::mkdir(path.constData(), kPrivateFolderMode) != 0 && errno == EEXIST)
        ::chmod(path.constData(), kPrivateFolderMode);
}

QString drawSessionId()
{
    if (const auto* hooks = ScopedOverride<SessionStoreHooks>::active(); hooks && hooks->drawId)
        return hooks->drawId();
    constexpr int kAlphabetSize = sizeof(kSessionIdAlphabet) - 1;
    QString id;
    for (int i = 0; i < 4; ++i)
        id += QLatin1Char(kSessionIdAlphabet[QRandomGenerator::system()->bounded(kAlphabetSize)]);
    return id;
}

Result<QString> newSessionDir()
{
    const QString root = sessionsRoot();
    makeDataFolderPrivate();
    if (!QDir().mkpath(root))
        return Error{ErrorKind::Unwritable, systemError(QStringLiteral("cannot create"), root)};
    excludeFromBackups(root);
    for (int attempt = 0; attempt < kMaxIdDraws; ++attempt) {
        const QString folder = root + u'/' + drawSessionId();
        // mkdir fails with EEXIST for any existing name, file or folder: the exclusive claim.
        if (::mkdir(QFile::encodeName(folder).constData(), kPrivateFolderMode) == 0)
            return folder;
        if (errno != EEXIST)
            return Error{ErrorKind::Unwritable,
                         systemError(QStringLiteral("cannot create"), folder)};
    }
    return Error{ErrorKind::Unwritable, QStringLiteral("no free session id in ") + root};
}

namespace {

QString scratchRoot()
{
    return privateTempRoot() + QStringLiteral("/unkept-session");
}

} // namespace

Result<QString> newScratchSessionDir()
{
    const QString root = scratchRoot();
    (void)removeTree(root);
    const QByteArray path = QFile::encodeName(root);
    if (::mkdir(path.constData(), kPrivateFolderMode) != 0)
        return Error{ErrorKind::Unwritable, systemError(QStringLiteral("cannot create"), root)};
    const QString folder = root + u'/' + drawSessionId();
    if (::mkdir(QFile::encodeName(folder).constData(), kPrivateFolderMode) != 0)
        return Error{ErrorKind::Unwritable, systemError(QStringLiteral("cannot create"), folder)};
    return folder;
}

bool isScratchSession(const QString& folder)
{
    return QFileInfo(folder).absolutePath() == scratchRoot();
}

QString sessionVideo(const QString& sessionFolder)
{
    const QString video = sessionFolder + u'/' + SessionFiles::kVideo;
    const QString older = sessionFolder + u'/' + SessionFiles::kOlderVideo;
    if (!QFileInfo::exists(video) && QFileInfo::exists(older))
        return older;
    return video;
}

std::optional<QString> latestSessionWithResult()
{
    const QFileInfoList entries =
        QDir(sessionsRoot())
            .entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                           QDir::Name);
    std::optional<QString> latest;
    QDateTime latestDate;
    for (const QFileInfo& entry : entries) {
        const QFileInfo session(entry.filePath() + u'/' + SessionFiles::kSession);
        if (!session.isFile() || !hasResult(entry.filePath()))
            continue;
        const QDateTime modified = session.lastModified();
        if (!latest || (modified.isValid() && (!latestDate.isValid() || modified > latestDate))) {
            latest = session.filePath();
            latestDate = modified;
        }
    }
    return latest;
}

QString modelsDir()
{
    return platform::paths::applicationSupport() + QStringLiteral("/models");
}

QString localGuidePath()
{
    return sessionsRoot() + u'/' + SessionFiles::kGuide;
}

QString webGuideLink()
{
    return QStringLiteral("https://") + productHost() + QStringLiteral("/agent.md");
}

QString guideLink()
{
    if (platform::settings()->string(QStringLiteral("guideReference")) == u"local")
        return localGuidePath();
    return webGuideLink();
}

QString footerText(const std::optional<QString>& reference)
{
    const QString link = guideLink();
    QString footer = reference ? L(QStringLiteral("out.footer"), {link, *reference})
                               : L(QStringLiteral("out.footerShort"), {link});
    const qsizetype at = footer.indexOf(link);
    if (at < 0 || at + link.size() >= footer.size())
        return footer;
    const QChar next = footer.at(at + link.size());
    if (!next.isSpace() && next != u'.' && next != u',')
        footer.insert(at + link.size(), u' ');
    return footer;
}

void installGuide()
{
    QString source = platform::paths::resources() + QStringLiteral("/AGENT_GUIDE.md");
    if (!QFileInfo::exists(source))
        source = QStringLiteral("/usr/share/quillon/AGENT_GUIDE.md");
    bool readable = false;
    const QByteArray guide = readBytes(source, &readable);
    if (!readable)
        return;
    const QString target = localGuidePath();
    bool present = false;
    if (readBytes(target, &present) == guide && present)
        return;
    QDir().mkpath(sessionsRoot());
    writeAtomically(target, guide);
}

} // namespace quillon
