#include "services/UILanguage.h"

#include "platform/Defaults.h"
#include "services/L.h"


#include <algorithm>

namespace quillon {

namespace {

const QString kChoiceKey = QStringLiteral("uiLanguage");
const QString kAppleLanguagesKey = QStringLiteral("AppleLanguages");
const QString kMarkerKey = QStringLiteral("appleLanguagesFromUI");

struct IdentifierParts
{
    QString language; // lower case
    QString script;   // as written, e.g. "Hant"
};

// "zh-Hant-TW" or "zh_Hant_TW": the language is the first subtag, the script a four-letter
// second subtag.
IdentifierParts parseIdentifier(const QString& identifier)
{
    const QStringList subtags =
        QString(identifier).replace(u'_', u'-').split(u'-', Qt::SkipEmptyParts);
    IdentifierParts parts;
    if (subtags.isEmpty())
        return parts;
    parts.language = subtags.front().toLower();
    if (subtags.size() > 1 && subtags.at(1).size() == 4)
        parts.script = subtags.at(1);
    return parts;
}

std::optional<QString> languageFor(const QString& identifier)
{
    for (const UILanguage& language : supportedUILanguages()) {
        if (identifier.startsWith(language.code))
            return language.code;
    }
    const IdentifierParts parts = parseIdentifier(identifier);
    if (parts.language == u"zh") {
        if (parts.script.compare(u"Hant", Qt::CaseInsensitive) == 0)
            return QStringLiteral("zh-Hant");
        return identifier.contains(u"TW") || identifier.contains(u"HK") ? QStringLiteral("zh-Hant")
                                                                        : QStringLiteral("zh-Hans");
    }
    if (parts.language == u"pt")
        return QStringLiteral("pt-BR");
    if (parts.language == u"no" || parts.language == u"nn")
        return QStringLiteral("nb");
    if (isSupportedUILanguage(parts.language))
        return parts.language;
    return std::nullopt;
}

std::optional<QString> explicitChoice(const std::optional<QString>& choice)
{
    if (choice && *choice != u"auto" && isSupportedUILanguage(*choice))
        return choice;
    return std::nullopt;
}

} // namespace

const std::vector<UILanguage>& supportedUILanguages()
{
    static const std::vector<UILanguage> languages = {
        {QStringLiteral("en"), QStringLiteral("English")},
        {QStringLiteral("zh-Hans"), QStringLiteral("简体中文")},
        {QStringLiteral("zh-Hant"), QStringLiteral("繁體中文")},
        {QStringLiteral("ja"), QStringLiteral("日本語")},
        {QStringLiteral("ko"), QStringLiteral("한국어")},
        {QStringLiteral("es"), QStringLiteral("Español")},
        {QStringLiteral("fr"), QStringLiteral("Français")},
        {QStringLiteral("de"), QStringLiteral("Deutsch")},
        {QStringLiteral("it"), QStringLiteral("Italiano")},
        {QStringLiteral("pt-BR"), QStringLiteral("Português (Brasil)")},
        {QStringLiteral("pt-PT"), QStringLiteral("Português (Portugal)")},
        {QStringLiteral("ru"), QStringLiteral("Русский")},
        {QStringLiteral("uk"), QStringLiteral("Українська")},
        {QStringLiteral("pl"), QStringLiteral("Polski")},
        {QStringLiteral("nl"), QStringLiteral("Nederlands")},
        {QStringLiteral("sv"), QStringLiteral("Svenska")},
        {QStringLiteral("da"), QStringLiteral("Dansk")},
        {QStringLiteral("nb"), QStringLiteral("Norsk bokmål")},
        {QStringLiteral("fi"), QStringLiteral("Suomi")},
        {QStringLiteral("cs"), QStringLiteral("Čeština")},
        {QStringLiteral("tr"), QStringLiteral("Türkçe")},
        {QStringLiteral("el"), QStringLiteral("Ελληνικά")},
        {QStringLiteral("he"), QStringLiteral("עברית")},
        {QStringLiteral("ar"), QStringLiteral("العربية")},
        {QStringLiteral("hi"), QStringLiteral("हिन्दी")},
        {QStringLiteral("id"), QStringLiteral("Bahasa Indonesia")},
        {QStringLiteral("ms"), QStringLiteral("Bahasa Melayu")},
        {QStringLiteral("th"), QStringLiteral("ไทย")},
        {QStringLiteral("vi"), QStringLiteral("Tiếng Việt")},
        {QStringLiteral("ro"), QStringLiteral("Română")},
        {QStringLiteral("hu"), QStringLiteral("Magyar")},
        {QStringLiteral("ca"), QStringLiteral("Català")},
    };
    return languages;
}

bool isSupportedUILanguage(const QString& code)
{
    const auto& languages = supportedUILanguages();
    return std::any_of(languages.cbegin(), languages.cend(),
                       [&code](const UILanguage& language) { return language.code == code; });
}

QString resolveUILanguage(const std::optional<QString>& choice, const QStringList& preferred)
{
    if (const auto chosen = explicitChoice(choice))
        return *chosen;
    for (const QString& identifier : preferred) {
        if (const auto code = languageFor(identifier))
            return *code;
    }
    return QStringLiteral("en");
}

QString resolveUILanguage()
{
    syncAppleLanguages();
    return resolveUILanguage(platform::settings()->string(kChoiceKey), systemPreferredLanguages());
}

void syncAppleLanguages()
{
    const auto store = platform::settings();
    const auto marker = store->string(kMarkerKey);
    if (const auto chosen = explicitChoice(store->string(kChoiceKey))) {
        if (marker == chosen)
            return;
        store->setStringArray(kAppleLanguagesKey, {*chosen});
        store->setString(kMarkerKey, *chosen);
        return;
    }
    // Only a value this code wrote is taken back; one the user set stays.
    if (store->contains(kMarkerKey)) {
        store->remove(kAppleLanguagesKey);
        store->remove(kMarkerKey);
    }
}

QStringList systemPreferredLanguages()
{
    if (const auto* hooks = ScopedOverride<LocalisationHooks>::active();
        hooks && hooks->preferredLanguages)
        return *hooks->preferredLanguages;
    return preferredLanguagesOf(QProcessEnvironment::systemEnvironment());
}

QStringList preferredLanguagesOf(const QProcessEnvironment& environment)
{
    const auto identifier = [](QString locale) -> std::optional<QString> {
        locale = locale.section(u'@', 0, 0).section(u'.', 0, 0);
        if (locale.isEmpty() || locale == u"C" || locale == u"POSIX")
            return std::nullopt;
        return locale.replace(u'_', u'-');
    };
    QStringList languages;
    for (const QString& entry :
         environment.value(QStringLiteral("LANGUAGE")).split(u':', Qt::SkipEmptyParts)) {
        if (const auto language = identifier(entry))
            languages.append(*language);
    }
    for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const QString value = environment.value(QString::fromLatin1(variable));
        if (value.isEmpty())
            continue;
        if (const auto language = identifier(value))
            languages.append(*language);
        break;
    }
    return languages;
}

Qt::LayoutDirection layoutDirectionOf(const QString& language)
{
    return language == u"ar" || language == u"he" ? Qt::RightToLeft : Qt::LeftToRight;
}

} // namespace quillon
