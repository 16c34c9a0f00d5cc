#pragma once

#include "platform/Appearance.h"

namespace quillon::platform::sim {

class SimAppearance : public Appearance
{
public:
    bool reducesMotion = false;
    bool reduceMotion() const override { return reducesMotion; }
};

} // namespace quillon::platform::sim
