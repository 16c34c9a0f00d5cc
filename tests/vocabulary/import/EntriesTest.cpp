// Records, separated values, plain lists and the name filter.
#include "tests/vocabulary/import/TestPrinting.h"
#include "vocabulary/import/VocabImportEntries.h"

#include <gtest/gtest.h>

using namespace quillon::VocabImport;

namespace {

// Starts from an empty scan, since readRecord adds to the one it is given; the result holds what
// this one record contributed.
Scan recordScan(const QVariantMap& record, bool snippet = false)
{
    Scan scan;
    readRecord(record, scan, snippet);
    return scan;
}

} // namespace

TEST(ImportRecord, RulesInOrder)
{
    struct Case
    {
        const char* label;
        QVariantMap record;
        // Whether the record comes from a list of snippets. Such a record is counted as skipped
        // even when it carries no snippet mark of its own.
        bool snippet;
        Scan expected;
    };
    // The empty text in the middle is left out when the sources are joined, giving "a pie, ay pee
    // eye" without a doubled comma.
    const QVariantList sources{"a pie", "", "ay pee eye"};
    // In scanOf a pair is the term followed by what it replaces, and the number after the list
    // counts skipped snippets. Deletion is checked before the snippet rule, so a deleted record in
    // a snippet list is not even counted. Note the key names: "replace" holds the original and
    // "with" the term, while "replacement" holds the term.
    const std::vector<Case> cases{
        {"phrase and shortcut",
         {{"phrase", "on my way"}, {"shortcut", "omw"}},
         false,
         scanOf({{"on my way", "omw"}})},
        {"deleted", {{"phrase", "on my way"}, {"shortcut", "omw"}, {"isDeleted", true}}, false, {}},
        {"switched off", {{"phrase", "on my way"}, {"shortcut", "omw"}, {"on", 0}}, false, {}},
        {"deleted in a snippet list", {{"word", "x"}, {"isDeleted", 1}}, true, {}},
        {"in a snippet list", {{"phrase", "on my way"}, {"shortcut", "omw"}}, true, scanOf({}, 1)},
        {"snippet type", {{"type", "Snippet"}, {"word", "x"}}, false, scanOf({}, 1)},
        {"snippet flag", {{"isSnippet", 1}, {"word", "x"}}, false, scanOf({}, 1)},
        {"replace and with",
         {{"on", 1}, {"replace", "brb"}, {"with", "be right back"}},
         false,
         scanOf({{"be right back", "brb"}})},
        {"replacement and original",
         {{"replacement", "Kubernetes"}, {"original", "cube netties"}},
         false,
         scanOf({{"Kubernetes", "cube netties"}})},
        {"original equal to the term",
         {{"replacement", "x"}, {"original", "x"}},
         false,
         scanOf({{"x", std::nullopt}})},
        {"sources as the original",
         {{"with", "API"}, {"sources", sources}},
         false,
         scanOf({{"API", "a pie, ay pee eye"}})},
        {"sources that are not all texts",
         {{"with", "API"}, {"sources", QVariantList{"a", 1}}},
         false,
         scanOf({{"API", std::nullopt}})},
        {"a number is passed over", {{"word", 42}, {"name", "Zed"}}, false, scanOf({{"Zed"}})},
        {"blank plain keys", {{"word", "  "}, {"term", "\n"}}, false, {}},
        {"nothing usable", {{"colour", "red"}}, false, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(recordScan(c.record, c.snippet), c.expected) << c.label;
}

TEST(ImportDelimited, Tokenizer)
{
    struct Case
    {
        const char* text;
        QList<QStringList> rows;
    };
    // A quote opens a quoted field only at its start, so ab"c keeps its quote. Inside, a doubled
    // quote stands for one, and separators and line breaks are plain text. Text after the closing
    // quote joins the field, and a quote left open runs to the end of the input. A final line
    // break adds no row, but an empty line in the middle gives a row with one empty field.
    const std::vector<Case> cases{
        {"a,\"b,c\"", {{"a", "b,c"}}},
        {"\"say \"\"hi\"\"\",x", {{"say \"hi\"", "x"}}},
        {"ab\"c,d", {{"ab\"c", "d"}}},
        {"\"two\nlines\",x\r\ny", {{"two\nlines", "x"}, {"y"}}},
        {"a\r\nb\r\n", {{"a"}, {"b"}}},
        {"a\rb\n\nc", {{"a"}, {"b"}, {""}, {"c"}}},
        {"\"quoted\"tail,x", {{"quotedtail", "x"}}},
        {"a,\"open, to the end\nstill", {{"a", "open, to the end\nstill"}}},
        {"a,", {{"a", ""}}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(splitDelimited(QString::fromUtf8(c.text), u','), c.rows) << c.text;
}

TEST(ImportDelimited, HeaderModes)
{
    struct Case
    {
        const char* text;
        // Given by the caller and not detected from the text; the last row uses a tab.
        QChar separator;
        Scan expected;
    };
    // A first row with known column names is a header and gives no entry, while "Entry" is not
    // known and stays a term. Without a header, two columns are read as original and term, so
    // "gonna,going to" gives "going to" for "gonna". With three columns each filled cell is a
    // term. If the term's cell is empty, the other cell becomes the term.
    const std::vector<Case> cases{
        {"Original,Replacement\nteh,the", u',', scanOf({{"the", "teh"}})},
        {"Sounds Like,Replacement\nteh,the", u',', scanOf({{"the", "teh"}})},
        {"Word,Notes\nalpha,first\nbeta,", u',', scanOf({{"alpha"}, {"beta"}})},
        {"word,type\nomw,snippet\nKafka,term", u',', scanOf({{"Kafka"}}, 1)},
        {"word,is_snippet\na,TRUE\nb,0", u',', scanOf({{"b"}}, 1)},
        {"Keywords\nKubernetes\nKafka", u',', scanOf({{"Kubernetes"}, {"Kafka"}})},
        {"Entry\nKubernetes", u',', scanOf({{"Entry"}, {"Kubernetes"}})},
        {"gonna,going to\nwanna,want to", u',',
         scanOf({{"going to", "gonna"}, {"want to", "wanna"}})},
        {"x,\n,y", u',', scanOf({{"x"}, {"y"}})},
        {"a,b,c\nd,,e", u',', scanOf({{"a"}, {"b"}, {"c"}, {"d"}, {"e"}})},
        {"replacement,original\n,only original", u',', scanOf({{"only original"}})},
        {"Terms\nKafka\n", u',', scanOf({{"Kafka"}})},
        {"term\n", u',', {}},
        {"word,notes", u',', {}},
        {" , \n\t,", u',', {}},
        {"from\tto\nteh\tthe", u'\t', scanOf({{"the", "teh"}})},
    };
    for (const Case& c : cases)
        EXPECT_EQ(readDelimited(QString::fromUtf8(c.text), c.separator), c.expected) << c.text;
}

TEST(ImportList, Splitting)
{
    struct Case
    {
        const char* text;
        Scan expected;
    };
    // Commas and semicolons, including the Chinese ones, split only a text of a single line; in
    // "two, three" below other lines the comma stays. An arrow or tab puts the original on the
    // left and the term on the right. An arrow needs text on both sides and may occur once,
    // otherwise the line is one term. "12)" is dropped as list numbering, but "1234." is kept.
    const std::vector<Case> cases{
        {"apple, banana; cherry", scanOf({{"apple"}, {"banana"}, {"cherry"}})},
        {"苹果，香蕉、樱桃；梨", scanOf({{"苹果"}, {"香蕉"}, {"樱桃"}, {"梨"}})},
        {"apple\tbanana", scanOf({{"banana", "apple"}})},
        {"1. Foo\n- Bar\n• Baz\n12) Qux", scanOf({{"Foo"}, {"Bar"}, {"Baz"}, {"Qux"}})},
        {"1234. Foo", scanOf({{"1234. Foo"}})},
        {"a → b", scanOf({{"b", "a"}})},
        {"→ b", scanOf({{"→ b"}})},
        {"a -> b -> c", scanOf({{"a -> b -> c"}})},
        {"gonna => going to\r\nwanna=>want to",
         scanOf({{"going to", "gonna"}, {"want to", "wanna"}})},
        {"one\n\n  \ntwo, three", scanOf({{"one"}, {"two, three"}})},
        {"-  ", scanOf({{"-"}})},
        {"  \n\t", {}},
        {"single", scanOf({{"single"}})},
    };
    for (const Case& c : cases)
        EXPECT_EQ(parseList(QString::fromUtf8(c.text)), c.expected) << c.text;
}

TEST(ImportList, NameFilter)
{
    // Case and the style of joining words make no difference, and a file extension does not get in
    // the way.
    for (const char* name : {"customWords", "ZDICTIONARYITEM", "my_glossary.json", "user_words",
                             "wordReplacements", "Vocabulary"})
        EXPECT_TRUE(looksLikeVocabularyName(QString::fromLatin1(name))) << name;
    // All but "settings" contain dictionary, vocab or words and are refused all the same: such a
    // word is not enough when the rest of the name speaks against it.
    for (const char* name : {"dictionaryHistory", "catalog_vocab", "dialogWords", "settings",
                             "vocab-cache.json", "transcriptDictionary"})
        EXPECT_FALSE(looksLikeVocabularyName(QString::fromLatin1(name))) << name;
}
