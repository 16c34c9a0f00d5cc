#pragma once
// The interface language: one of 32 supported languages, chosen by the user ("uiLanguage") or
// resolved from the system's preferred languages. An explicit choice is mirrored into the
// application's own preferred-language setting ("AppleLanguages"), with a marker key saying that
// this code, not the user, wrote it.

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace quillon {

struct UILanguage
{
    QString code;
    QString name; // the language's own name, as the pickers show it
};

// The fixed table, in the order prefix matching tries it.
const std::vector<UILanguage>& supportedUILanguages();
bool isSupportedUILanguage(const QString& code);

// Brings "AppleLanguages" in step with "uiLanguage", then resolves the language.
QString resolveUILanguage();
// The resolution itself: an explicit supported choice wins; otherwise the first preferred
// language that maps to a supported code; otherwise "en". A choice of "auto", absent or
// unsupported counts as no choice.
QString resolveUILanguage(const std::optional<QString>& choice, const QStringList& preferred);

void syncAppleLanguages();

// The system's preferred languages ("de-CH", "zh-Hant-TW", ...), most preferred first: those of
// the process's environment.
QStringList systemPreferredLanguages();
// The preferred languages a locale environment names, as gettext reads it: every entry of
// LANGUAGE (colon-separated), then the first set of LC_ALL, LC_MESSAGES and LANG; "C" and "POSIX"
// name none, and the encoding and modifier of "de_DE.UTF-8@euro" are dropped ("de-DE").
QStringList preferredLanguagesOf(const QProcessEnvironment& environment);

// Right to left exactly for Arabic and Hebrew.
Qt::LayoutDirection layoutDirectionOf(const QString& language);

} // namespace quillon
