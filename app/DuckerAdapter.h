#pragma once
// The ducker port over an audio ducker of recording/, which works on the selected desktop's audio
// outputs. Every one of its calls waits on the sound server, which may stall: the ducker lives on
// a queue of its own ("quillon.ducker") and the port only hands it the work, so the caller never
// waits.

#include "app/ControllerPorts.h"

#include <memory>

namespace quillon::app {

class DuckerAdapter : public DuckerPort
{
public:
    DuckerAdapter();
    void duck(double after) override;
    void restore() override;
    void restoreAtQuit(double limitSeconds) override;

private:
    struct Ducking;
    // Shared with the work handed to the queue, which may outlive the port.
    std::shared_ptr<Ducking> m_ducking;
};

} // namespace quillon::app
