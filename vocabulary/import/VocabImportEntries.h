#pragma once
// The shared rules that turn raw material into entries: one key-value record of an export or a
// settings file, a comma- or tab-separated table, and a pasted or plain list of words with its
// bullets, numbering, separators and arrows; and the name filter for vocabulary stores. Nothing
// here reads files or fails: what does not fit is passed over.

#include "vocabulary/import/VocabImportTypes.h"

#include <QVariantMap>

#include <utility>

namespace quillon::VocabImport {

// Adds at most one entry, or counts one snippet, or does nothing. `snippet` is true for the
// records of a list that the caller treats as snippets.
void readRecord(const QVariantMap& record, Scan& scan, bool snippet);

// The tokenizer of separated values: rows of cells, with double-quoted cells.
QList<QStringList> splitDelimited(const QString& text, QChar separator);
Scan readDelimited(const QString& text, QChar separator);

// One line split into (left, right) at an arrow or a tab; none when no separator gives exactly
// two non-empty parts.
std::optional<std::pair<QString, QString>> splitPair(const QString& line);
Scan parseList(const QString& text);

// Whether a preference key, file name or table name looks like a vocabulary store.
bool looksLikeVocabularyName(const QString& name);

} // namespace quillon::VocabImport
