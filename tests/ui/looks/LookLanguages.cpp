#include "tests/ui/looks/LookLanguages.h"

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

QString sourceTable(const QString& language)
{
    return QStringLiteral(QUILLON_SOURCE_ROOT "/resources/i18n/%1.json").arg(language);
}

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

QString pseudoText(const QString& text)
{
    QString shown;
    QString letters;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == u'%' && i + 1 < text.size()) {
            const qsizetype start = i++;
            while (i < text.size() && !endsPlaceholder(text[i]))
                ++i;
            shown += text.mid(start, i - start + 1);
            continue;
        }
        shown += accented(text[i]);
        letters += accented(text[i]);
    }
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
    : m_rightToLeft(language == QStringLiteral("ar"))
{
    StringTable table = loadStrings(language == kPseudoLanguage ? kEnglish : language);
    if (language == kPseudoLanguage) {
        QJsonObject lengthened;
        for (auto it = table.begin(); it != table.end(); ++it) {
            it.value() = pseudoText(it.value());
            lengthened.insert(it.key(), it.value());
        }
        QFile file(QDir(m_pseudoFolder.path()).filePath(kEnglish + QStringLiteral(".json")));
        if (file.open(QIODevice::WriteOnly))
            file.write(QJsonDocument(lengthened).toJson());
        m_hooks.folders = QStringList{m_pseudoFolder.path()};
    }
    m_hooks.preferredLanguages = QStringList{language == kPseudoLanguage ? kEnglish : language};
    for (const QString& text : table)
        m_texts.insert(text);
    m_applicationFont = QApplication::font();
    ui::applyInterfaceFont(currentUILanguage());
}

InterfaceLanguage::~InterfaceLanguage()
{
    QApplication::setFont(m_applicationFont);
}

} // namespace quillon::test
