#pragma once
// The language tools of the simulated desktop: small fixed versions of a typical system's, so a
// run answers the same on every machine. An American English dictionary of common words (names
// capitalised), a recogniser of English, German, French, Spanish and both Chinese scripts by
// their commonest words and characters, a name tagger that knows a few common names, and the
// common English words as the word list; the preferred language is American English.

#include "platform/LanguageTools.h"

namespace quillon::platform::sim {

struct SimLanguageTools : LanguageTools
{
    SimLanguageTools();
};

} // namespace quillon::platform::sim
