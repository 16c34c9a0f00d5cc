#pragma once
// A test's own folder made really read-only for as long as this lives, whoever runs the test: a
// read-only bind mount of the folder onto itself where the test may mount (as root, whom file
// modes do not stop), else the write bits taken off (a user's own folder, which then refuses that
// user). Writes into it then fail as on a read-only file system.

#include <QFile>
#include <QString>

#include <cerrno>
#include <cstring>
#include <string>

#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quillon::testing {

class ReadOnlyFolder
{
public:
    explicit ReadOnlyFolder(const QString& folder)
        : m_path(QFile::encodeName(folder))
    {
        if (::mount(m_path.constData(), m_path.constData(), nullptr, MS_BIND, nullptr) == 0) {
            m_mounted = true;
            m_readOnly = ::mount(nullptr, m_path.constData(), nullptr,
                                 MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) == 0;
        } else if (::geteuid() != 0) {
            struct stat status = {};
            if (::stat(m_path.constData(), &status) == 0) {
                m_mode = status.st_mode & 07777;
                m_readOnly = ::chmod(m_path.constData(), m_mode & ~mode_t(0222)) == 0;
            }
        }
        if (!m_readOnly)
            m_why = std::strerror(errno);
    }
    ~ReadOnlyFolder()
    {
        if (m_mounted)
            ::umount2(m_path.constData(), MNT_DETACH);
        else if (m_readOnly)
            ::chmod(m_path.constData(), m_mode);
    }
    ReadOnlyFolder(const ReadOnlyFolder&) = delete;
    ReadOnlyFolder& operator=(const ReadOnlyFolder&) = delete;

    // Whether writes into the folder now fail; else why it could not be made so.
    bool readOnly() const { return m_readOnly; }
    const std::string& why() const { return m_why; }

private:
    QByteArray m_path;
    bool m_mounted = false;
    bool m_readOnly = false;
    mode_t m_mode = 0;
    std::string m_why;
};

} // namespace quillon::testing
