#pragma once
// File writing and removal with the guarantees every file of the program needs: a file is written
// whole or not at all, temporary things live in a private per-user root, and removal never
// follows a symbolic link out of the tree being removed.

#include <QByteArray>
#include <QString>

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
