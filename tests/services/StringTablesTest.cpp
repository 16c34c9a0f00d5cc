// The shipped string tables: one for every interface language the pickers offer, each with exactly
// the English table's keys, and each text carrying its English text's placeholders, line breaks
// and key symbols, so that no language shows a key, loses an argument or stays in English.
#include "services/UILanguage.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QStringDecoder>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using namespace quillon;

const QString kTables = QStringLiteral(QUILLON_SOURCE_RESOURCES "/i18n");

// Texts that read the same in every language: counts and names.
const QStringList kSameInEveryLanguage{QStringLiteral("tone.note.count")};

struct Table
{
    QJsonObject texts;
    QString problem; // empty when the file is a valid UTF-8 JSON object of strings
};

Table readTable(const QString& code)
{
    QFile file(kTables + u'/' + code + QStringLiteral(".json"));
    if (!file.open(QIODevice::ReadOnly))
        return {{}, QStringLiteral("missing")};
    const QByteArray bytes = file.readAll();
    QStringDecoder strict(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    (void)strict.decode(bytes);
    if (strict.hasError())
        return {{}, QStringLiteral("not valid UTF-8")};
    const QJsonDocument document = QJsonDocument::fromJson(bytes);
    if (!document.isObject())
        return {{}, QStringLiteral("not a JSON object")};
    const QJsonObject texts = document.object();
    for (auto it = texts.begin(); it != texts.end(); ++it) {
        if (!it.value().isString())
            return {{}, it.key() + QStringLiteral(" is not a string")};
    }
    return {texts, {}};
}

// The arguments a text's placeholders take, each as its position and its form ("1:@", "2:d"):
// plain placeholders take the arguments in turn, numbered ones ("%2$@") the one they name, so a
// translation may reorder the English text's plain placeholders by numbering them.
QStringList placeholders(const QString& text)
{
    static const QRegularExpression pattern(QStringLiteral("%(?:(\\d)\\$)?((?:\\.\\d)?[@dfs])|%%"));
    QStringList found;
    int next = 1;
    for (const auto& match : pattern.globalMatch(text)) {
        if (match.captured() == u"%%")
            continue;
        const int position = match.capturedLength(1) > 0 ? match.captured(1).toInt() : next++;
        found.append(QString::number(position) + u':' + match.captured(2));
    }
    std::sort(found.begin(), found.end());
    return found;
}

QString symbols(const QString& text)
{
    static const QString kSymbols = QStringLiteral("⌃⌥⌘⇧↩\n");
    QString found;
    for (const QChar c : text) {
        if (kSymbols.contains(c))
            found.append(c);
    }
    return found;
}

// A text of three words or more is a sentence or a phrase that every language translates.
bool isPhrase(const QString& text)
{
    static const QRegularExpression word(QStringLiteral("\\p{L}{2,}"));
    int words = 0;
    for (auto matches = word.globalMatch(text); matches.hasNext() && words < 3; matches.next())
        ++words;
    return words >= 3;
}

class StringTable : public ::testing::TestWithParam<QString>
{
};

TEST_P(StringTable, HasEveryEnglishKeyAndCarriesEachTextsArguments)
{
    const Table english = readTable(QStringLiteral("en"));
    ASSERT_TRUE(english.problem.isEmpty()) << english.problem.toStdString();
    const Table table = readTable(GetParam());
    ASSERT_TRUE(table.problem.isEmpty()) << table.problem.toStdString();

    for (const QString& key : table.texts.keys())
        EXPECT_TRUE(english.texts.contains(key)) << "a key English does not have: " << key.toStdString();
    for (auto it = english.texts.begin(); it != english.texts.end(); ++it) {
        SCOPED_TRACE(it.key().toStdString());
        ASSERT_TRUE(table.texts.contains(it.key())) << "missing";
        const QString source = it.value().toString();
        const QString text = table.texts.value(it.key()).toString();
        EXPECT_FALSE(text.trimmed().isEmpty());
        EXPECT_EQ(placeholders(text), placeholders(source)) << text.toStdString();
        EXPECT_EQ(symbols(text), symbols(source)) << text.toStdString();
        if (GetParam() != u"en" && isPhrase(source) && !kSameInEveryLanguage.contains(it.key())) {
            EXPECT_NE(text, source) << "left in English";
        }
    }
}

std::vector<QString> offeredLanguages()
{
    std::vector<QString> codes;
    for (const UILanguage& language : supportedUILanguages())
        codes.push_back(language.code);
    return codes;
}

INSTANTIATE_TEST_SUITE_P(Offered, StringTable, ::testing::ValuesIn(offeredLanguages()),
                         [](const auto& info) {
                             return QString(info.param).replace(u'-', u'_').toStdString();
                         });

} // namespace
