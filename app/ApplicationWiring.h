#pragma once
// The normal start: the controller's ports over the application's subsystems, the
// single-instance hand-over, the tray item, and the event loop.

#include "app/AppDelegate.h"
#include "app/AppServices.h"
#include "app/ControllerPorts.h"

#include <functional>

namespace quillon::app {

// `migrated` runs once the launch has moved the legacy support folder and settings into place.
ControllerPorts applicationPorts(std::shared_ptr<PillPort> pill,
                                 std::function<void()> migrated = {});

// Runs the tray application until it quits; gives the process status. Its history joins the
// services once the legacy support folder is in place.
int runApplication(int& argc, char** argv, AppServices& services);

} // namespace quillon::app
