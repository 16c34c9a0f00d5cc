/*
 * Classifies single code points by their Unicode general category alone, whatever the locale. The
 * wider test asks the letter-or-mark test first and then accepts the three number categories, so
 * '½' and 'Ⅻ' pass while '_' and '-' do not.
 */
#include "text/Characters.h"

#include <QChar>

namespace quillon::text {

bool isLetterOrMark(char32_t c)
{
    switch (QChar::category(c)) {
    case QChar::Letter_Uppercase:
    case QChar::Letter_Lowercase:
    case QChar::Letter_Titlecase:
    case QChar::Letter_Modifier:
    case QChar::Letter_Other:
    case QChar::Mark_NonSpacing:
    case QChar::Mark_SpacingCombining:
    case QChar::Mark_Enclosing:
        return true;
    default:
        return false;
    }
}

bool isAlphanumeric(char32_t c)
{
    if (isLetterOrMark(c))
        return true;
    const auto category = QChar::category(c);
    return category == QChar::Number_DecimalDigit || category == QChar::Number_Letter ||
           category == QChar::Number_Other;
}

} // namespace quillon::text
