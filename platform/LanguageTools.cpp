#include "platform/LanguageTools.h"

#include "platform/linux/LinuxLanguageTools.h"
#include "platform/sim/SimLanguageTools.h"

namespace quillon::platform {

const LanguageTools& languageTools()
{
    return selectFacility<LanguageTools, sim::SimLanguageTools, LinuxLanguageTools>();
}

} // namespace quillon::platform
