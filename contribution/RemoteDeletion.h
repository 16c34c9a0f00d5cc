#pragma once
// Deleting from the backend everything a contributor sent: one contributor id after the other,
// each as many calls as the backend needs, the ids left over from an earlier run first. Starting
// a run retires the ids at once: the stored id is forgotten, their queued uploads dropped, an
// upload in progress under one of them cancelled, and a pending id is never uploaded again.
// Nothing on this computer is removed. Runs are serialised: one runs at a time.

#include "core/Task.h"
#include "services/Backend.h"

#include <QString>

#include <cstdint>
#include <functional>

namespace quillon::Contribute {

inline constexpr int kDeleteMaxCalls = 20;
inline constexpr double kDeleteRetryDelaySeconds = 3.0;
inline constexpr double kDeletePollDelaySeconds = 1.0;
inline constexpr double kDeleteTimeoutSeconds = 70;
inline constexpr int kDeleteServerRetries = 2;

struct DeleteResult
{
    // signedOut: no account, or its token cannot be read; nothing was sent.
    enum class Kind { done, unfinished, signedOut };
    Kind kind = Kind::done;
    std::int64_t deleted = 0;
    // Done only: the backend also deleted what the account contributed from elsewhere.
    bool everywhere = false;
    bool operator==(const DeleteResult&) const = default;
};

enum class WithAccount { no, yes };

// The result, or the failure of a request that ended the run (after the server-error retries;
// too many requests leave the run unfinished instead).
Task<Backend::Reply<DeleteResult>>
deleteContributions(WithAccount withAccount,
                    std::function<void(std::int64_t deleted)> progress = {});

} // namespace quillon::Contribute
