#pragma once
// The drain: walks the due entries of the upload queue one at a time, checks each again, never
// uploads beside a dictation, and lets the upload's outcome decide whether the entry leaves the
// queue, whether the backend is told the session is abandoned, and whether the drain goes on,
// stops, or stops and comes back later. One drain uploads at a time (the queue's claim); the
// drains run as tasks on the pool.

#include "contribution/ContributeEnvironment.h"
#include "contribution/UploadQueue.h"
#include "core/Task.h"

namespace quillon::Contribute {

inline constexpr double kRetryDelaySeconds = ContributeEnvironment::kRetryDelay;
inline constexpr double kLaunchDrainDelaySeconds = 60;

enum class RunAbortsFirst { no, yes };

// Never fails.
Task<void> drainQueue(RunAbortsFirst runAbortsFirst);
// A drain started on the serial queue after `delay` seconds.
void scheduleDrain(double delay, RunAbortsFirst runAbortsFirst);
// One retry drain retryDelay() seconds later, unless one is pending that comes no later.
void scheduleRetry();

// Whether the entry may still be uploaded under the current terms.
bool isEntryValid(const QueueEntry& entry);

} // namespace quillon::Contribute
