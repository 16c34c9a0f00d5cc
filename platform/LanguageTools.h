#pragma once
// The language facilities of the system in one place: spell checker, language recogniser, name
// tagger, English word list and the user's preferred languages. Any of the services may be
// missing (null); its users then give their neutral answers.

#include "platform/Facility.h"
#include "platform/LanguageRecognizer.h"
#include "platform/NameTagger.h"
#include "platform/SpellChecker.h"
#include "platform/WordList.h"

#include <QStringList>

#include <memory>

namespace quillon::platform {

struct LanguageTools
{
    std::shared_ptr<const SpellChecker> spelling;
    std::shared_ptr<const LanguageRecognizer> recognizer;
    std::shared_ptr<const NameTagger> names;
    std::shared_ptr<const WordList> englishWords;
    // The system's preferred languages, most preferred first ("en-US", "de").
    QStringList preferredLanguages;
};

// The process-wide tools: the simulated ones with QUILLON_PLATFORM=sim, else the Linux ones.
const LanguageTools& languageTools();

// This system's own tools, whichever desktop is selected: for checks whose cases are about what
// a real system knows of a language (its names), which the small simulated tools cannot know.
LanguageTools& systemLanguageTools();

// Test hook: puts other tools in place for one scope.
using ScopedLanguageTools = ScopedFacility<LanguageTools>;

} // namespace quillon::platform
