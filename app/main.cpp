#include "app/Entry.h"

#include <malloc.h>

namespace {

// glibc raises its mmap threshold to the largest block freed so far (a captured frame, an
// encoder's buffers) and from then on keeps such blocks in the heap, where the resident size
// only grows from dictation to dictation. A fixed threshold keeps large blocks mapped, and
// returned to the system when they are freed.
constexpr int kMmapThresholdBytes = 256 * 1024;

} // namespace

int main(int argc, char** argv)
{
    mallopt(M_MMAP_THRESHOLD, kMmapThresholdBytes);
    return quillon::app::runEntry(argc, argv);
}
