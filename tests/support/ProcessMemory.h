#pragma once
// This process's memory as glibc's allocator and the kernel count it, for tests of memory that
// must not grow with repeated work or must go back to the system.

#include <malloc.h>

#include <QByteArray>
#include <QFile>

#include <cstdint>

namespace quillon::testing {

// Whether the heap is glibc's: a sanitizer brings an allocator of its own, whose blocks these
// figures do not count and which gives freed memory back by its own rules.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
inline constexpr bool kGlibcHeap = false;
#else
inline constexpr bool kGlibcHeap = true;
#endif
inline constexpr const char* kNotGlibcHeap = "a sanitizer's allocator, which glibc's figures miss";

// What the allocator has handed out and not had back, over every arena and mapped block.
inline std::int64_t heapInUse()
{
    const struct mallinfo2 info = mallinfo2();
    return std::int64_t(info.uordblks + info.hblkhd);
}

// The process's resident anonymous memory ("RssAnon:" of its status), the heap among it.
inline std::int64_t residentAnonymousBytes()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("RssAnon:"))
            return line.mid(8).trimmed().split(' ').first().toLongLong() * 1024;
    return 0;
}

} // namespace quillon::testing
