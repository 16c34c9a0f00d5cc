#pragma once
// Filler words and how much a clean-up changed a transcript. Nothing here changes a transcript:
// the functions tokenise, strip fillers and count.

#include <QString>
#include <QStringList>

#include <optional>

namespace quillon::Cleanup {

struct Count
{
    int fillers = 0; // filler occurrences removed; "you know" counts once
    int fixes = 0;   // edit runs that changed more than fillers
    bool operator==(const Count&) const = default;
};

// Lower-cased tokens: CJK letters one token each, other letters and digits grouped into words,
// apostrophes kept inside words.
QStringList words(const QString& text);

// The tokens with every filler sequence removed, longest fillers first.
QStringList contentWords(const QString& text);

// Whether `next` begins by repeating the unfinished `sentence`.
bool repeatedByNext(const QString& sentence, const QString& next);

// Fillers removed and other fixes made between a raw and a cleaned text; none when the texts
// were not compared (both empty, or too far apart in size to compare cheaply).
std::optional<Count> count(const QString& raw, const QString& cleaned);

} // namespace quillon::Cleanup
