#include "platform/LanguageTools.h"

#include "platform/linux/LinuxLanguageTools.h"
#include "platform/sim/SimLanguageTools.h"

namespace quillon::platform {

const LanguageTools& languageTools()
{
    if (const LanguageTools* replacement = ScopedLanguageTools::active())
        return *replacement;
    if (simulatedDesktop()) {
        static sim::SimLanguageTools simulated;
        return simulated;
    }
    return systemLanguageTools();
}

LanguageTools& systemLanguageTools()
{
    static LinuxLanguageTools tools;
    return tools;
}

} // namespace quillon::platform
