#include "app/ProcessSetup.h"

#include <csignal>
#include <malloc.h>

namespace quillon::app {

namespace {

// glibc raises its mmap threshold to the largest block freed so far (a captured frame, an
// encoder's buffers) and from then on keeps such blocks in the heap, where the resident size
// only grows from dictation to dictation. A fixed threshold keeps large blocks mapped, and
// returned to the system when they are freed.
constexpr int kMmapThresholdBytes = 256 * 1024;
// Each thread that allocates may get an arena of its own (up to eight per core), and a
// recording's threads (capture, encoder, audio, pool) leave freed memory scattered over them:
// the program held 161 MiB after 50 dictations with them, 114 MiB after 25 with two.
constexpr int kMostArenas = 2;

void tuneAllocator()
{
    mallopt(M_MMAP_THRESHOLD, kMmapThresholdBytes);
    mallopt(M_ARENA_MAX, kMostArenas);
}

// A write to a socket or pipe whose reader has gone raises SIGPIPE, whose default action ends
// the process before the writer sees its EPIPE. xcb looks at its connection before it writes,
// but an X server that goes between the look and the write (or X11ServerSocket::shutDown()
// then) still raises it; so does any library's write to a peer that has quit.
void survivePeersThatHaveGone()
{
    std::signal(SIGPIPE, SIG_IGN);
}

} // namespace

void setUpProcess()
{
    tuneAllocator();
    survivePeersThatHaveGone();
}

void returnFreedMemory()
{
    malloc_trim(0);
}

} // namespace quillon::app
