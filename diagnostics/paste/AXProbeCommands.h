#pragma once
// The accessibility probes of other applications: the elements of a window on a grid
// ("--ax-scan"), the element under screen points ("--ax-probe"), how long web content takes to
// become readable through the shared web-accessibility session ("--webax-check"), and the chat
// assistant's mode ("--chatgpt-mode"). They print what they read and switch back off every
// web-accessibility switch they turned on.

#include "diagnostics/support/Arguments.h"

namespace quillon::diagnostics {

int runAxScan(const Arguments& arguments);
int runAxProbe(const Arguments& arguments);
int runWebAXCheck(const Arguments& arguments);
int runChatGPTMode(const Arguments& arguments);

} // namespace quillon::diagnostics
