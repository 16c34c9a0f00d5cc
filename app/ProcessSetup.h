#pragma once
// What the process sets for itself before anything else runs: how the allocator returns memory,
// and that a write to a peer that has gone fails with EPIPE rather than ending the process.

namespace quillon::app {

void setUpProcess();

} // namespace quillon::app
