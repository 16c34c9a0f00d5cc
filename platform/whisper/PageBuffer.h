#pragma once
// A large working buffer taken straight from the system rather than the heap. Its pages are
// zeros that take no memory until first written, release() hands them back while keeping the
// buffer, and destruction unmaps them at once. The heap would keep a freed buffer's pages
// resident for whatever it serves next, and a std::vector writes every element when made.

#include <cstddef>
#include <type_traits>

namespace quillon::whisper {

// How a buffer is written: here and there (a cache filled a position at a time), or through
// and through in every use (a pass's scratch), which the system may serve with huge pages: a
// few faults for a buffer of tens of megabytes instead of thousands.
enum class PageUse { sparse, whole };

// The untyped mapping behind PageBuffer.
class PageMapping
{
public:
    PageMapping() = default;
    // Throws std::bad_alloc when the system has no room for the mapping.
    explicit PageMapping(std::size_t bytes, PageUse use = PageUse::sparse);
    ~PageMapping();
    PageMapping(PageMapping&& other) noexcept;
    PageMapping& operator=(PageMapping&& other) noexcept;
    PageMapping(const PageMapping&) = delete;
    PageMapping& operator=(const PageMapping&) = delete;

    void* data() const { return m_data; }
    std::size_t bytes() const { return m_bytes; }
    // Every byte reads as zero again, and the pages leave resident memory until written.
    void release();

private:
    void* m_data = nullptr;
    std::size_t m_bytes = 0;
};

template<typename T> class PageBuffer
{
    static_assert(std::is_trivially_copyable_v<T>, "the pages start as zero bytes");

public:
    PageBuffer() = default;
    explicit PageBuffer(std::size_t count, PageUse use = PageUse::sparse)
        : m_mapping(count * sizeof(T), use)
    {
    }

    T* data() { return static_cast<T*>(m_mapping.data()); }
    const T* data() const { return static_cast<const T*>(m_mapping.data()); }
    std::size_t size() const { return m_mapping.bytes() / sizeof(T); }
    void release() { m_mapping.release(); }

private:
    PageMapping m_mapping;
};

} // namespace quillon::whisper
