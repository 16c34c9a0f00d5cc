#include "vocabulary/import/VocabImportFiles.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quillon::VocabImport {

namespace {

std::error_code lastError()
{
    return std::error_code(errno, std::generic_category());
}

class FileDescriptor
{
public:
    explicit FileDescriptor(int fd)
        : m_fd(fd)
    {
    }
    ~FileDescriptor()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int get() const { return m_fd; }

private:
    int m_fd;
};

} // namespace

BoundedRead readRegularFile(const QString& path, qint64 limit)
{
    BoundedRead result;
    // Non-blocking, so a named pipe cannot hold the open; it is refused below anyway.
    const FileDescriptor file(
        ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    if (file.get() < 0) {
        result.error = lastError();
        return result;
    }
    struct stat info
    {
    };
    if (::fstat(file.get(), &info) != 0) {
        result.error = lastError();
        return result;
    }
    if (!S_ISREG(info.st_mode)) {
        result.error = std::make_error_code(std::errc::invalid_argument);
        return result;
    }
    if (info.st_size > limit) {
        result.tooBig = true;
        return result;
    }
    QByteArray bytes(qsizetype(limit) + 1, Qt::Uninitialized);
    qsizetype filled = 0;
    while (filled < bytes.size()) {
        const ssize_t count =
            ::read(file.get(), bytes.data() + filled, size_t(bytes.size() - filled));
        if (count < 0) {
            if (errno == EINTR)
                continue;
            result.error = lastError();
            return result;
        }
        if (count == 0)
            break;
        filled += count;
    }
    if (filled > limit) {
        result.tooBig = true;
        return result;
    }
    bytes.truncate(filled);
    result.bytes = std::move(bytes);
    return result;
}

bool isPermissionError(const std::error_code& error)
{
    return error == std::errc::permission_denied || error == std::errc::operation_not_permitted;
}

QString joinPath(const QString& folder, const QString& relative)
{
    if (relative.isEmpty())
        return folder;
    if (folder.endsWith(u'/'))
        return folder + relative;
    return folder + u'/' + relative;
}

QString fileName(const QString& path)
{
    const qsizetype slash = path.lastIndexOf(u'/');
    return slash < 0 ? path : path.mid(slash + 1);
}

} // namespace quillon::VocabImport
