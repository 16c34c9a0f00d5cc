/*
 * Runs CLD2 over the text in UTF-8 and turns a reliable verdict into a language code with a share
 * of the text; an unknown or unreliable one gives no guess.
 */
#include "platform/linux/Cld2LanguageRecognizer.h"

// The CLD2 header uses FILE without including its declaration.
#include <cstdio>

#include <cld2/public/compact_lang_det.h>
#include <cld2/public/encodings.h>

namespace CLD2 {
const char* LanguageCode(Language lang);
}

namespace quillon::platform {

std::optional<LanguageGuess> Cld2LanguageRecognizer::dominantLanguage(const QString& text) const
{
    const QByteArray utf8 = text.toUtf8();
    CLD2::Language languages[3];
    int percents[3] = {0, 0, 0};
    int textBytes = 0;
    bool reliable = false;
    const CLD2::Language language = CLD2::DetectLanguageSummary(
        utf8.constData(), int(utf8.size()), true, languages, percents, &textBytes, &reliable);
    if (language == CLD2::UNKNOWN_LANGUAGE || !reliable)
        return std::nullopt;
    QString code = QString::fromLatin1(CLD2::LanguageCode(language));
    // Plain "zh" gets a script added; every other code passes through unchanged.
    if (code == u"zh")
        code = QStringLiteral("zh-Hans");
    // The first percentage as a fraction: 87 becomes 0.87.
    return LanguageGuess{code, percents[0] / 100.0};
}

} // namespace quillon::platform
