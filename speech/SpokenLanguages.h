#pragma once
// The spoken languages the user can choose from: the recognisers' language codes with names in
// the interface language (and their own, when different), sorted by name.

#include <QString>

#include <vector>

namespace quillon {

struct SpokenLanguageOption
{
    QString code;
    QString displayName;
};

// The recognisers' 100 language codes, in their own order.
const std::vector<QString>& spokenLanguageCodes();

std::vector<SpokenLanguageOption> spokenLanguageOptions(const QString& interfaceLanguage);

} // namespace quillon
