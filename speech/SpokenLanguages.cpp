/*
 * Builds the list of languages to choose from: codes from one fixed table, names from ICU's locale
 * data, order from ICU's collator. spokenLanguageOptions names each code in the interface language
 * and in the language itself, then sorts by the displayed text. The code in an option stays as the
 * table has it, even where another one is used to look up the name.
 */
#include "speech/SpokenLanguages.h"

#include <QStringList>

#include <unicode/coll.h>
#include <unicode/locid.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <memory>

namespace quillon {

namespace {

// Both string types hold UTF-16, so the text is taken over unit by unit; the length counts code
// units, not characters.
icu::UnicodeString toIcu(const QString& text)
{
    return icu::UnicodeString(reinterpret_cast<const UChar*>(text.utf16()), int32_t(text.size()));
}

QString fromIcu(const icu::UnicodeString& text)
{
    return QString(reinterpret_cast<const QChar*>(text.getBuffer()), text.length());
}

// The strict language tag parser goes first; when it rejects the code, the older constructor still
// yields a locale, so callers have no error to handle.
icu::Locale localeFor(const QString& code)
{
    UErrorCode status = U_ZERO_ERROR;
    icu::Locale locale = icu::Locale::forLanguageTag(code.toStdString(), status);
    return U_SUCCESS(status) ? locale : icu::Locale(code.toStdString().c_str());
}

// The language's name in a locale; empty when the locale data has none (ICU then echoes the code).
QString languageName(const QString& code, const icu::Locale& in)
{
    icu::UnicodeString name;
    localeFor(code).getDisplayLanguage(in, name);
    const QString text = fromIcu(name);
    return text == code ? QString() : text;
}

} // namespace

const std::vector<QString>& spokenLanguageCodes()
{
    // Built once, on the first call, so the returned reference stays valid for later callers.
    static const std::vector<QString> codes = [] {
        std::vector<QString> list;
        const QString table = QStringLiteral("en zh de es ru ko fr ja pt tr pl ca nl ar sv it id "
                                             "hi fi vi he uk el ms cs ro da hu ta "
                                             "no th ur hr bg lt la mi ml cy sk te fa lv bn sr az "
                                             "sl kn et mk br eu is hy ne mn bs kk "
                                             "sq sw gl mr pa si km sn yo so af oc ka be tg sd gu "
                                             "am yi lo uz fo ht ps tk nn mt sa lb "
                                             "my bo tl mg as tt haw ln ha ba jw su yue");
        for (const QString& code : table.split(u' '))
            list.push_back(code);
        return list;
    }();
    return codes;
}

std::vector<SpokenLanguageOption> spokenLanguageOptions(const QString& interfaceLanguage)
{
    const icu::Locale interfaceLocale = localeFor(interfaceLanguage);
    std::vector<SpokenLanguageOption> options;
    for (const QString& code : spokenLanguageCodes()) {
        // The recognisers say "jw" for Javanese; locale data knows it as "jv".
        const QString lookup = code == QStringLiteral("jw") ? QStringLiteral("jv") : code;
        QString name = languageName(lookup, interfaceLocale);
        // The fallback is the table's code, not the lookup code, so an unnamed language shows the
        // same code that the option holds.
        if (name.isEmpty())
            name = code;
        QString native = languageName(lookup, localeFor(lookup));
        if (native.isEmpty())
            native = name;
        // With an English interface, de becomes "German (Deutsch)", while en stays "English"
        // because both names agree. A language without a name of its own in the data also goes
        // without brackets.
        const QString display = native == name ? name : name + QStringLiteral(" (") + native + u')';
        options.push_back({code, display});
    }
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::Collator> collator(icu::Collator::createInstance(interfaceLocale, status));
    // Stable, so equal names keep the table's order. Without a working collator the names are
    // compared by code unit, which still gives a consistent order, though not the one the
    // interface language expects.
    std::stable_sort(options.begin(), options.end(), [&](const auto& a, const auto& b) {
        if (U_FAILURE(status) || !collator)
            return a.displayName < b.displayName;
        UErrorCode compareStatus = U_ZERO_ERROR;
        return collator->compare(toIcu(a.displayName), toIcu(b.displayName), compareStatus) ==
               UCOL_LESS;
    });
    return options;
}

} // namespace quillon
