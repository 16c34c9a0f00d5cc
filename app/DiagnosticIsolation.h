#pragma once
// Keeps a diagnostic run away from the user's data: for the life of the object its settings live
// in memory only and its vocabulary in an isolated store over a temporary folder, discarded at
// exit.

#include "platform/Defaults.h"
#include "vocabulary/Vocabulary.h"

#include <memory>

namespace quillon::app {

class SelfCheckIsolation
{
public:
    SelfCheckIsolation();

private:
    std::shared_ptr<platform::Defaults> m_settings;
    platform::ScopedSettings m_settingsInPlace;
    Vocabulary::ScopedReferences m_vocabularyInPlace;
};

} // namespace quillon::app
