#pragma once
// File writing and removal with the guarantees every file of the program needs: a file is written
// whole or not at all, temporary things live in a private per-user root, and removal never
// follows a symbolic link out of the tree being removed.

#include <QByteArray>
#include <QString>

#include <optional>

#include <functional>

namespace quillon {

struct FileResult
{
    bool ok = true;
    QString error;
    explicit operator bool() const { return ok; }
    static FileResult failure(QString error) { return {false, std::move(error)}; }
};

// Writes through a temporary file in the same folder, synced, then renamed over the target.
// On any failure the target is left as it was and the temporary file removed.
FileResult writeAtomically(const QString& path, QByteArrayView bytes, unsigned mode = 0644);

// What reading a file from outside gave: its bytes, or why there are none. Only regular files are
// read (a FIFO would block, a device never end), and never more than the reader's limit.
struct FileRead
{
    enum class Failure { None, Missing, Unreadable, NotRegular, TooLarge };
    Failure failure = Failure::None;
    QByteArray bytes;
    // Names the file and, for TooLarge, the limit that was hit.
    QString error;
    explicit operator bool() const { return failure == Failure::None; }
};

// Opens the path non-blocking, checks the opened descriptor is a regular file, and reads it
// whole when it holds at most limitBytes.
FileRead readRegularFile(const QString& path, qint64 limitBytes);

// The text of a regular file of at most limitBytes, or nothing when it cannot be read or is not
// valid UTF-8.
std::optional<QString> readUtf8File(const QString& path, qint64 limitBytes);

// Opens the path for reading like readRegularFile and answers the descriptor of a regular file
// of at most limitBytes (the caller closes it), or -1 with the reason in `failure`.
int openRegularFile(const QString& path, qint64 limitBytes, FileRead& failure);

// "name.unreadable-1.ext", "-2", ... beside the file: the first such name not yet taken, where an
// unreadable file is set aside before its place is written.
QString freeSetAsidePath(const QString& path);

// Removes a file, a symbolic link (the link only) or a folder tree without following links.
FileResult removeTree(const QString& path);

// The per-user private temporary root (mode 0700): "$XDG_RUNTIME_DIR/quillon" when usable,
// else "<tmp>/quillon-<uid>", each only when it is a real folder of ours with mode 0700; a fresh
// mkdtemp folder as the last resort. Created on first use.
QString privateTempRoot();

// Test hooks, restored when the struct goes out of scope.
struct FileHooks
{
    // Consulted before each chunk of an atomic write; returning false fails the write there.
    std::function<bool(qsizetype bytesWritten)> allowWrite;
    QString tempRoot;

    FileHooks();
    ~FileHooks();
    FileHooks(const FileHooks&) = delete;
    FileHooks& operator=(const FileHooks&) = delete;

private:
    FileHooks* m_previous;
};

} // namespace quillon
