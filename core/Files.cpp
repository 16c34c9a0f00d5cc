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

FileHooks* g_hooks = nullptr;

QString errnoText(const char* what, const QString& path)
{
    return QStringLiteral("%1 %2: %3")
        .arg(QLatin1String(what), path, QString::fromLocal8Bit(std::strerror(errno)));
}

bool writeAll(int fd, QByteArrayView bytes)
{
    constexpr qsizetype kChunk = 1 << 16;
    qsizetype written = 0;
    while (written < bytes.size()) {
        if (g_hooks && g_hooks->allowWrite && !g_hooks->allowWrite(written)) {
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
    return ::lstat(path.constData(), &info) == 0 && S_ISDIR(info.st_mode) &&
           info.st_uid == ::getuid() && (info.st_mode & 0777) == 0700;
}

bool makePrivateFolder(const QByteArray& path)
{
    if (::mkdir(path.constData(), 0700) != 0 && errno != EEXIST)
        return false;
    return isPrivateFolder(path);
}

QString computeTempRoot()
{
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && isPrivateFolder(runtime)) {
        const QByteArray candidate = runtime + "/quillon";
        if (makePrivateFolder(candidate))
            return QString::fromLocal8Bit(candidate);
    }
    const QByteArray tmp = QDir::tempPath().toLocal8Bit();
    const QByteArray shared = tmp + "/quillon-" + QByteArray::number(::getuid());
    if (makePrivateFolder(shared))
        return QString::fromLocal8Bit(shared);
    QByteArray pattern = tmp + "/quillon-XXXXXX";
    if (::mkdtemp(pattern.data()))
        return QString::fromLocal8Bit(pattern);
    return QDir::tempPath();
}

FileRead readFailure(FileRead::Failure failure, QString error)
{
    FileRead read;
    read.failure = failure;
    read.error = std::move(error);
    return read;
}

QString limitText(const QString& path, qint64 limitBytes)
{
    return QStringLiteral("%1 is larger than the limit of %2 bytes").arg(path).arg(limitBytes);
}

} // namespace

int openRegularFile(const QString& path, qint64 limitBytes, FileRead& failure)
{
    const QByteArray name = QFile::encodeName(path);
    // Non-blocking, so a FIFO without a writer cannot hold the open; the check below refuses it.
    const int fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        failure = readFailure(errno == ENOENT ? FileRead::Failure::Missing
                                              : FileRead::Failure::Unreadable,
                              errnoText("cannot open", path));
        return -1;
    }
    struct stat info
    {
    };
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        failure = readFailure(FileRead::Failure::NotRegular,
                              QStringLiteral("%1 is not a regular file").arg(path));
        return -1;
    }
    if (info.st_size > limitBytes) {
        ::close(fd);
        failure = readFailure(FileRead::Failure::TooLarge, limitText(path, limitBytes));
        return -1;
    }
    // Reads of a regular file never block; clearing the flag keeps later readers simple.
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
}

FileRead readRegularFile(const QString& path, qint64 limitBytes)
{
    FileRead read;
    const int fd = openRegularFile(path, limitBytes, read);
    if (fd < 0)
        return read;
    // The file may grow while it is read: one byte past the limit tells.
    constexpr qint64 kChunk = 1 << 16;
    while (read.bytes.size() <= limitBytes) {
        const qsizetype before = read.bytes.size();
        const qint64 wanted = std::min(kChunk, limitBytes + 1 - before);
        read.bytes.resize(before + qsizetype(wanted));
        const ssize_t got = ::read(fd, read.bytes.data() + before, size_t(wanted));
        if (got < 0 && errno == EINTR) {
            read.bytes.resize(before);
            continue;
        }
        if (got < 0) {
            ::close(fd);
            return readFailure(FileRead::Failure::Unreadable, errnoText("cannot read", path));
        }
        read.bytes.resize(before + got);
        if (got == 0)
            break;
    }
    ::close(fd);
    if (read.bytes.size() > limitBytes)
        return readFailure(FileRead::Failure::TooLarge, limitText(path, limitBytes));
    return read;
}

QString freeSetAsidePath(const QString& path)
{
    const QFileInfo file(path);
    for (int n = 1;; ++n) {
        const QString candidate = file.absolutePath() + u'/' + file.completeBaseName() +
                                  QStringLiteral(".unreadable-") + QString::number(n) + u'.' +
                                  file.suffix();
        if (!QFileInfo::exists(candidate) && !QFileInfo(candidate).isSymLink())
            return candidate;
    }
}

FileResult writeAtomically(const QString& path, QByteArrayView bytes, unsigned mode)
{
    const QFileInfo target(path);
    const QByteArray folder = QFile::encodeName(target.absolutePath());
    QByteArray temporary = folder + "/." + QFile::encodeName(target.fileName()) + ".XXXXXX";
    const int fd = ::mkstemp(temporary.data());
    if (fd < 0)
        return FileResult::failure(errnoText("cannot create a temporary file for", path));
    ::fchmod(fd, mode);
    const bool written = writeAll(fd, bytes) && ::fsync(fd) == 0;
    const QString writeError = written ? QString() : errnoText("cannot write", path);
    const bool closed = ::close(fd) == 0;
    if (!written || !closed) {
        ::unlink(temporary.constData());
        return FileResult::failure(written ? errnoText("cannot close", path) : writeError);
    }
    if (::rename(temporary.constData(), QFile::encodeName(target.absoluteFilePath()).constData()) !=
        0) {
        const QString error = errnoText("cannot replace", path);
        ::unlink(temporary.constData());
        return FileResult::failure(error);
    }
    return {};
}

FileResult removeTree(const QString& path)
{
    // remove_all removes a link itself and never descends through one.
    std::error_code error;
    std::filesystem::remove_all(std::filesystem::path(QFile::encodeName(path).toStdString()),
                                error);
    if (error)
        return FileResult::failure(QStringLiteral("cannot remove %1: %2")
                                       .arg(path, QString::fromStdString(error.message())));
    return {};
}

QString privateTempRoot()
{
    if (g_hooks && !g_hooks->tempRoot.isEmpty())
        return g_hooks->tempRoot;
    static std::once_flag once;
    static QString root;
    std::call_once(once, [] { root = computeTempRoot(); });
    return root;
}

FileHooks::FileHooks()
    : m_previous(g_hooks)
{
    g_hooks = this;
}

FileHooks::~FileHooks()
{
    g_hooks = m_previous;
}

std::optional<QString> readUtf8File(const QString& path, qint64 limitBytes)
{
    const FileRead read = readRegularFile(path, limitBytes);
    if (!read)
        return std::nullopt;
    // Stateless: a sequence cut at the end is an error, not state kept for a next chunk.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(read.bytes);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

} // namespace quillon
