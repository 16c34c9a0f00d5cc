/*
 * Decides whether the card folds, trying the number of dictations first and the time since it
 * appeared second.
 */
#include "history/WelcomeCard.h"

#include <algorithm>
#include <chrono>

namespace quillon::history {

bool welcomeCardCollapses(const std::vector<UsageEntry>& entries,
                          std::optional<WallTime> appearedAt, WallTime now)
{
    // Without an appearance time the earliest possible time stands in, so no entry is too old.
    const WallTime countedFrom = appearedAt.value_or(WallTime::min());
    const auto counted =
        std::count_if(entries.begin(), entries.end(), [&](const UsageEntry& entry) {
            // A dictation that gave no words does not count.
            return entry.words > 0 && entry.date >= countedFrom;
        });
    if (counted >= kWelcomeCardDictations)
        return true;
    if (!appearedAt)
        return false;
    return std::chrono::duration<double>(now - *appearedAt).count() >= kWelcomeCardSeconds;
}

} // namespace quillon::history
