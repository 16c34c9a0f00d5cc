#include "app/Entry.h"
#include "core/ProcessExit.h"

#include <malloc.h>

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

} // namespace

int main(int argc, char** argv)
{
    mallopt(M_MMAP_THRESHOLD, kMmapThresholdBytes);
    mallopt(M_ARENA_MAX, kMostArenas);
    const int status = quillon::app::runEntry(argc, argv);
    // The entry has torn its services down in order; the libraries' statics are left to the end
    // of the process. Qt Multimedia 6.4's PulseAudio engine is one: its destructor closes the
    // server connection without the lock of the thread serving it, and libpulse aborts when that
    // thread is dispatching then (a device change, the end of a stream).
    quillon::exitWithoutStaticTeardown(status);
}
