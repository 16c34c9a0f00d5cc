#pragma once
// When the home page's welcome card folds away: after three recognised dictations made since it
// appeared, or three days after it appeared. A card that appeared before its appearance was
// recorded counts every dictation and no days; the home page then records the appearance.

#include "core/Clock.h"
#include "history/UsageEntry.h"

#include <optional>
#include <vector>

namespace quillon::history {

inline constexpr int kWelcomeCardDictations = 3;
inline constexpr double kWelcomeCardSeconds = 3 * 24 * 3600;

bool welcomeCardCollapses(const std::vector<UsageEntry>& entries,
                          std::optional<WallTime> appearedAt, WallTime now);

} // namespace quillon::history
