#pragma once
// What can stand in a reader's way in place of a regular file: a FIFO that no one writes (its
// open or its read would wait for ever) and a link to a device that never ends. The tables of
// the bounded-read tests put each at the path a reader opens.

#include <QFile>
#include <QString>

#include <gtest/gtest.h>

#include <array>
#include <sys/stat.h>
#include <unistd.h>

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

} // namespace quillon::testing
