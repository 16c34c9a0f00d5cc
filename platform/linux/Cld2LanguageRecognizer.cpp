#include "platform/linux/Cld2LanguageRecognizer.h"

#include <cld2/public/compact_lang_det.h>
#include <cld2/public/encodings.h>

namespace quillon::platform {

std::optional<LanguageHypothesis> Cld2LanguageRecognizer::dominantLanguage(const QString& text) const
{
    const QByteArray utf8 = text.toUtf8();
    CLD2::Language languages[3];
    int percents[3] = {0, 0, 0};
    int textBytes = 0;
    bool reliable = false;
    CLD2::DetectLanguageSummary(utf8.constData(), int(utf8.size()), true, languages, percents,
                                &textBytes, &reliable);
    if (languages[0] == CLD2::UNKNOWN_LANGUAGE || percents[0] <= 0)
        return std::nullopt;
    LanguageHypothesis hypothesis;
    hypothesis.language = QString::fromLatin1(CLD2::LanguageCode(languages[0]));
    hypothesis.probability = percents[0] / 100.0 * (reliable ? 1.0 : 0.5);
    return hypothesis;
}

} // namespace quillon::platform
