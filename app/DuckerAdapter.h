#pragma once
// The ducker port over the process-wide audio ducker of recording/, which works on the selected
// desktop's audio outputs.

#include "app/ControllerPorts.h"

namespace quillon::app {

class DuckerAdapter : public DuckerPort
{
public:
    void duck(double after) override;
    void restore() override;
};

} // namespace quillon::app
