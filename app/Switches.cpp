#include "app/SwitchRegistry.h"

#include "vocabulary/import/VocabImportCommand.h"

namespace quillon::app {

// Each subsystem adds one call here when its diagnostic commands land.
void registerAllSwitches(SwitchRegistry& registry)
{
    // Vocabulary import: called on every start, after the table.
    registry.addHandler(0,
                        [](const QStringList& arguments) { VocabImport::runCommand(arguments); });
}

} // namespace quillon::app
