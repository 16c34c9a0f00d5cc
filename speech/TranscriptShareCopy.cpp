// The share copy of transcript.json: what leaves the machine never carries the user's tone note.

#include "speech/TranscriptOutput.h"

#include "core/Clock.h"
#include "core/Files.h"
#include "services/SessionFileReads.h"
#include "services/SessionFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUuid>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quillon {

namespace {

const QString kShareFolderPrefix = QStringLiteral("quillon-share-");
const QString kContributionPrefix = QStringLiteral("quillon-contrib-");
const QString kNoteKey = QStringLiteral("toneNote");
// Seconds, so one hour. An entry can be this old only when its upload and removeShareCopy did not
// clear it away.
constexpr double kStaleAgeSeconds = 3600;

// A file that cannot be read, does not parse or holds something other than an object at its top
// level gives none, which makes shareCopy give none too.
std::optional<JsonObject> readObject(const QString& path)
{
    const Result<QByteArray> read = SessionFiles::readSessionPart(path);
    if (!read)
        return std::nullopt;
    const Result<JsonValue> parsed = parseJson(*read);
    if (!parsed || !parsed->isObject())
        return std::nullopt;
    return parsed->toObject();
}

// The modification time of the entry itself, never of what a link points to; none for another
// user's entry.
std::optional<WallTime> ownModificationTime(const QString& path)
{
    struct stat info
    {
    };
    // lstat looks at the entry without following a link, so a link is judged by its own owner and
    // date.
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0 || info.st_uid != ::getuid())
        return std::nullopt;
    return WallTime(std::chrono::duration_cast<WallTime::duration>(
        std::chrono::seconds(info.st_mtim.tv_sec) +
        std::chrono::nanoseconds(info.st_mtim.tv_nsec)));
}

// Lists every name, "." and ".." included; the prefix test in sweepShareCopies drops those. The
// list is complete before the first removal, so the folder is not changed while it is being read.
QStringList entryNames(const QString& folder)
{
    QStringList names;
    DIR* listing = ::opendir(QFile::encodeName(folder).constData());
    if (!listing)
        return names;
    while (const dirent* item = ::readdir(listing))
        names.append(QFile::decodeName(item->d_name));
    ::closedir(listing);
    return names;
}

} // namespace

std::optional<QString> TranscriptOutput::shareCopy(const QString& transcriptFile)
{
    std::optional<JsonObject> object = readObject(transcriptFile);
    if (!object)
        return std::nullopt;
    // The test is for the key, not for its value, so a note that is null is still taken out
    // through a copy.
    if (!object->contains(kNoteKey))
        return transcriptFile;
    object->remove(kNoteKey);
    // A new UUID for each call keeps two copies of the same transcript apart, and the prefix is
    // what removeShareCopy and sweepShareCopies recognise.
    const QString folder = privateTempRoot() + u'/' + kShareFolderPrefix +
                           QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    if (!QDir().mkpath(folder))
        return std::nullopt;
    // The copy keeps the file name of the original; only its folder differs.
    const QString copy = folder + u'/' + QFileInfo(transcriptFile).fileName();
    const QByteArray bytes = writeJson(*object, {.sortedKeys = true, .pretty = true});
    // The copy is read by this user's upload only.
    if (!writeAtomically(copy, bytes, 0600))
        return std::nullopt;
    return copy;
}

void TranscriptOutput::removeShareCopy(const QString& copy, const QString& source)
{
    // shareCopy hands back the source itself when there is no note. Going on would then look at
    // the folder of the session, not at a temporary one.
    if (copy == source)
        return;
    // Only a share folder goes, whatever path a caller hands in.
    const QFileInfo folder(QFileInfo(copy).absolutePath());
    if (!folder.fileName().startsWith(kShareFolderPrefix))
        return;
    removeTree(folder.absoluteFilePath());
}

void TranscriptOutput::sweepShareCopies()
{
    const QString root = privateTempRoot();
    // With the time at 12:00 the cut-off is 11:00: an entry of 10:59 goes, one of exactly 11:00
    // stays.
    const WallTime cutOff =
        currentClock().wallTime() - std::chrono::duration_cast<WallTime::duration>(
                                        std::chrono::duration<double>(kStaleAgeSeconds));
    for (const QString& name : entryNames(root)) {
        if (!name.startsWith(kShareFolderPrefix) && !name.startsWith(kContributionPrefix))
            continue;
        const QString path = root + u'/' + name;
        const auto modified = ownModificationTime(path);
        // No date means that lstat failed or that the entry belongs to another user; such an entry
        // is left alone.
        if (modified && *modified < cutOff)
            removeTree(path);
    }
}

} // namespace quillon
