#include "platform/SyntheticKeystrokes.h"

#include "platform/linux/XTestSyntheticKeystrokes.h"
#include "platform/sim/SimSyntheticKeystrokes.h"

namespace quillon::platform {

SyntheticKeystrokes& syntheticKeystrokes()
{
    return selectFacility<SyntheticKeystrokes, sim::SimSyntheticKeystrokes,
                          XTestSyntheticKeystrokes>();
}

} // namespace quillon::platform
