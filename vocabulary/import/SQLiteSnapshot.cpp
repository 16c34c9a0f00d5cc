/*
 * Makes and removes the private copies that database reads work on, and supplies the stamps that
 * show whether a source changed meanwhile. `take` creates a folder and fills it with the database
 * and its companions, and the object's destructor removes it. Folders that were left behind are
 * found by the shared name prefix and removed by age, once per process. Clock, waiting and stamps
 * each look for an active hook first and use the system otherwise.
 */
#include "vocabulary/import/SQLiteSnapshot.h"

#include "core/Files.h"
#include "vocabulary/import/SQLiteRead.h"
#include "vocabulary/import/VocabImportFiles.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTimeZone>
#include <QUuid>

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

namespace quillon::SQLiteRead {

namespace {

// The order also fixes the order of the stamps in `signature`.
const QStringList& companionSuffixes()
{
    static const QStringList suffixes{QStringLiteral("-wal"), QStringLiteral("-journal")};
    return suffixes;
}

// A write may take only part of the data, so the loop moves on by what was written: 40,000 of
// 65,536 bytes leave 25,536 for the next round. An interrupted call is repeated; after any other
// error `errno` still tells the caller the cause.
bool writeAll(int fd, const char* data, ssize_t length)
{
    while (length > 0) {
        const ssize_t written = ::write(fd, data, size_t(length));
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += written;
        length -= written;
    }
    return true;
}

// A store's database is small text data; a file past this is no store of ours to copy.
constexpr qint64 kDatabaseLimitBytes = qint64(512) << 20;

// Copies a regular file byte for byte, at most the database limit, into a new file only we can
// read.
Status copyRegularFile(const QString& source, const QString& target)
{
    const Result<FileDescriptor> in = openRegularFile(source, kDatabaseLimitBytes);
    if (!in)
        return in.error();
    // O_EXCL makes an existing target an error, so nothing already there is overwritten, and mode
    // 0600 applies from the moment the file exists.
    const FileDescriptor out(::open(QFile::encodeName(target).constData(),
                                    O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600));
    // Reads `errno` when called, so it has to be called directly after the failing operation,
    // before anything else can change the value.
    const auto failure = [] {
        return Error{ErrorKind::Unreadable, QString::fromLocal8Bit(std::strerror(errno))};
    };
    if (out.get() < 0)
        return failure();
    char buffer[1 << 16];
    qint64 copied = 0;
    for (;;) {
        const ssize_t count = ::read(in->get(), buffer, sizeof buffer);
        if (count < 0) {
            if (errno == EINTR)
                continue;
            return failure();
        }
        if (count == 0)
            return {};
        // The source can grow while it is read, so the bytes are counted too. The check comes
        // before the write: exactly 536,870,912 bytes pass, and one more ends the copy.
        copied += count;
        if (copied > kDatabaseLimitBytes)
            return Error{ErrorKind::TooLarge, source + QStringLiteral(" grew past the limit")};
        if (!writeAll(out.get(), buffer, count))
            return failure();
    }
}

WallTime now()
{
    if (const Hooks* hooks = ScopedOverride<Hooks>::active(); hooks && hooks->now)
        return hooks->now();
    return std::chrono::system_clock::now();
}

} // namespace

Snapshot::Snapshot(QString folder, QString copy)
    : m_folder(std::move(folder))
    , m_copy(std::move(copy))
{
}

// Returns a snapshot only if the database itself was copied. The file keeps its own name inside
// the folder.
VocabImport::Read<std::unique_ptr<Snapshot>> Snapshot::take(const QString& database)
{
    const QString folder = privateTempRoot() + u'/' + kFolderPrefix +
                           QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    // A folder that cannot be made makes the copy below fail.
    ::mkdir(QFile::encodeName(folder).constData(), 0700);
    // The object exists before the first copy, so each failing return below also removes the
    // folder and a half-written file through the destructor.
    std::unique_ptr<Snapshot> snapshot(
        new Snapshot(folder, folder + u'/' + VocabImport::fileName(database)));
    if (const Status copied = copyRegularFile(database, snapshot->m_copy); !copied) {
        if (VocabImport::isPermissionError(copied.error()))
            return VocabImport::Failure::noAccess();
        if (copied.error().kind == ErrorKind::TooLarge)
            return VocabImport::Failure::tooBig();
        return VocabImport::Failure::unreadable(QStringLiteral("copy failed: ") +
                                                copied.error().message);
    }
    // A companion that cannot be copied leaves the database as of its last checkpoint.
    for (const QString& suffix : companionSuffixes()) {
        // SQLite finds a companion by the database path plus suffix, so the copy must keep the
        // same suffix or pending changes would be ignored.
        if (QFileInfo::exists(database + suffix))
            static_cast<void>(copyRegularFile(database + suffix, snapshot->m_copy + suffix));
    }
    return snapshot;
}

Snapshot::~Snapshot()
{
    removeTree(m_folder);
}

// "-" stands for a file that cannot be examined, so a companion that appears or vanishes changes
// the signature as well. Otherwise it is size and time: 4096 bytes modified at Unix time
// 978307201.5 give "4096 1.500000000".
QString fileStamp(const QString& database, const QString& suffix)
{
    struct stat info
    {
    };
    if (::stat(QFile::encodeName(database + suffix).constData(), &info) != 0)
        return QStringLiteral("-");
    // Seconds since 2001-01-01T00:00:00Z, the reference date of the stamps.
    constexpr double kReferenceOffset = 978307200;
    const double modified =
        double(info.st_mtim.tv_sec) + double(info.st_mtim.tv_nsec) / 1e9 - kReferenceOffset;
    return QString::number(qint64(info.st_size)) + u' ' + QString::number(modified, 'f', 9);
}

// Three stamps: database, "-wal", "-journal". They are only ever compared as a whole list, and any
// difference counts as a change.
QStringList signature(const QString& database)
{
    if (const Hooks* hooks = ScopedOverride<Hooks>::active(); hooks && hooks->signature)
        return hooks->signature(database);
    QStringList stamps{fileStamp(database, {})};
    for (const QString& suffix : companionSuffixes())
        stamps.append(fileStamp(database, suffix));
    return stamps;
}

void removeStaleCopies()
{
    const QString root = privateTempRoot();
    DIR* folder = ::opendir(QFile::encodeName(root).constData());
    if (!folder)
        return;
    // Paths are collected first and removed after the listing is closed, because deleting entries
    // during `readdir` leaves open which ones it still returns.
    QStringList stale;
    const WallTime current = now();
    while (const dirent* item = ::readdir(folder)) {
        const QString itemName = QFile::decodeName(item->d_name);
        if (!itemName.startsWith(kFolderPrefix))
            continue;
        const QString path = root + u'/' + itemName;
        struct stat info
        {
        };
        // Only what this user owns; the item itself, never what a link points to.
        if (::lstat(QFile::encodeName(path).constData(), &info) != 0 || info.st_uid != ::getuid())
            continue;
        // The system clock counts from the Unix epoch, as the file time does. The cast is needed
        // because the clock's unit may be coarser than nanoseconds.
        const WallTime modified = WallTime(std::chrono::duration_cast<WallTime::duration>(
            std::chrono::seconds(info.st_mtim.tv_sec) +
            std::chrono::nanoseconds(info.st_mtim.tv_nsec)));
        // A younger folder may belong to a read still under way in another process. Exactly 600 s
        // is kept, and so is a time in the future, whose age is negative.
        if (std::chrono::duration<double>(current - modified).count() > kStaleAgeSeconds)
            stale.append(path);
    }
    ::closedir(folder);
    for (const QString& path : stale)
        removeTree(path);
}

void pause(double seconds)
{
    if (const Hooks* hooks = ScopedOverride<Hooks>::active(); hooks && hooks->sleep) {
        hooks->sleep(seconds);
        return;
    }
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
}

// Runs at most one cleanup per process; threads that arrive during it wait until it is done.
void startStaleCleanupOnce()
{
    static std::once_flag once;
    std::call_once(once, [] { removeStaleCopies(); });
}

} // namespace quillon::SQLiteRead
