#pragma once
// Which of a language's two stored forms of a counted text a count takes: the singular where the
// language's plural rules put the count in their "one" category (1 in English, 0 and 1 in French,
// 21 in Russian; never in Chinese or Japanese, which have one form), the other form otherwise.

#include <QString>

namespace quillon {

enum class PluralForm { one, other };

// `language` is a BCP 47 code ("en", "pt-BR", "zh-Hans"); an unknown one follows the root rules.
PluralForm pluralForm(const QString& language, long long count);

} // namespace quillon
