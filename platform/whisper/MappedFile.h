#pragma once

#include "platform/whisper/WhisperResult.h"

#include <cstddef>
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

    const unsigned char* data() const { return data_; }
    // Tells the kernel that the whole pages inside [begin, begin + bytes) are not needed for
    // now: they leave resident memory, and a later read maps them in again from the file.
    void release(const void* begin, std::size_t bytes) const;
    std::size_t size() const { return size_; }

private:
    MappedFile(const unsigned char* data, std::size_t size)
        : data_(data)
        , size_(size)
    {
    }

    const unsigned char* data_;
    std::size_t size_;
};

} // namespace quillon::whisper
