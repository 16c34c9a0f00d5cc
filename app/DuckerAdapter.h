#pragma once
// The ducker port over the program's audio ducker (AudioDucker::shared(), which the application's
// services own), working on the selected desktop's audio outputs. Every one of its calls waits on
// the sound server, which may stall: the ducker lives on a queue of its own ("quillon.ducker")
// and the port only hands it the work, so the caller never waits.

#include "app/ControllerPorts.h"

#include <memory>

namespace quillon::app {

class DuckerAdapter : public DuckerPort
{
public:
    void duck(double after) override;
    void restore() override;
    void restoreAtQuit(double limitSeconds) override;
};

} // namespace quillon::app
