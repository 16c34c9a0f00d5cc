#pragma once
// The language recogniser over CLD2 (Compact Language Detector 2).

#include "platform/LanguageRecognizer.h"

namespace quillon::platform {

class Cld2LanguageRecognizer : public LanguageRecognizer
{
public:
    std::optional<LanguageGuess> dominantLanguage(const QString& text) const override;
};

} // namespace quillon::platform
