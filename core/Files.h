#pragma once
// File writing and removal with the guarantees every file of the program needs: a file is written
// whole or not at all, temporary things live in a private per-user root, and removal never
// follows a symbolic link out of the tree being removed.

#include "core/Result.h"
#include "core/ScopedOverride.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <span>
#include <utility>

namespace quillon {

// Writes through a temporary file in the same folder, synced, then renamed over the target.
// On any failure (Unwritable, naming the file and the system's reason) the target is left as it
// was and the temporary file removed.
Status writeAtomically(const QString& path, QByteArrayView bytes, unsigned mode = 0644);
// The same for a file of several pieces, written one after another without joining them in
// memory (a large file made of buffers held elsewhere).
Status writeAtomically(const QString& path, std::span<const QByteArrayView> pieces,
                       unsigned mode = 0644);

// A file named from outside (a command's output path) written like writeAtomically, refused when
// the name holds anything but a regular file: a FIFO would hold the write until a reader comes,
// and a device or folder is not the program's to replace (Unsupported).
Status writeOutputFile(const QString& path, QByteArrayView bytes, unsigned mode = 0644);

// A file descriptor, closed when it goes out of scope.
class FileDescriptor
{
public:
    explicit FileDescriptor(int fd = -1)
        : m_fd(fd)
    {
    }
    ~FileDescriptor();
    FileDescriptor(FileDescriptor&& other) noexcept
        : m_fd(std::exchange(other.m_fd, -1))
    {
    }
    FileDescriptor& operator=(FileDescriptor&& other) noexcept;
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;

    int get() const { return m_fd; }
    // "/proc/self/fd/N": the opened file itself for a library that insists on opening a path.
    QString procPath() const;

private:
    int m_fd;
};

// The one way a file from outside is opened: without blocking (a FIFO without a writer cannot
// hold the open), and accepted only when the opened descriptor is a regular file (a FIFO would
// block its reader, a device never end) of at most limitBytes. The error names the file and,
// for TooLarge, the limit that was hit: NotFound, Refused (no permission), Unreadable,
// Unsupported (not a regular file) or TooLarge.
// With Links::Refuse a symbolic link at the name is refused (Unsupported) rather than followed.
enum class Links { Follow, Refuse };
Result<FileDescriptor> openRegularFile(const QString& path, qint64 limitBytes,
                                       Links links = Links::Follow);

// Such a file read whole. A file that grows past the limit while it is read is TooLarge too.
Result<QByteArray> readRegularFile(const QString& path, qint64 limitBytes,
                                   Links links = Links::Follow);

// The text of such a file; Malformed when it is not valid UTF-8.
Result<QString> readUtf8File(const QString& path, qint64 limitBytes, Links links = Links::Follow);

// Whether `path` is a folder itself, not a symbolic link to one.
bool isRealFolder(const QString& path);

// "name.unreadable-1.ext", "-2", ... beside the file: the first such name not yet taken, where an
// unreadable file is set aside before its place is written.
QString freeSetAsidePath(const QString& path);

// Removes a file, a symbolic link (the link only) or a folder tree without following links.
Status removeTree(const QString& path);

// The per-user private temporary root (mode 0700): "$XDG_RUNTIME_DIR/quillon" when usable,
// else "<tmp>/quillon-<uid>", else (that name taken by a folder not ours alone)
// "<cache>/quillon/runtime-<uid>" in the user's cache folder; each only when it is a real folder
// of ours with mode 0700. Every start of one user finds the same folder, so the one-copy socket
// in it holds; a fresh mkdtemp folder only as the last resort. Created on first use.
QString privateTempRoot();

// Where the private root is looked for: the runtime folder, the shared temporary folder and the
// user's cache folder ($XDG_CACHE_HOME or ~/.cache for privateTempRoot()).
struct TempRootPlaces
{
    QString runtime;
    QString temporary;
    QString cache;
};
// The private root among those places, made where it is missing.
QString findPrivateTempRoot(const TempRootPlaces& places);

// Test hooks, restored when the struct goes out of scope.
struct FileHooks
{
    // Consulted before each chunk of an atomic write; returning false fails the write there.
    std::function<bool(qsizetype bytesWritten)> allowWrite;
    QString tempRoot;

    FileHooks() = default;
    FileHooks(const FileHooks&) = delete;
    FileHooks& operator=(const FileHooks&) = delete;

private:
    ScopedOverride<FileHooks> m_inPlace{*this};
};

} // namespace quillon
