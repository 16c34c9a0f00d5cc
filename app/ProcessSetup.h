#pragma once
// What the process sets for itself before anything else runs: how the allocator returns memory,
// and that a write to a peer that has gone fails with EPIPE rather than ending the process; and
// the hand-back of freed memory once a dictation has ended.

namespace quillon::app {

void setUpProcess();

// Gives the heap's free pages back to the system. A dictation frees megabytes scattered among
// blocks still in use, and glibc returns only what lies at the top of a heap: the rest stayed
// resident (some 7 MiB after each dictation), and crept up as the holes fell elsewhere each time.
void returnFreedMemory();

} // namespace quillon::app
