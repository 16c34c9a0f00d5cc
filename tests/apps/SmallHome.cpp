/*
 * Puts a tmpfs over the given folder, takes up its free room with one filler file, and detaches
 * the mount when the object goes. mount() has to succeed before fill(), which would otherwise fill
 * whatever file system the folder lies on.
 */
#include "tests/apps/SmallHome.h"

#include <QDir>
#include <QFile>
#include <QStorageInfo>

#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

namespace quillon::testing {

namespace {

constexpr const char* kSize = "size=30m";

} // namespace

SmallHome::SmallHome(QString home)
    : m_home(std::move(home))
{
}

SmallHome::~SmallHome()
{
    if (m_mounted)
        ::umount2(QFile::encodeName(m_home).constData(), MNT_DETACH);
}

bool SmallHome::mount()
{
    m_mounted = ::mount("tmpfs", QFile::encodeName(m_home).constData(), "tmpfs", 0, kSize) == 0;
    return m_mounted;
}

bool SmallHome::fill(qint64 leave)
{
    const QByteArray path = QFile::encodeName(QDir(m_home).filePath("filler"));
    // O_TRUNC gives back an earlier filler's blocks, so a second fill() measures from an empty
    // file.
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (fd < 0)
        return false;
    QStorageInfo disk(m_home);
    const qint64 take = disk.bytesAvailable() - leave;
    // posix_fallocate refuses a length of zero, so nothing is asked of it when no more than
    // `leave` bytes are free.
    const bool taken = take <= 0 || ::posix_fallocate(fd, 0, take) == 0;
    ::close(fd);
    // QStorageInfo keeps the figures of its last reading, so they are read again after the
    // allocation.
    disk.refresh();
    return taken && disk.bytesAvailable() <= leave;
}

void SmallHome::emptyFiller()
{
    QFile::remove(QDir(m_home).filePath("filler"));
}

} // namespace quillon::testing
