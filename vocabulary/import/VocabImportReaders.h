#pragma once
// The readers of the known source applications. Each finds its store under the environment's
// home, reads it without changing it (databases only through a private copy), and returns the
// entries in store order with a snippet count, or a Failure (superwhisper also needsAccess).

#include "vocabulary/import/VocabImportTypes.h"

namespace quillon::VocabImport {

Read<Scan> readWisprFlow(const Env& env);
// With allowAccess false a settings file in a protected place is not touched.
Read<Scan> readSuperwhisper(const Env& env, bool allowAccess);
Read<Scan> readAquaVoice(const Env& env);
Read<Scan> readVoiceCursor(const Env& env);
Read<Scan> readVoiceInk(const Env& env);
Read<Scan> readWillowVoice(const Env& env);

// The reader of an application (none for Typeless, which keeps its vocabulary online).
Read<std::optional<Scan>> readApp(App app, const Env& env, bool allowAccess);

// Every vocabulary source in an application folder: vocabulary files and vocabulary tables of
// databases. None when the folder holds none; the last table failure when nothing was found.
Read<std::optional<Scan>> scanFolder(const QString& folder);
// One table whose term, replacement, deletion and snippet columns are found by their names;
// none when the table is missing or has no term column.
Read<std::optional<Scan>> readVocabularyTable(const QString& database, const QString& table,
                                              const QStringList& columns);

} // namespace quillon::VocabImport
