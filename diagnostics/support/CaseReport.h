#pragma once
// The case lines and summaries of every check, and the focus-probe line of the focus checks.

#include "accessibility/InputFocus.h"
#include "diagnostics/support/CaseLines.h"

#include <QString>

#include <optional>

namespace quillon::diagnostics {

// "input(reason detail)": the state's name, then the reason and optional detail in parentheses.
QString focusProbeText(InputFocusState state, const QString& reason,
                       const std::optional<QString>& detail = std::nullopt);

} // namespace quillon::diagnostics
