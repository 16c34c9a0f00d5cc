/*
 * Passes the argument list on to the vocabulary store's command handler.
 */
#include "vocabulary/VocabImport.h"

#include "vocabulary/VocabularyStore.h"

namespace quillon::VocabImport {

void runCommand(const QStringList& arguments)
{
    VocabularyStore::selfTest(arguments);
}

} // namespace quillon::VocabImport
