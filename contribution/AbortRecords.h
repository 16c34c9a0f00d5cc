#pragma once
// Uploads the backend accepted but that never finished: each leaves an abort record when its
// queue entry goes, kept in the settings until the backend has taken the abort form of the
// finish request or refused it for good.

#include "core/Json.h"
#include "core/Task.h"

#include <QSet>
#include <QString>

#include <vector>

namespace quillon::Contribute {

inline constexpr auto kAbortsKey = "contributeAborts";
// A record without "keep" is dropped this long after it fell due; at most this many are kept.
inline constexpr double kAbortAgeLimitSeconds = 259200;
inline constexpr int kMaxAbortRecords = 200;
inline constexpr double kAbortTimeoutSeconds = 15;

// Appends the records and trims the list by age and size. Under the queue's lock.
void recordAborts(const std::vector<JsonObject>& records);
// The stored records as they read (none for a value of another shape).
std::vector<JsonObject> abortedSessions();
// Removes the records of this session under this contributor.
void dropAbort(const QString& session, const QString& contributor);

// One pass over the records due now; each session at most once per run (`attempted`).
Task<void> sendAborts(QSet<QString>& attempted);
// The runner: one run at a time, a request during a run makes one more pass.
Task<void> runAborts();
// Starts the runner on the serial queue after `delay` seconds.
void scheduleAborts(double delay);

} // namespace quillon::Contribute
