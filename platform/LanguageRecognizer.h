#pragma once
// The system language recogniser: the dominant language of a text with its probability.

#include <QString>

#include <optional>

namespace quillon::platform {

struct LanguageGuess
{
    // A BCP 47 code such as "en", "de", "zh-Hans" or "zh-Hant".
    QString code;
    double probability = 0;
};

class LanguageRecognizer
{
public:
    virtual ~LanguageRecognizer() = default;
    virtual std::optional<LanguageGuess> dominantLanguage(const QString& text) const = 0;
};

} // namespace quillon::platform
