#pragma once
// The desktop's appearance settings the interface follows: whether the user asked for reduced
// motion (animations replaced by plain changes), and the colour scheme the user prefers, which
// the desktop may change while the program runs.

#include "platform/Facility.h"

#include <functional>
#include <optional>

namespace quillon::platform {

enum class ColourScheme { light, dark };

class Appearance
{
public:
    using Observer = std::function<void()>;

    virtual ~Appearance() = default;
    virtual bool reduceMotion() const = 0;
    // The colour scheme the desktop prefers, as last heard; none while it has not said or when
    // it has no preference. Main thread only.
    virtual std::optional<ColourScheme> preferredColourScheme() const = 0;
    // `observer` runs on the main thread each time the preferred colour scheme changes; the
    // token removes it.
    virtual int addObserver(Observer observer) = 0;
    virtual void removeObserver(int token) = 0;
};

// The selected desktop's appearance.
Appearance& appearance();

} // namespace quillon::platform
