#pragma once
// Before anything is shown, a scan's entries are cleaned, measured, de-duplicated, compared with
// the user's vocabulary, capped, and judged whether they look like terms worth ticking; chosen
// terms are then merged into the vocabulary within the room it has for terms added by hand.

#include "vocabulary/import/VocabImportTypes.h"

namespace quillon::VocabImport {

// Runs of line breaks and tabs become one space, zero-width spaces go, and the ends are trimmed.
QString cleaned(const QString& text);

// Whether the text is one a person wrote: no control character (after the cleaning, none at all),
// no U+FFFD that broken bytes left, no unpaired surrogate, no noncharacter. An entry that fails
// is dropped without being counted, as an empty one; an original that fails is left out.
bool isWrittenText(const QString& text);

// `terms`: the vocabulary's terms; `source`: the source application's display name, whose own
// name is never a candidate.
Prepared prepare(const QList<Entry>& entries, int snippets, const QStringList& terms,
                 const std::optional<QString>& source);
bool isSuggested(const QString& term);
// The scalars of the text that count as Chinese, Japanese or Korean, in order.
QString cjkScalars(const QString& text);

// How many terms added by hand the vocabulary can still take.
int room();
// Adds the terms by hand; returns how many of them the vocabulary holds afterwards.
int merge(const QStringList& terms);

} // namespace quillon::VocabImport
