#include "platform/whisper/MappedFile.h"

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quillon::whisper {

Result<std::shared_ptr<const MappedFile>> MappedFile::open(const std::string& path)
{
    // Non-blocking, so a FIFO in the file's place cannot hold the open; it is refused below.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0)
        return Error{"cannot open " + path + ": " + std::strerror(errno)};
    struct stat info
    {
    };
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return Error{path + " is not a regular file"};
    }
    const auto size = static_cast<std::size_t>(info.st_size);
    const void* address = nullptr;
    if (size > 0) {
        address = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
        if (address == MAP_FAILED) {
            const int error = errno;
            ::close(fd);
            return Error{"cannot map " + path + ": " + std::strerror(error)};
        }
    }
    ::close(fd);
    return std::shared_ptr<const MappedFile>(
        new MappedFile(static_cast<const unsigned char*>(address), size));
}

void MappedFile::release(const void* begin, std::size_t bytes) const
{
    const auto start = reinterpret_cast<std::uintptr_t>(begin);
    const auto mapped = reinterpret_cast<std::uintptr_t>(m_data);
    if (start < mapped || start + bytes > mapped + m_size)
        return;
    const auto page = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
    const std::uintptr_t first = (start + page - 1) / page * page;
    const std::uintptr_t end = (start + bytes) / page * page;
    if (end > first)
        ::madvise(reinterpret_cast<void*>(first), end - first, MADV_DONTNEED);
}

MappedFile::~MappedFile()
{
    if (m_size > 0)
        ::munmap(const_cast<unsigned char*>(m_data), m_size);
}

} // namespace quillon::whisper
