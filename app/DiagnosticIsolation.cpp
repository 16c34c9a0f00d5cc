#include "app/DiagnosticIsolation.h"

#include "platform/MemoryDefaults.h"

namespace quillon::app {

void installSelfCheckIsolation()
{
    platform::installSettings(std::make_shared<platform::MemoryDefaults>());
}

} // namespace quillon::app
