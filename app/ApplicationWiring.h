#pragma once
// The normal start: the controller's ports filled with what is wired so far (the stand-ins for
// the rest), the single-instance hand-over, the tray item, and the event loop.

#include "app/AppDelegate.h"
#include "app/StandIns.h"

namespace quillon::app {

ControllerPorts applicationPorts(const StandInSet& standIns, std::shared_ptr<PillPort> pill);

// Runs the tray application until it quits; gives the process status.
int runApplication(int& argc, char** argv);

} // namespace quillon::app
