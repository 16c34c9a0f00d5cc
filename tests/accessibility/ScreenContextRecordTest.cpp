/*
 * Checks the record of what was read from the screen: the order of its texts, and how it is saved
 * to and loaded from a JSON file in a folder. Writing keeps a few fields and leaves the captured
 * screen texts out of the file. Loading is strict about the types of the known keys and gives
 * nothing for a malformed, missing or special file. Each test works in its own temporary folder.
 */
#include "accessibility/ScreenContextRecord.h"
#include "tests/support/SpecialFiles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace quillon {
namespace {

using ScreenContext::Read;

TEST(ScreenContextRecord, TextsComeInTheirOrderAndNotForNothing)
{
    Read read;
    read.source = "ax";
    read.caret = "caret";
    read.column = {"one", "two"};
    read.title = "Title";
    EXPECT_EQ(read.texts(), (QStringList{"caret", "one", "two", "Title"}));
    // The source decides, not the fields: caret, column and title are still set, yet the list is
    // empty.
    read.source = "none";
    EXPECT_TRUE(read.texts().isEmpty());
}

TEST(ScreenContextRecord, OnlyTheFiveKeysAreWrittenAndReadBack)
{
    QTemporaryDir folder;
    // Fills fields that are saved and fields that are not. Title, caret and the ocr lines must
    // stay out of the file.
    Read read;
    read.source = "ocr";
    read.title = "secret title";
    read.caret = "caret text";
    read.ocr = {"line"};
    read.readMs = 412;
    read.terms = {"Postgres", "会議"};
    read.backstopWords = {"会议"};
    read.write(folder.path());
    QFile file(QDir(folder.path()).filePath(".screen-context.json"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    // The raw bytes are searched because a loaded record could not show a key that the loader
    // ignores. The reason was never set, so its key is left out altogether.
    EXPECT_FALSE(bytes.contains("reason"));
    EXPECT_FALSE(bytes.contains("secret title"));
    const auto loaded = Read::load(folder.path());
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->source, "ocr");
    EXPECT_FALSE(loaded->reason);
    EXPECT_EQ(loaded->readMs, 412);
    EXPECT_EQ(loaded->terms, read.terms);
    EXPECT_EQ(loaded->backstopWords, read.backstopWords);
    EXPECT_FALSE(loaded->title);
    EXPECT_FALSE(loaded->caret);
    EXPECT_TRUE(loaded->ocr.isEmpty());
}

TEST(ScreenContextRecord, MalformedFilesLoadAsNothing)
{
    // Each of the first four texts breaks one rule about a key; the last two are not a JSON object
    // at all. One bad key rejects the whole record, not just that field.
    const char* cases[] = {
        R"({"source":"ax","terms":[],"backstopWords":[]})",              // no readMs
        R"({"source":"ax","readMs":3,"terms":[1],"backstopWords":[]})",  // terms not strings
        R"({"source":"ax","readMs":3.5,"terms":[],"backstopWords":[]})", // readMs not integer
        R"({"source":"ax","reason":5,"readMs":3,"terms":[],"backstopWords":[]})", // not a text
        R"(["source"])",
        "not json",
    };
    for (const char* text : cases) {
        SCOPED_TRACE(text);
        QTemporaryDir folder;
        QFile file(QDir(folder.path()).filePath(".screen-context.json"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
        // Closing flushes the text to disk, so that load() sees the whole of it.
        file.close();
        EXPECT_FALSE(Read::load(folder.path()));
    }
    // A folder without the file gives nothing, just like a malformed one.
    QTemporaryDir empty;
    EXPECT_FALSE(Read::load(empty.path()));
}

TEST(ScreenContextRecord, AReasonThatIsMissingOrNullLoadsAsNone)
{
    struct Case
    {
        const char* text;
        std::optional<QString> reason;
    };
    // The unknown key x is ignored, and null counts the same as a missing reason. A reason of
    // another type, like the 5 in the test above, rejects the file.
    const Case cases[] = {
        {R"({"source":"ax","reason":"timeout","readMs":3,"terms":[],"backstopWords":[],"x":1})",
         QString("timeout")},
        {R"({"source":"ax","readMs":3,"terms":[],"backstopWords":[]})", std::nullopt},
        {R"({"source":"ax","reason":null,"readMs":3,"terms":[],"backstopWords":[]})", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        QTemporaryDir folder;
        QFile file(QDir(folder.path()).filePath(".screen-context.json"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(c.text);
        file.close();
        const std::optional<Read> loaded = Read::load(folder.path());
        ASSERT_TRUE(loaded);
        EXPECT_EQ(loaded->reason, c.reason);
        EXPECT_EQ(loaded->readMs, 3);
    }
}

} // namespace
} // namespace quillon

TEST(ScreenContextRecord, OnlyARegularFileIsLoaded)
{
    QTemporaryDir folder;
    quillon::ScreenContext::Read read;
    read.source = QStringLiteral("ax");
    read.terms = {QStringLiteral("Grafana")};
    read.write(folder.path());
    // Shows first that this record loads from this path, so the refusals below come from the kind
    // of file and not from its contents or place.
    ASSERT_TRUE(quillon::ScreenContext::Read::load(folder.path()))
        << "a regular file within the limit";
    const QString path = QDir(folder.path()).filePath(quillon::ScreenContext::kScreenContextFile);
    for (const quillon::testing::SpecialFile special : quillon::testing::kSpecialFiles) {
        SCOPED_TRACE(quillon::testing::specialFileName(special));
        // Puts the special file at the very path that load() reads, where the regular file was.
        quillon::testing::placeSpecialFile(path, special);
        EXPECT_FALSE(quillon::ScreenContext::Read::load(folder.path()));
    }
}
