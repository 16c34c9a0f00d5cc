#pragma once
// The interface languages the looks are checked in: English, a pseudo-language that makes every
// text 40 % longer (and taller, with accents) without touching its placeholders, and the
// translated tables of the source tree. A language's table, and the application's font for it, are
// put in place for as long as its InterfaceLanguage lives.

#include "services/L.h"

#include <QFont>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <optional>
#include <set>

namespace quillon::test {

// The code that stands for the pseudo-language in test names.
inline const QString kPseudoLanguage = QStringLiteral("pseudo");
// The code of Hebrew with the English texts, each read right to left: the interface laid out
// right to left, its every text as wide as in English, so that each box of a page is the English
// one's mirrored.
inline const QString kMirroredEnglish = QStringLiteral("he-en");
// The share every text grows by in the pseudo-language.
inline constexpr double kPseudoLengthening = 0.4;

// The languages the looks are checked in.
QStringList lookLanguages();
// The source tree's table for a translated language; none for English and the pseudo-language.
std::optional<QString> tableFile(const QString& language);
// The text lengthened as the pseudo-language does it.
QString pseudoText(const QString& text);

class InterfaceLanguage
{
public:
    explicit InterfaceLanguage(const QString& language);
    ~InterfaceLanguage();
    InterfaceLanguage(const InterfaceLanguage&) = delete;
    InterfaceLanguage& operator=(const InterfaceLanguage&) = delete;
    // Every text of the table in place, for telling a shortened interface text from one that
    // ends with an ellipsis of its own.
    const std::set<QString>& texts() const { return m_texts; }
    bool rightToLeft() const { return m_rightToLeft; }

private:
    QTemporaryDir m_tableFolder;
    LocalisationHooks m_hooks;
    std::set<QString> m_texts;
    bool m_rightToLeft = false;
    QFont m_applicationFont;
};

} // namespace quillon::test
