#include "platform/whisper/MappedFile.h"

#include "core/Files.h"
#include "platform/whisper/EngineError.h"

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <sys/mman.h>
#include <sys/stat.h>

namespace quillon::whisper {

namespace {

// The largest published Whisper weights, in single precision, are about 6 GB.
constexpr qint64 kMaxWeightsBytes = qint64(32) << 30;

} // namespace

Result<std::shared_ptr<const MappedFile>> MappedFile::open(const std::string& path)
{
    // Checked on the opened descriptor before anything is mapped: a regular file of a size that
    // weights can have (a FIFO cannot hold the open, a device is refused).
    const auto file = openRegularFile(QString::fromStdString(path), kMaxWeightsBytes);
    if (!file)
        return file.error();
    struct stat info
    {
    };
    if (::fstat(file->get(), &info) != 0)
        return engineError(ErrorKind::Unreadable,
                           "cannot examine " + path + ": " + std::strerror(errno));
    const auto size = static_cast<std::size_t>(info.st_size);
    const void* address = nullptr;
    if (size > 0) {
        address = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, file->get(), 0);
        if (address == MAP_FAILED)
            return engineError(ErrorKind::Unreadable,
                               "cannot map " + path + ": " + std::strerror(errno));
    }
    constexpr std::int64_t kNanosecondsPerSecond = 1'000'000'000;
    return std::shared_ptr<const MappedFile>(new MappedFile(
        static_cast<const unsigned char*>(address), size,
        std::int64_t(info.st_mtim.tv_sec) * kNanosecondsPerSecond + info.st_mtim.tv_nsec));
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
