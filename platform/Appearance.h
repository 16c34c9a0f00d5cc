#pragma once
// The desktop's appearance settings the interface follows: whether the user asked for reduced
// motion (animations replaced by plain changes).

#include "platform/Facility.h"

namespace quillon::platform {

class Appearance
{
public:
    virtual ~Appearance() = default;
    virtual bool reduceMotion() const = 0;
};

// The selected desktop's appearance.
Appearance& appearance();

} // namespace quillon::platform
