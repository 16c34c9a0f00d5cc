#pragma once
// The one-time tip that explains action lines: the first time a result with an action line was
// surely pasted into an agent, the pill says what the "> " lines are for. Shown at most once
// ("actionLineTipShown" is set as soon as it shows).

#include "pill/PillController.h"

#include <QString>

namespace quillon::pill {

inline constexpr std::int64_t kActionLineTipTag = 7310;
inline constexpr double kActionLineTipSeconds = 10;
inline const QString kActionLineTipShownKey = QStringLiteral("actionLineTipShown");

enum class AgentPaste { no, yes };

// Shows the tip for a pasted result unless the paste was not the agent version, the tip was
// shown before, or the result has no action line.
void showActionLineTip(PillController& pill, const QString& result, AgentPaste agentPaste);

} // namespace quillon::pill
