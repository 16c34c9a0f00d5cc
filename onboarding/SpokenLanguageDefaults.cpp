/*
 * Language identifiers from the interface settings and the keyboard layouts are reduced to the
 * recogniser's codes and gathered into one ordered list without repeats. Layout names carry no
 * language, so they are first looked up in a table built from the XKB rules file. The desktop is
 * read in one function; the list and the table are worked out from their arguments alone.
 * Interface languages go in first and so lead the list.
 */
#include "onboarding/SpokenLanguageDefaults.h"

#include "platform/KeyboardLayouts.h"
#include "services/UILanguage.h"
#include "speech/SpokenLanguages.h"

#include <QFile>
#include <QHash>
#include <QLocale>
#include <QRegularExpression>
#include <QXmlStreamReader>

#include <algorithm>

namespace quillon::onboarding {

namespace {

const QString kEvdevRules = QStringLiteral("/usr/share/X11/xkb/rules/evdev.xml");
// The file is read and held whole, so a larger one is not opened.
constexpr qint64 kEvdevSizeLimit = 8 * 1024 * 1024;

bool isRecogniserLanguage(const QString& code)
{
    const std::vector<QString>& codes = spokenLanguageCodes();
    return std::find(codes.begin(), codes.end(), code) != codes.end();
}

// The two-letter (or the recogniser's three-letter) code of the language an identifier or an
// ISO 639 code names; empty when it names none.
QString languageCode(const QString& identifier)
{
    // "zh-Hans-CN" gives "zh" and "en_GB.UTF-8" gives "en".
    const QString first =
        identifier.section(QRegularExpression(QStringLiteral("[-_@.]")), 0, 0).toLower();
    if (first.isEmpty())
        return {};
    if (first.size() == 3) {
        // Tried before the conversion, which yields an empty code for a language without a
        // two-letter one. Others go on: "deu" becomes "de".
        if (isRecogniserLanguage(first))
            return first; // haw, yue
        const QLocale::Language language =
            QLocale::codeToLanguage(first, QLocale::ISO639Part2 | QLocale::ISO639Part3);
        if (language == QLocale::AnyLanguage)
            return {};
        return QLocale::languageToCode(language, QLocale::ISO639Part1);
    }
    // Other lengths pass unchecked, such as the "c" of the C locale; add() drops what the
    // recogniser does not know.
    return first;
}

void add(QStringList& list, const QString& identifier)
{
    QString code = languageCode(identifier);
    // Folded before the duplicate test, so "nb" and "nn" together give a single "no".
    if (code == QLatin1String("nb") || code == QLatin1String("nn"))
        code = QStringLiteral("no");
    if (!code.isEmpty() && isRecogniserLanguage(code) && !list.contains(code))
        list.append(code);
}

} // namespace

QStringList defaultSpokenLanguages(const QStringList& preferred, const QStringList& keyboards)
{
    QStringList list;
    for (const QString& identifier : preferred)
        add(list, identifier);
    for (const QString& keyboard : keyboards)
        add(list, keyboard);
    if (list.isEmpty())
        list.append(QStringLiteral("en"));
    return list;
}

QStringList keyboardLanguages(const QStringList& layouts, const QByteArray& evdevXml)
{
    // layout name -> its first language; "layout(variant)" -> the variant's first language
    QHash<QString, QString> languages;
    QXmlStreamReader xml(evdevXml);
    QString layout;
    QString variant;
    bool inVariant = false;
    QString pendingName;
    // A parse error also ends the loop, and the languages read up to there are kept.
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            const auto name = xml.name();
            if (name == QLatin1String("layout")) {
                // Cleared so that the next name outside a variant becomes the layout's; later
                // names there are ignored.
                layout.clear();
                inVariant = false;
            } else if (name == QLatin1String("variant")) {
                variant.clear();
                inVariant = true;
            } else if (name == QLatin1String("name")) {
                const QString text = xml.readElementText();
                if (inVariant)
                    variant = text;
                else if (layout.isEmpty())
                    layout = text;
            } else if (name == QLatin1String("iso639Id")) {
                const QString code = xml.readElementText().trimmed();
                const QString key = inVariant ? layout + u'(' + variant + u')' : layout;
                // The first code for a key wins, so a layout listing several languages counts as
                // its first.
                if (!layout.isEmpty() && !languages.contains(key))
                    languages.insert(key, code);
            }
        } else if (xml.isEndElement() && xml.name() == QLatin1String("variant")) {
            inVariant = false;
        }
    }
    QStringList result;
    for (const QString& entry : layouts) {
        const QString trimmed = entry.trimmed();
        const QString base = trimmed.section(u'(', 0, 0);
        // A variant without a language of its own falls back to its layout: "de(nodeadkeys)" is
        // looked up whole, then as "de". A layout found neither way is skipped.
        const QString found = languages.value(trimmed, languages.value(base));
        if (!found.isEmpty())
            result.append(found);
    }
    return result;
}

DesktopLanguages desktopLanguages()
{
    DesktopLanguages languages{.preferred = systemPreferredLanguages(), .keyboards = {}};
    const QStringList layouts = platform::keyboardLayouts();
    if (layouts.isEmpty())
        return languages;
    QFile rules(kEvdevRules);
    // A missing, unreadable or oversized file leaves the keyboards empty, and the default then
    // rests on the interface languages.
    if (rules.size() <= kEvdevSizeLimit && rules.open(QIODevice::ReadOnly))
        languages.keyboards = keyboardLanguages(layouts, rules.readAll());
    return languages;
}

QStringList defaultSpokenLanguagesOfThisDesktop()
{
    const DesktopLanguages languages = desktopLanguages();
    return defaultSpokenLanguages(languages.preferred, languages.keyboards);
}

} // namespace quillon::onboarding
