#include "core/PluralForm.h"

#include <unicode/locid.h>
#include <unicode/plurrule.h>
#include <unicode/unistr.h>

#include <memory>

namespace quillon {

PluralForm pluralForm(const QString& language, long long count)
{
    UErrorCode status = U_ZERO_ERROR;
    const icu::Locale locale = icu::Locale::forLanguageTag(language.toStdString(), status);
    if (U_FAILURE(status))
        return count == 1 ? PluralForm::one : PluralForm::other;
    const std::unique_ptr<icu::PluralRules> rules(icu::PluralRules::forLocale(locale, status));
    if (U_FAILURE(status) || !rules)
        return count == 1 ? PluralForm::one : PluralForm::other;
    const icu::UnicodeString category = rules->select(int32_t(count));
    return category == icu::UnicodeString(u"one") ? PluralForm::one : PluralForm::other;
}

} // namespace quillon
