#pragma once
// The heap this process holds as glibc's allocator counts it, for tests of memory that must not
// grow with repeated work.

#include <malloc.h>

#include <cstdint>

namespace quillon::testing {

// What the allocator has handed out and not had back, over every arena and mapped block.
inline std::int64_t heapInUse()
{
    const struct mallinfo2 info = mallinfo2();
    return std::int64_t(info.uordblks + info.hblkhd);
}

} // namespace quillon::testing
