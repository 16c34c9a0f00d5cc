#pragma once
// The front application as the workspace reports it, in the controller's terms.

#include "app/ControllerPorts.h"

#include <optional>

namespace quillon::app {

std::optional<FrontApplication> workspaceFrontApplication();

} // namespace quillon::app
