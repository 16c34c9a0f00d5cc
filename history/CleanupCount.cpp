/*
 * Has the clean-up compare both texts and repacks its result, keeping "no count" distinct from
 * zero.
 */
#include "history/CleanupCount.h"

#include "text/Cleanup.h"

namespace quillon::history {

std::optional<CleanupCount> transcriptCleanupCount(const QString& raw, const QString& cleaned)
{
    const auto count = Cleanup::count(raw, cleaned);
    if (!count)
        return std::nullopt;
    return CleanupCount{count->fillers, count->fixes};
}

} // namespace quillon::history
