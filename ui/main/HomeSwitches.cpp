/*
 * Reads two environment variables into a pair of flags and returns one process-wide copy, unless
 * an override is active.
 */
#include "ui/main/HomeSwitches.h"

#include "core/ScopedOverride.h"

#include <QString>

namespace quillon::ui {

namespace {

bool switchedOn(const char* name)
{
    return qEnvironmentVariable(name) == u"1";
}

} // namespace

HomeSwitches HomeSwitches::fromEnvironment()
{
    return {.newUserPreview = switchedOn("QUILLON_HOME_NEW"),
            .flatLayout = switchedOn("QUILLON_HOME_FLAT")};
}

HomeSwitches HomeSwitches::current()
{
    // Checked at each call, so an override works even after the environment was read.
    if (const HomeSwitches* inPlace = ScopedOverride<HomeSwitches>::active())
        return *inPlace;
    static const HomeSwitches once = fromEnvironment();
    return once;
}

} // namespace quillon::ui
