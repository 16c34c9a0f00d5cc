#include "app/DiagnosticIsolation.h"

#include "core/ProcessExit.h"
#include "platform/MemoryDefaults.h"

namespace quillon::app {

SelfCheckIsolation::SelfCheckIsolation()
    : m_settings(std::make_shared<platform::MemoryDefaults>())
    , m_settingsInPlace(m_settings)
    , m_vocabularyInPlace(VocabularyStore::isolatedForSelfCheck(), m_settings)
{
    // Registered after the first isolated store exists, so the registry outlives the handler.
    static const bool registered = [] {
        atProcessExit([] { VocabularyStore::discardAllIsolated(); });
        return true;
    }();
    (void)registered;
}

} // namespace quillon::app
