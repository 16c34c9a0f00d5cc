/*
 * Builds one line of text for a focus probe; without a detail, no blank follows the reason.
 */
#include "diagnostics/support/CaseReport.h"

namespace quillon::diagnostics {

QString focusProbeText(InputFocusState state, const QString& reason,
                       const std::optional<QString>& detail)
{
    QString text = inputFocusStateName(state) + u'(' + reason;
    if (detail)
        text += u' ' + *detail;
    return text + u')';
}

} // namespace quillon::diagnostics
