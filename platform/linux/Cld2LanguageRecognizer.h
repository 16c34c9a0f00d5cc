#pragma once

#include "platform/LanguageRecognizer.h"

namespace quillon::platform {

// CLD2's best language and its share of the text; an unreliable answer counts as half as sure.
class Cld2LanguageRecognizer : public LanguageRecognizer
{
public:
    std::optional<LanguageHypothesis> dominantLanguage(const QString& text) const override;
};

} // namespace quillon::platform
