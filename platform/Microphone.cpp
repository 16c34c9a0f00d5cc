#include "platform/Microphone.h"

#include "platform/linux/QtMicrophone.h"
#include "platform/sim/SimMicrophone.h"

namespace quillon::platform {

Microphone& microphone()
{
    return selectFacility<Microphone, sim::SimMicrophone, QtMicrophone>();
}

} // namespace quillon::platform
