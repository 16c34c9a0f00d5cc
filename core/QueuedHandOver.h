#pragma once
// Work handed to another thread through Qt's event queue. Qt is not built with ThreadSanitizer,
// so the sanitizer cannot see the lock inside Qt that orders a queued call's posting before its
// running, and would report everything the work carries as a race. Under the sanitizer the
// hand-over is told to it as the lock it stands for: released where the work is posted, acquired
// where it runs, on the address of the queue it goes through. Elsewhere this is nothing. (The
// copy of the call's closure that Qt makes inside invokeMethod, after the release, is left out by
// tests/support/tsan.supp.)

#if defined(__SANITIZE_THREAD__)
#include <sanitizer/tsan_interface.h>
#endif

namespace quillon::detail {

inline void handingOver([[maybe_unused]] const void* queue)
{
#if defined(__SANITIZE_THREAD__)
    __tsan_release(const_cast<void*>(queue));
#endif
}

inline void handedOver([[maybe_unused]] const void* queue)
{
#if defined(__SANITIZE_THREAD__)
    __tsan_acquire(const_cast<void*>(queue));
#endif
}

} // namespace quillon::detail
