#pragma once
// The language facilities of the system in one place: spell checker, language recogniser, name
// tagger, English word list and the user's preferred languages. Any of the services may be
// missing (null); its users then give their neutral answers.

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

// The process-wide tools; the real ones unless a test put others in place.
std::shared_ptr<const LanguageTools> languageTools();

// Test hook: puts tools in place for one scope and restores the previous ones.
class ScopedLanguageTools
{
public:
    explicit ScopedLanguageTools(LanguageTools tools);
    ~ScopedLanguageTools();
    ScopedLanguageTools(const ScopedLanguageTools&) = delete;
    ScopedLanguageTools& operator=(const ScopedLanguageTools&) = delete;

private:
    std::shared_ptr<const LanguageTools> m_previous;
};

} // namespace quillon::platform
