#pragma once
// What can stand in a reader's way in place of a regular file: a FIFO that no one writes (its
// open or its read would wait for ever) and a link to a device that never ends. The tables of
// the bounded-read tests put each at the path a reader opens.

#include "core/Files.h"

#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace quillon::testing {

enum class SpecialFile { Fifo, LinkToZero };

inline constexpr std::array<SpecialFile, 2> kSpecialFiles{SpecialFile::Fifo,
                                                          SpecialFile::LinkToZero};

inline const char* specialFileName(SpecialFile kind)
{
    return kind == SpecialFile::Fifo ? "a FIFO without a writer" : "a link to /dev/zero";
}

// Replaces whatever file is at `path` by the special file.
inline void placeSpecialFile(const QString& path, SpecialFile kind)
{
    const QByteArray name = QFile::encodeName(path);
    ::unlink(name.constData());
    if (kind == SpecialFile::Fifo)
        ASSERT_EQ(::mkfifo(name.constData(), 0600), 0) << path.toStdString();
    else
        ASSERT_EQ(::symlink("/dev/zero", name.constData()), 0) << path.toStdString();
}

// Replaces whatever file is at `path` by a sparse regular file of `size` bytes (no disk used).
inline void placeLargeFile(const QString& path, qint64 size)
{
    const QByteArray name = QFile::encodeName(path);
    ::unlink(name.constData());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_TRUE(file.resize(size));
}

// One row of a bounded-read table: a reader of one kind of outside file.
struct SpecialFileReader
{
    const char* kind;
    QString file;
    // What a regular file of this kind holds.
    QByteArray regular;
    // Whether the reader took the file at the path.
    std::function<bool(const QString& path)> reads;
};

// Each reader takes a regular file of its kind and refuses every special file in its place.
inline void expectOnlyRegularFilesRead(const std::vector<SpecialFileReader>& readers)
{
    for (const SpecialFileReader& reader : readers) {
        SCOPED_TRACE(reader.kind);
        QTemporaryDir dir;
        const QString path = dir.filePath(reader.file);
        ASSERT_TRUE(writeAtomically(path, reader.regular));
        EXPECT_TRUE(reader.reads(path)) << "a regular file within the limit";
        for (const SpecialFile special : kSpecialFiles) {
            SCOPED_TRACE(specialFileName(special));
            placeSpecialFile(path, special);
            EXPECT_FALSE(reader.reads(path));
        }
    }
}

} // namespace quillon::testing
