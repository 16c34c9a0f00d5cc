#pragma once
// "--input-survey": the running applications the way the focus decision sees them, one Markdown
// row each (toolkit, category, web-accessibility switches and focus before and after switching
// web accessibility on, text inputs recognised, what a read of the cursor can tell, whether a
// blind paste is allowed), then a check that every switch went back to how it was. Exit status 1
// when some switch did not come back.

#include "accessibility/FocusProbe.h"
#include "accessibility/WebAccessibility.h"
#include "diagnostics/support/Arguments.h"

namespace quillon::diagnostics {

// "input(text AXTextArea)": the state's name, then the reason and the role in parentheses.
QString focusProbeText(const AX::FocusProbe& probe);
// "1/0", "-/1": each switch as 1, 0 or - for unknown.
QString switchPairText(const AX::WebAccessibilityFlags& flags);

int runInputSurvey(const Arguments& arguments);

} // namespace quillon::diagnostics
