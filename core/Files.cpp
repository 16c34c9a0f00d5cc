/*
 * Opens, reads, writes and removes files with checks made at the system-call level, and finds the
 * per-user temporary root. Reading goes from readUtf8File through readRegularFile to
 * openRegularFile, each adding one check to the result of the next. Writing ends in the piecewise
 * writeAtomically, which fills a temporary file through writeAll and renames it over the target.
 * Failures of system calls travel in errno, so the error text has to be built before another call
 * can change it. FileHooks, when in place, can fail a write or replace the temporary root.
 */
#include "core/Files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

namespace quillon {

namespace {

QString errnoText(const char* what, const QString& path)
{
    // One arg() call fills all three places in a single pass, so a path that itself contains "%3"
    // is left as it is.
    return QStringLiteral("%1 %2: %3")
        .arg(QLatin1String(what), path, QString::fromLocal8Bit(std::strerror(errno)));
}

// `before`: the bytes of the file written by earlier pieces, for the hook.
bool writeAll(int fd, QByteArrayView bytes, qsizetype before)
{
    constexpr qsizetype kChunk = 1 << 16;
    qsizetype written = 0;
    while (written < bytes.size()) {
        if (const FileHooks* hooks = ScopedOverride<FileHooks>::active();
            hooks && hooks->allowWrite && !hooks->allowWrite(before + written)) {
            // The hook makes no system call, so errno is set here for the caller's error text.
            errno = EIO;
            return false;
        }
        const qsizetype length = std::min(kChunk, bytes.size() - written);
        const ssize_t result = ::write(fd, bytes.data() + written, size_t(length));
        if (result < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        written += result;
    }
    return true;
}

// A folder we may use as the private root: ours, not a link, and closed to everyone else.
bool isPrivateFolder(const QByteArray& path)
{
    struct stat info
    {
    };
    // lstat examines the name itself, so a link to a suitable folder fails S_ISDIR. The mode must
    // match exactly: 0755 is too open, and 0500 is refused as well.
    return ::lstat(path.constData(), &info) == 0 && S_ISDIR(info.st_mode) &&
           info.st_uid == ::getuid() && (info.st_mode & 0777) == 0700;
}

bool makePrivateFolder(const QByteArray& path)
{
    // A folder that already exists is accepted here but never altered; the check below decides. A
    // new one is checked too, as the umask may have taken bits from 0700.
    if (::mkdir(path.constData(), 0700) != 0 && errno != EEXIST)
        return false;
    return isPrivateFolder(path);
}

// The folder of its own in the user's cache: nobody else can make it first, since only the user
// writes there. Its parents are made as the user's own folders are.
bool makePrivateCacheFolder(const QByteArray& path)
{
    // Needs a parent other than "/". For "/c/quillon/runtime-1000", mkpath makes "/c/quillon" with
    // ordinary modes and only the last folder is made 0700.
    const qsizetype slash = path.lastIndexOf('/');
    if (slash <= 0 || !QDir().mkpath(QString::fromLocal8Bit(path.left(slash))))
        return false;
    return makePrivateFolder(path);
}

QByteArray uidText()
{
    return QByteArray::number(::getuid());
}

} // namespace

QString findPrivateTempRoot(const TempRootPlaces& places)
{
    const QByteArray runtime = QFile::encodeName(places.runtime);
    // The runtime folder must already exist and be private itself; it is not created here, only
    // "quillon" inside it.
    if (!runtime.isEmpty() && isPrivateFolder(runtime)) {
        const QByteArray candidate = runtime + "/quillon";
        if (makePrivateFolder(candidate))
            return QString::fromLocal8Bit(candidate);
    }
    const QByteArray tmp = QFile::encodeName(places.temporary);
    const QByteArray shared = tmp + "/quillon-" + uidText();
    if (makePrivateFolder(shared))
        return QString::fromLocal8Bit(shared);
    // The shared name is taken by a folder that is not ours alone (another user made it first,
    // or it is open to others): every start of this user must still meet in one place, or two
    // copies would run side by side.
    if (!places.cache.isEmpty()) {
        const QByteArray own = QFile::encodeName(places.cache) + "/quillon/runtime-" + uidText();
        if (makePrivateCacheFolder(own))
            return QString::fromLocal8Bit(own);
    }
    // mkdtemp writes the chosen name over the X's in this buffer. The name differs on each call,
    // so two starts that get this far do not meet.
    QByteArray pattern = tmp + "/quillon-XXXXXX";
    if (::mkdtemp(pattern.data()))
        return QString::fromLocal8Bit(pattern);
    return places.temporary;
}

namespace {

TempRootPlaces environmentPlaces()
{
    TempRootPlaces places;
    places.runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    places.temporary = QDir::tempPath();
    const QString cache = qEnvironmentVariable("XDG_CACHE_HOME");
    // An unset or relative XDG_CACHE_HOME is not an absolute path, so both give ~/.cache.
    places.cache = QDir::isAbsolutePath(cache) ? cache : QDir::homePath() + u"/.cache";
    return places;
}

QString limitText(const QString& path, qint64 limitBytes)
{
    return QStringLiteral("%1 is larger than the limit of %2 bytes").arg(path).arg(limitBytes);
}

// Reads errno twice, so call it straight after the failed open.
Error openError(const QString& path)
{
    const ErrorKind kind = errno == ENOENT                     ? ErrorKind::NotFound
                           : errno == EACCES || errno == EPERM ? ErrorKind::Refused
                                                               : ErrorKind::Unreadable;
    return Error{kind, errnoText("cannot open", path)};
}

} // namespace

FileDescriptor::~FileDescriptor()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

FileDescriptor& FileDescriptor::operator=(FileDescriptor&& other) noexcept
{
    // Without this test, assigning an object to itself would close the descriptor it goes on
    // holding. The source is left at -1, which its destructor ignores.
    if (this != &other) {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = std::exchange(other.m_fd, -1);
    }
    return *this;
}

QString FileDescriptor::procPath() const
{
    // The text carries just the number: it is good while this object keeps the descriptor open,
    // and may name another file once the number is reused.
    return QStringLiteral("/proc/self/fd/") + QString::number(m_fd);
}

Result<FileDescriptor> openRegularFile(const QString& path, qint64 limitBytes, Links links)
{
    const QByteArray name = QFile::encodeName(path);
    const int noFollow = links == Links::Refuse ? O_NOFOLLOW : 0;
    FileDescriptor file(
        ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY | noFollow));
    // ELOOP is taken for a link at the name only when links are refused. When they are followed it
    // means too many links, and openError reports Unreadable.
    if (file.get() < 0 && errno == ELOOP && noFollow)
        return Error{ErrorKind::Unsupported, QStringLiteral("%1 is a symbolic link").arg(path)};
    if (file.get() < 0)
        return openError(path);
    struct stat info
    {
    };
    // The open descriptor is examined, not the path, so the answer holds even if the name is given
    // to another file meanwhile.
    if (::fstat(file.get(), &info) != 0)
        return Error{ErrorKind::Unreadable, errnoText("cannot examine", path)};
    if (!S_ISREG(info.st_mode))
        return Error{ErrorKind::Unsupported, QStringLiteral("%1 is not a regular file").arg(path)};
    if (info.st_size > limitBytes)
        return Error{ErrorKind::TooLarge, limitText(path, limitBytes)};
    // Reads of a regular file never block; clearing the flag keeps later readers simple.
    ::fcntl(file.get(), F_SETFL, ::fcntl(file.get(), F_GETFL) & ~O_NONBLOCK);
    return file;
}

Result<QByteArray> readRegularFile(const QString& path, qint64 limitBytes, Links links)
{
    Result<FileDescriptor> file = openRegularFile(path, limitBytes, links);
    if (!file)
        return file.error();
    // The file may grow while it is read: one byte past the limit tells.
    constexpr qint64 kChunk = 1 << 16;
    QByteArray bytes;
    while (bytes.size() <= limitBytes) {
        const qsizetype before = bytes.size();
        // With a limit of 10 the first read asks for 11 bytes. A 10-byte file then leaves one more
        // byte to ask for, and reading 0 ends the loop; an 11th byte ends it as TooLarge.
        const qint64 wanted = std::min(kChunk, limitBytes + 1 - before);
        bytes.resize(before + qsizetype(wanted));
        const ssize_t got = ::read(file->get(), bytes.data() + before, size_t(wanted));
        if (got < 0 && errno == EINTR) {
            bytes.resize(before);
            continue;
        }
        if (got < 0)
            return Error{ErrorKind::Unreadable, errnoText("cannot read", path)};
        // Cuts off the part of the buffer that read() did not fill.
        bytes.resize(before + got);
        if (got == 0)
            break;
    }
    if (bytes.size() > limitBytes)
        return Error{ErrorKind::TooLarge, limitText(path, limitBytes)};
    return bytes;
}

QString freeSetAsidePath(const QString& path)
{
    const QFileInfo file(path);
    for (int n = 1;; ++n) {
        // Only the last suffix goes to the end: "notes.tar.gz" gives "notes.tar.unreadable-1.gz".
        const QString candidate = file.absolutePath() + u'/' + file.completeBaseName() +
                                  QStringLiteral(".unreadable-") + QString::number(n) + u'.' +
                                  file.suffix();
        // exists() follows links, so a dangling link looks free to it; isSymLink() catches that.
        // The name is looked up, not reserved.
        if (!QFileInfo::exists(candidate) && !QFileInfo(candidate).isSymLink())
            return candidate;
    }
}

Status writeAtomically(const QString& path, QByteArrayView bytes, unsigned mode)
{
    return writeAtomically(path, std::span<const QByteArrayView>(&bytes, 1), mode);
}

Status writeAtomically(const QString& path, std::span<const QByteArrayView> pieces, unsigned mode)
{
    const QFileInfo target(path);
    const QByteArray folder = QFile::encodeName(target.absolutePath());
    // In the target's own folder because rename cannot cross file systems. For "report.txt" the
    // pattern is ".report.txt.XXXXXX", and mkstemp fills in the X's.
    QByteArray temporary = folder + "/." + QFile::encodeName(target.fileName()) + ".XXXXXX";
    // mkstemp creates the file for its owner alone; fchmod then sets the requested mode, which the
    // umask does not narrow.
    const int fd = ::mkstemp(temporary.data());
    if (fd < 0)
        return Error{ErrorKind::Unwritable, errnoText("cannot create a temporary file for", path)};
    ::fchmod(fd, mode);
    bool written = true;
    qsizetype before = 0;
    for (const QByteArrayView piece : pieces) {
        // After a failure the remaining pieces are skipped without a system call, so errno still
        // belongs to the failed write.
        written = written && writeAll(fd, piece, before);
        before += piece.size();
    }
    // Synced before the rename, so that a crash does not leave the target's name on data that
    // never reached the disk.
    written = written && ::fsync(fd) == 0;
    // Taken before close(), which may overwrite errno.
    const QString writeError = written ? QString() : errnoText("cannot write", path);
    const bool closed = ::close(fd) == 0;
    if (!written || !closed) {
        ::unlink(temporary.constData());
        return Error{ErrorKind::Unwritable, written ? errnoText("cannot close", path) : writeError};
    }
    // Replaces the name in one step: readers see the old file or the new one. A symbolic link at
    // the name is itself replaced, and the file it points to stays as it was.
    if (::rename(temporary.constData(), QFile::encodeName(target.absoluteFilePath()).constData()) !=
        0) {
        const QString error = errnoText("cannot replace", path);
        ::unlink(temporary.constData());
        return Error{ErrorKind::Unwritable, error};
    }
    return {};
}

Status writeOutputFile(const QString& path, QByteArrayView bytes, unsigned mode)
{
    struct stat info
    {
    };
    // stat follows links, so a link is judged by what it leads to; "/dev/null" is refused. If stat
    // fails, as for a new file, the write goes ahead and reports any trouble itself.
    if (::stat(QFile::encodeName(path).constData(), &info) == 0 && !S_ISREG(info.st_mode))
        return Error{ErrorKind::Unsupported, QStringLiteral("%1 is not a regular file").arg(path)};
    return writeAtomically(path, bytes, mode);
}

Status removeTree(const QString& path)
{
    // remove_all removes a link itself and never descends through one.
    std::error_code error;
    // A path that does not exist counts as removed. On an error part of the tree may already be
    // gone.
    std::filesystem::remove_all(std::filesystem::path(QFile::encodeName(path).toStdString()),
                                error);
    if (error)
        return Error{ErrorKind::Unwritable,
                     QStringLiteral("cannot remove %1: %2")
                         .arg(path, QString::fromStdString(error.message()))};
    return {};
}

QString privateTempRoot()
{
    if (const FileHooks* hooks = ScopedOverride<FileHooks>::active();
        hooks && !hooks->tempRoot.isEmpty())
        return hooks->tempRoot;
    static std::once_flag once;
    static QString root;
    // Concurrent first callers wait for one search, and its result stays for the life of the
    // process, whatever the environment becomes. The hook above is asked on each call and is never
    // cached.
    std::call_once(once, [] { root = findPrivateTempRoot(environmentPlaces()); });
    return root;
}

Result<QString> readUtf8File(const QString& path, qint64 limitBytes, Links links)
{
    Result<QByteArray> bytes = readRegularFile(path, limitBytes, links);
    if (!bytes)
        return bytes.error();
    // Stateless: a sequence cut at the end is an error, not state kept for a next chunk.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(*bytes);
    // decode() puts replacement characters where bytes are invalid and still returns text, so the
    // error has to be asked for afterwards.
    if (decoder.hasError())
        return Error{ErrorKind::Malformed, path + QStringLiteral(" is not UTF-8 text")};
    return text;
}

bool isRealFolder(const QString& path)
{
    struct stat info
    {
    };
    // False for a missing path as well. A trailing slash makes the system follow a link, so pass
    // the name without one.
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 && S_ISDIR(info.st_mode);
}

} // namespace quillon
