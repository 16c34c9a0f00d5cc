/*
 * Filters text by Unicode category one code point at a time, so a character outside the Basic
 * Multilingual Plane is tested whole and not as two surrogates.
 */
#include "speech/SpeechText.h"

#include <QChar>

namespace quillon {

namespace {

bool isLetter(char32_t scalar)
{
    const QChar::Category category = QChar::category(scalar);
    // Relies on the order of Qt's Category enum, where the letter categories are adjacent and so
    // are the marks. Marks count as letters so that a combining accent stays with its base.
    return (category >= QChar::Letter_Uppercase && category <= QChar::Letter_Other) ||
           (category >= QChar::Mark_NonSpacing && category <= QChar::Mark_Enclosing);
}

template<typename Keep> QString keepScalars(const QString& text, Keep keep)
{
    QString kept;
    for (const char32_t scalar : text.toUcs4()) {
        if (keep(scalar))
            kept.append(QString::fromUcs4(&scalar, 1));
    }
    return kept;
}

} // namespace

QString lettersAndDigits(const QString& text)
{
    return keepScalars(text, [](char32_t scalar) {
        return isLetter(scalar) || QChar::category(scalar) == QChar::Number_DecimalDigit;
    });
}

QString lettersOnly(const QString& text)
{
    return keepScalars(text, isLetter);
}

const std::set<char32_t>& hesitationCharacters()
{
    static const std::set<char32_t> characters{U'嗯', U'啊', U'呃', U'哦', U'噢', U'唔', U'额',
                                               U'诶', U'欸', U'哎', U'あ', U'え', U'う', U'ん'};
    return characters;
}

} // namespace quillon
