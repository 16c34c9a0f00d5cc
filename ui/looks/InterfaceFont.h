#pragma once
// The font families every window of the program draws with in an interface language. A line of
// text is as tall as the first family of its font: DejaVu Sans, a desktop's usual first family,
// has no Chinese, Japanese, Korean, Devanagari or Thai, whose glyphs then come from a taller
// fallback font and are cut at their top and bottom. For those languages the script's own font
// goes first (the Chinese, Japanese or Korean form of the Han characters the language writes),
// ahead of the desktop's families, which still draw what it lacks.

#include <QFont>
#include <QString>

namespace quillon::ui {

class Prefs;

// The family the language's script wants first; none when the desktop's own fonts serve it.
QString scriptFamily(const QString& language);

// The base font with the language's script family first when it is installed, and the base's
// own families after it, less any other language's script family.
QFont interfaceFont(const QString& language, const QFont& base);

// The application's font for the language: windows open now change to it, later ones start
// with it.
void applyInterfaceFont(const QString& language);

// applyInterfaceFont now and again after each settings change, in the interface language then.
void followInterfaceFont(Prefs& prefs);

} // namespace quillon::ui
