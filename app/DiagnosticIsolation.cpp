#include "app/DiagnosticIsolation.h"

#include "core/ProcessExit.h"
#include "platform/MemoryDefaults.h"
#include "vocabulary/Vocabulary.h"

namespace quillon::app {

void installSelfCheckIsolation()
{
    auto settings = std::make_shared<platform::MemoryDefaults>();
    platform::installSettings(settings);
    Vocabulary::setDefaults(settings);
    Vocabulary::setStore(VocabularyStore::isolatedForSelfCheck());
    // Registered after the first isolated store exists, so the registry outlives the handler.
    static const bool registered = [] {
        atProcessExit([] { VocabularyStore::discardAllIsolated(); });
        return true;
    }();
    (void)registered;
}

} // namespace quillon::app
