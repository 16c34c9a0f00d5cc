#include "platform/whisper/PageBuffer.h"

#include <new>
#include <utility>

#include <sys/mman.h>

namespace quillon::whisper {

PageMapping::PageMapping(std::size_t bytes, PageUse use)
{
    if (bytes == 0)
        return;
    void* address =
        ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (address == MAP_FAILED)
        throw std::bad_alloc();
    m_data = address;
    m_bytes = bytes;
    // Only advice: where the system keeps huge pages for those who ask, it serves them.
    if (use == PageUse::whole)
        ::madvise(address, bytes, MADV_HUGEPAGE);
}

PageMapping::~PageMapping()
{
    if (m_data)
        ::munmap(m_data, m_bytes);
}

PageMapping::PageMapping(PageMapping&& other) noexcept
    : m_data(std::exchange(other.m_data, nullptr))
    , m_bytes(std::exchange(other.m_bytes, 0))
{
}

PageMapping& PageMapping::operator=(PageMapping&& other) noexcept
{
    if (this != &other) {
        if (m_data)
            ::munmap(m_data, m_bytes);
        m_data = std::exchange(other.m_data, nullptr);
        m_bytes = std::exchange(other.m_bytes, 0);
    }
    return *this;
}

void PageMapping::release()
{
    // A private anonymous mapping reads as zeros after this, from pages not yet taken.
    if (m_data)
        ::madvise(m_data, m_bytes, MADV_DONTNEED);
}

} // namespace quillon::whisper
