/*
 * Puts the font of the interface language's script at the head of the application font's family
 * list. applyInterfaceFont passes the application's present font through interfaceFont, so an
 * earlier result comes back as the next base. followInterfaceFont runs that once and again at each
 * Prefs change.
 */
#include "ui/looks/InterfaceFont.h"

#include "services/L.h"
#include "ui/settings/Prefs.h"

#include <QApplication>
#include <QFontDatabase>

#include <algorithm>
#include <utility>

namespace quillon::ui {

namespace {

// By interface language. Hindi and Thai take the UI forms of their Noto fonts, which keep their
// marks within a Latin font's line.
const std::pair<const char*, const char*> kScriptFamilies[] = {
    {"zh-Hans", "Noto Sans CJK SC"}, {"zh-Hant", "Noto Sans CJK TC"},   {"ja", "Noto Sans CJK JP"},
    {"ko", "Noto Sans CJK KR"},      {"hi", "Noto Sans Devanagari UI"}, {"th", "Noto Sans Thai UI"},
};

bool isScriptFamily(const QString& family)
{
    return std::any_of(std::begin(kScriptFamilies), std::end(kScriptFamilies),
                       [&](const auto& entry) { return family == QLatin1String(entry.second); });
}

} // namespace

QString scriptFamily(const QString& language)
{
    for (const auto& [code, family] : kScriptFamilies)
        if (language == QLatin1String(code))
            return QString::fromLatin1(family);
    return {};
}

QFont interfaceFont(const QString& language, const QFont& base)
{
    QStringList families = base.families();
    // Takes out what an earlier call put first: going from ja to ko drops "Noto Sans CJK JP"
    // before "Noto Sans CJK KR" is prepended, so script families do not pile up.
    families.removeIf(isScriptFamily);
    if (const QString first = scriptFamily(language);
        !first.isEmpty() && QFontDatabase::hasFamily(first))
        families.prepend(first);
    QFont font = base;
    font.setFamilies(families);
    return font;
}

void applyInterfaceFont(const QString& language)
{
    const QFont font = interfaceFont(language, QApplication::font());
    // Setting the application font makes widgets update theirs, so it is skipped when the family
    // list comes out the same.
    if (font.families() != QApplication::font().families())
        QApplication::setFont(font);
}

void followInterfaceFont(Prefs& prefs)
{
    const auto apply = [] { applyInterfaceFont(currentUILanguage()); };
    apply();
    QObject::connect(&prefs, &Prefs::changed, qApp, apply);
}

} // namespace quillon::ui
