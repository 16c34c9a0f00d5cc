#pragma once

#include "core/Result.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace quillon::whisper {

// A file mapped read-only into memory for as long as the object lives.
class MappedFile
{
public:
    static Result<std::shared_ptr<const MappedFile>> open(const std::string& path);
    ~MappedFile();
    MappedFile(const MappedFile&) = delete;
    MappedFile& operator=(const MappedFile&) = delete;

    const unsigned char* data() const { return m_data; }
    // Tells the kernel that the whole pages inside [begin, begin + bytes) are not needed for
    // now: they leave resident memory, and a later read maps them in again from the file.
    void release(const void* begin, std::size_t bytes) const;
    std::size_t size() const { return m_size; }
    // The file's modification time when it was mapped, in nanoseconds since the epoch.
    std::int64_t modifiedNanoseconds() const { return m_modifiedNanoseconds; }

private:
    MappedFile(const unsigned char* data, std::size_t size, std::int64_t modifiedNanoseconds)
        : m_data(data)
        , m_size(size)
        , m_modifiedNanoseconds(modifiedNanoseconds)
    {
    }

    const unsigned char* m_data;
    std::size_t m_size;
    std::int64_t m_modifiedNanoseconds;
};

} // namespace quillon::whisper
