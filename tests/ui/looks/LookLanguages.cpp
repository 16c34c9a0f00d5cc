/*
 * Puts one interface language in place for the life of an object. The constructor loads a table
 * and, for the two languages made from English, alters its texts, writes them to a temporary
 * folder and points the localisation hooks there. Only then does it set the font, which follows
 * the language now current. The destructor gives the application its former font back.
 */
#include "tests/ui/looks/LookLanguages.h"

#include "services/UILanguage.h"
#include "ui/looks/InterfaceFont.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>

namespace quillon::test {

namespace {

const QString kEnglish = QStringLiteral("en");
const QString kHebrew = QStringLiteral("he");
// An invisible character without width, so it turns a text's direction and leaves the English
// width as it was.
const QChar kRightToLeftMark(0x200F);

QString sourceTable(const QString& language)
{
    return QStringLiteral(QUILLON_SOURCE_ROOT "/resources/i18n/%1.json").arg(language);
}

// One letter for one letter, so accents alone never change a text's length; a letter not listed
// comes back as it is.
QChar accented(QChar letter)
{
    static const QHash<QChar, QChar> accents{
        {u'a', u'á'}, {u'e', u'é'}, {u'i', u'í'}, {u'o', u'ó'}, {u'u', u'ú'}, {u'c', u'ç'},
        {u'n', u'ñ'}, {u'y', u'ý'}, {u'A', u'Á'}, {u'E', u'É'}, {u'I', u'Í'}, {u'O', u'Ó'},
        {u'U', u'Ú'}, {u'C', u'Ç'}, {u'N', u'Ñ'}, {u'Y', u'Ý'}};
    return accents.value(letter, letter);
}

// A placeholder ("%@", "%d", "%1$@", "%lld", "%.1f", "%%") runs to its first letter or "@".
bool endsPlaceholder(QChar c)
{
    return c.isLetter() || c == u'@' || c == u'%';
}

} // namespace

QStringList lookLanguages()
{
    return {kEnglish,
            kPseudoLanguage,
            QStringLiteral("de"),
            QStringLiteral("fi"),
            QStringLiteral("ru"),
            QStringLiteral("ar"),
            QStringLiteral("fr"),
            QStringLiteral("zh-Hans"),
            QStringLiteral("ja"),
            QStringLiteral("ko"),
            QStringLiteral("hi"),
            QStringLiteral("th")};
}

std::optional<QString> tableFile(const QString& language)
{
    if (language == kEnglish || language == kPseudoLanguage)
        return std::nullopt;
    return sourceTable(language);
}

// "Open %d" has 7 characters, so ceil(2.8) = 3 are added: "Ópéñ %d Óp". The padding repeats the
// words without the placeholders, as a second "%d" would ask for an argument nobody passes.
QString pseudoText(const QString& text)
{
    QString shown;
    QString letters;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == u'%' && i + 1 < text.size()) {
            // Steps past the opening "%" first, or it would be taken for the placeholder's end. If
            // the text stops early, mid() gives what there is.
            const qsizetype start = i++;
            while (i < text.size() && !endsPlaceholder(text[i]))
                ++i;
            shown += text.mid(start, i - start + 1);
            continue;
        }
        shown += accented(text[i]);
        letters += accented(text[i]);
    }
    // A text of placeholders or spaces alone has no words to repeat and would only gain blanks.
    if (letters.trimmed().isEmpty())
        return shown;
    // The text's own words again, so that the longer text wraps as the real one does.
    const qsizetype added = qsizetype(std::ceil(text.size() * kPseudoLengthening));
    QString padding;
    while (padding.size() < added)
        padding += u' ' + letters.trimmed();
    return shown + padding.left(added);
}

InterfaceLanguage::InterfaceLanguage(const QString& language)
    : m_rightToLeft(layoutDirectionOf(language == kMirroredEnglish ? kHebrew : language) ==
                    Qt::RightToLeft)
{
    const bool english = language == kPseudoLanguage || language == kMirroredEnglish;
    StringTable table = loadStrings(english ? kEnglish : language);
    if (language == kPseudoLanguage) {
        for (auto it = table.begin(); it != table.end(); ++it)
            it.value() = pseudoText(it.value());
    }
    // Each text begins with a right-to-left mark, as a Hebrew one begins with a Hebrew letter:
    // a view that takes its direction from the text's own takes the Hebrew one's.
    if (language == kMirroredEnglish) {
        for (auto it = table.begin(); it != table.end(); ++it)
            it.value().prepend(kRightToLeftMark);
    }
    // The table the language is read from, written where the tables are looked for first.
    const QString shownAs = language == kMirroredEnglish ? kHebrew : kEnglish;
    // The pseudo-language is written as en.json and the mirrored English as he.json, under the
    // code that is then preferred. Other languages use their own tables and leave the folder
    // empty.
    if (english) {
        QJsonObject written;
        for (auto it = table.begin(); it != table.end(); ++it)
            written.insert(it.key(), it.value());
        QFile file(QDir(m_tableFolder.path()).filePath(shownAs + QStringLiteral(".json")));
        if (file.open(QIODevice::WriteOnly))
            file.write(QJsonDocument(written).toJson());
        m_hooks.folders = QStringList{m_tableFolder.path()};
    }
    m_hooks.preferredLanguages = QStringList{english ? shownAs : language};
    // Taken after the changes above, so the set holds the texts as they are shown.
    for (const QString& text : table)
        m_texts.insert(text);
    // Must come before the next line, or the destructor would restore the language's own font.
    m_applicationFont = QApplication::font();
    ui::applyInterfaceFont(currentUILanguage());
}

InterfaceLanguage::~InterfaceLanguage()
{
    // Runs before the members go, so the font is back before the hooks and the folder are given
    // up. Objects that overlap must end in reverse order, each restoring the font it found.
    QApplication::setFont(m_applicationFont);
}

} // namespace quillon::test
