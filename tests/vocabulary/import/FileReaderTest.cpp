// Reading files of every shape, the value walker, and the parsers' limits.
#include "tests/vocabulary/import/FixtureHome.h"
#include "tests/vocabulary/import/TestPrinting.h"
#include "vocabulary/import/VocabImportFileReader.h"
#include "vocabulary/import/VocabImportValues.h"
#include "vocabulary/import/VocabImportWalker.h"

#include <QFile>

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace quillon::VocabImport;
using quillon::VocabImport::testing::FixtureHome;
using quillon::VocabImport::testing::propertyList;

namespace {

// Starts the walk at depth 0 with a fresh Scan, so each value is judged as if it were the top of a
// file and nothing carries over from one case to the next.
Scan walked(const QVariant& value)
{
    Scan scan;
    walk(value, scan, 0, false);
    return scan;
}

// The Failure the import makes of a read's error; a read that succeeded is a test failure.
template<typename T> Failure failureOf(const quillon::Result<T>& read)
{
    if (!read)
        return Failure::of(read.error());
    // ADD_FAILURE records the failure but does not leave the function, so a value must still be
    // returned. None of the tests here expects notFound, so their comparison fails as well.
    ADD_FAILURE() << "no failure";
    return Failure::notFound();
}

// Shared by the file tests and the walker test. Two words and one snippet must come out as two
// entries and a snippet count of 1, whichever form the map is stored in.
const QVariantMap kWordsAndSnippets{{"words", QVariantList{"Kafka", "Kubernetes"}},
                                    {"snippets", QVariantList{"my address"}}};

} // namespace

TEST(ImportFile, KindsAreRecognisedByExtensionAndFirstBytes)
{
    FixtureHome home;
    // A file name, its raw contents and what reading them must give. The names matter as much as
    // the bytes: binary.dat and xml.txt hold property lists that their extensions don't announce.
    struct Case
    {
        QString name;
        QByteArray bytes;
        Scan expected;
    };
    // The second argument counts the snippets, here the single "my address". In an entry the term
    // comes first and the text it replaces second, so the row "teh,the" under "from,to" is
    // expected as {"the", "teh"}.
    const Scan wordsAndSnippets = scanOf({{"Kafka"}, {"Kubernetes"}}, 1);
    // Contents with zero bytes are given an explicit length, since QByteArray would otherwise stop
    // at the first zero. In the Chinese case the bytes 2D 4E and 87 65 are the little-endian units
    // U+4E2D and U+6587, followed by K and a: 8 bytes, 4 characters. "[not json" shows that a
    // leading bracket alone doesn't make a text file JSON: it stays a one-line word list.
    const std::vector<Case> cases{
        {"export.plist", propertyList(kWordsAndSnippets, false), wordsAndSnippets},
        {"binary.dat", propertyList(kWordsAndSnippets, true), wordsAndSnippets},
        {"xml.txt", propertyList(kWordsAndSnippets, false), wordsAndSnippets},
        {"bom.json",
         "\xEF\xBB\xBF{\"words\":[\"Kafka\",\"Kubernetes\"],\"snippets\":[\"my address\"]}",
         wordsAndSnippets},
        {"array.txt", "[\"Kafka\", \"Kubernetes\"]", scanOf({{"Kafka"}, {"Kubernetes"}})},
        {"brackets.txt", "[not json", scanOf({{"[not json"}})},
        {"table.csv", "from,to\nteh,the", scanOf({{"the", "teh"}})},
        {"table.TSV", "from\tto\nteh\tthe", scanOf({{"the", "teh"}})},
        {"list.md", "- Kafka\n- Kubernetes\n", scanOf({{"Kafka"}, {"Kubernetes"}})},
        {"latin1.txt", "caf\xE9", scanOf({{QStringLiteral("café")}})},
        {"utf16.txt",
         QByteArray("\xFF\xFE"
                    "K\0a\0f\0k\0a\0",
                    12),
         scanOf({{"Kafka"}})},
        {"utf16be.txt",
         QByteArray("\xFE\xFF"
                    "\0K\0a",
                    6),
         scanOf({{"Ka"}})},
        {"utf16-no-mark.txt", QByteArray("\xE9\0K\0", 4), scanOf({{QStringLiteral("éK")}})},
        // Valid UTF-8 too, with zero bytes as characters: the UTF-16 pattern wins.
        {"utf16le-ascii-no-mark.txt", QByteArray("K\0a\0f\0k\0a\0\n\0J\0o\0", 16),
         scanOf({{"Kafka"}, {"Jo"}})},
        {"utf16be-ascii-no-mark.txt", QByteArray("\0K\0a\0f\0k\0a", 10), scanOf({{"Kafka"}})},
        {"utf16le-chinese-and-latin.txt", QByteArray("\x2D\x4E\x87\x65K\0a\0", 8),
         scanOf({{QStringLiteral(u"中文Ka")}})},
        {"utf8-even-length.txt", QByteArray("Kafka!"), scanOf({{"Kafka!"}})},
        {"empty.json", "{}", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        const quillon::Result<Scan> read = readFile(home.write(c.name, c.bytes));
        // The value below may be read only from a successful result. ASSERT ends the whole test,
        // so a refused file also keeps the later cases from running.
        ASSERT_TRUE(read) << read.error().message.toStdString();
        EXPECT_EQ(*read, c.expected);
    }
}

TEST(ImportFile, Failures)
{
    FixtureHome home;
    EXPECT_EQ(failureOf(readFile(home.write("bad.json", "{\"a\":"))),
              Failure::unreadable("invalid JSON"));
    EXPECT_EQ(failureOf(readFile(home.write("bad.plist", "<?xml nope"))),
              Failure::unreadable("not a property list"));
    // An image chosen by mistake: Latin 1 would decode it into "words".
    const QByteArray png("\x89PNG\r\n\x1A\n\0\0\0\rIHDR\0\0\0\x10\0\0\0\x10\x08\x06\0\0\0", 29);
    // 29 bytes of image header and 200 control characters. The header's length is passed
    // explicitly because it contains zero bytes.
    EXPECT_EQ(failureOf(readFile(home.write("photo.png", png + QByteArray(200, '\x03')))),
              Failure::unreadable("not text"));
    // Three control characters among 11 bytes are enough to refuse the file, although its first
    // line is a good word.
    EXPECT_EQ(failureOf(readFile(home.write("words.txt", "Kafka\nKu\x01\x02\x03"))),
              Failure::unreadable("not text"));
    EXPECT_EQ(failureOf(readFile(home.file("missing.txt"))),
              Failure::unreadable("can't open missing.txt"));
    // A folder can carry a ".json" name, and must be reported like a file that can't be opened.
    EXPECT_EQ(failureOf(readFile(home.mkdir("folder.json"))),
              Failure::unreadable("can't open folder.json"));
    // Opening a pipe for reading normally blocks until a writer appears, and none does here. The
    // reader has to refuse it without waiting, or the test would hang.
    const QString fifo = home.file("pipe.txt");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    EXPECT_EQ(failureOf(readFile(fifo)), Failure::unreadable("can't open pipe.txt"));
    // Root may read a file whatever its permission bits say, so the check would fail for that
    // user. For others, leaving just the owner's write bit takes reading away, which must be
    // reported as noAccess and not as an unreadable file.
    if (::geteuid() != 0) {
        const QString locked = home.write("locked.txt", "x");
        QFile::setPermissions(locked, QFileDevice::WriteOwner);
        EXPECT_EQ(failureOf(readFile(locked)), Failure::noAccess());
    }
}

// Property lists with a zero character in a string or a key, binary (ASCII and UTF-16) and XML
// (a zero byte, also inside CDATA): the property-list library aborts the process on reading
// such a text, so the file is refused before it is parsed.
TEST(ImportFile, APropertyListWithAZeroCharacterIsNoPropertyListAndNeverAborts)
{
    // Without the ".plist" extension an XML list is read as text first, and a zero character
    // makes it no text.
    const std::pair<const char*, const char*> files[] = {
        {"nul-in-word.plist", "not a property list"},
        {"nul-in-utf16-word.bplist", "not a property list"},
        {"nul-in-utf16-key.bplist", "not a property list"},
        {"nul-byte-in-cdata.plist", "not a property list"},
        {"nul-byte-in-word.xml", "not text"},
        {"nul-byte-in-key.xml", "not text"},
    };
    for (const auto& [name, failure] : files) {
        SCOPED_TRACE(name);
        const QString path = QStringLiteral(QUILLON_FIXTURES "/vocabulary/") + name;
        // Stops at a missing fixture with a plain message, before the reader can report it as a
        // file it can't open.
        ASSERT_TRUE(QFile::exists(path));
        EXPECT_EQ(failureOf(readFile(path)), Failure::unreadable(failure));
        // Parsed as a property list whatever its name says.
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        // Goes straight to the parser, past the choice made by name and first bytes. The two
        // ".xml" fixtures that readFile calls "not text" must therefore fail here with the
        // parser's own message.
        const quillon::Result<QVariant> parsed = parsePropertyList(file.readAll());
        EXPECT_FALSE(parsed);
        // EXPECT_FALSE lets the test go on, so the error is looked at only when there is one.
        if (!parsed) {
            EXPECT_EQ(parsed.error().message, "not a property list");
        }
    }
    // A character reference to zero in an XML list, in each of its spellings.
    FixtureHome home;
    // Decimal and hexadecimal, with extra zeros, with a capital X, and without the closing
    // semicolon. The last one makes the key "wo&#0rds", which must be refused too.
    for (const char* reference : {"&#0;", "&#000;", "&#x0;", "&#X00;", "&#0"}) {
        SCOPED_TRACE(reference);
        const QByteArray xml = QByteArray("<?xml version=\"1.0\"?><plist><dict><key>wo") +
                               reference + "rds</key><array><string>Kafka</string></array>" +
                               "</dict></plist>";
        EXPECT_EQ(failureOf(readFile(home.write("list.plist", xml))),
                  Failure::unreadable("not a property list"));
    }
    // References to other characters are text like any other.
    const QByteArray fine = "<?xml version=\"1.0\"?><plist><dict><key>words</key><array>"
                            "<string>Caf&#233; &#x10;0</string></array></dict></plist>";
    // "&#x10;0" has a zero as the reference's last digit and another right after it, yet it names
    // character 16. A check that merely looked for zeros near "&#" would refuse this list.
    const quillon::Result<Scan> read = readFile(home.write("fine.plist", fine));
    ASSERT_TRUE(read) << read.error().message.toStdString();
    EXPECT_EQ(read->entries.size(), qsizetype(1));
}

// UTF-8 with a broken sequence among whole ones is no text: Latin 1 would turn every letter
// beyond ASCII into two and offer the garbled terms. Nor is a JSON file in neither UTF-8 nor
// UTF-16. Text in Latin 1 without a UTF-8 sequence stays readable as Latin 1.
TEST(ImportFile, BrokenUtf8IsNotText)
{
    const QString fixture = QStringLiteral(QUILLON_FIXTURES "/vocabulary/broken-utf8.json");
    ASSERT_TRUE(QFile::exists(fixture));
    EXPECT_EQ(failureOf(readFile(fixture)), Failure::unreadable("not text"));
    FixtureHome home;
    // The first three files hold a whole sequence, C3 BC for ü, next to one that is cut short: C3
    // before a line break, E2 82 without its third byte, F0 9F 98 without its fourth. The JSON
    // file has a lone E9, which is é in Latin 1 but no UTF-8.
    struct Case
    {
        const char* name;
        QByteArray bytes;
    };
    const Case refused[] = {
        {"words.txt", "Z\xC3\xBCrich\nCaf\xC3\nKafka"},
        {"table.csv", "from,to\nZ\xC3\xBCrich,Zurich\n\xE2\x82\n"},
        {"array.txt", "[\"Z\xC3\xBCrich\", \"\xF0\x9F\x98\"]"},
        {"latin1.json", "{\"words\": [\"caf\xE9\"]}"},
    };
    for (const Case& c : refused) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(failureOf(readFile(home.write(c.name, c.bytes))), Failure::unreadable("not text"));
    }
    // E9 before a line break and FC before "r" form no UTF-8 sequence, so nothing speaks against
    // Latin 1 and both words are kept.
    const quillon::Result<Scan> latin1 = readFile(home.write("latin1.txt", "caf\xE9\nZ\xFCrich"));
    ASSERT_TRUE(latin1);
    EXPECT_EQ(*latin1, scanOf({{QStringLiteral("café")}, {QStringLiteral("Zürich")}}));
}

TEST(ImportFile, SizeLimit)
{
    FixtureHome home;
    // The array takes 5 bytes and the spaces fill the rest, so the file is exactly kMaxFileBytes
    // long. JSON allows trailing spaces, which keeps the content valid on both sides of the limit.
    const QByteArray atLimit = "[\"x\"]" + QByteArray(kMaxFileBytes - 5, ' ');
    // A failed read becomes an empty Scan through valueOr, which differs from the expected entry
    // and so fails the comparison.
    EXPECT_EQ(readFile(home.write("limit.json", atLimit)).valueOr({}), scanOf({{"x"}}));
    EXPECT_EQ(failureOf(readFile(home.write("over.json", atLimit + ' '))), Failure::tooBig());
    // The content is an array, which readJSONObject would refuse as no object. Getting tooBig
    // shows that the size is judged first.
    EXPECT_EQ(failureOf(readJSONObject(home.write("over.json", atLimit + ' '))), Failure::tooBig());
}

TEST(ImportFile, JsonSettingsObject)
{
    FixtureHome home;
    EXPECT_EQ(readJSONObject(home.write("s.json", "{\"a\":[1]}")).valueOr({}),
              (QVariantMap{{"a", QVariantList{qint64(1)}}}));
    // Valid JSON of another shape and an empty file give the same reason. The message names the
    // file without its folder.
    EXPECT_EQ(failureOf(readJSONObject(home.write("settings.json", "[1]"))),
              Failure::unreadable("settings.json is not a JSON object"));
    EXPECT_EQ(failureOf(readJSONObject(home.write("empty.json", ""))),
              Failure::unreadable("empty.json is not a JSON object"));
}

TEST(ImportFile, SQLiteHeader)
{
    FixtureHome home;
    // The header is 16 bytes: 15 visible characters and a zero byte, hence the explicit length.
    // With 15 bytes the text looks the same but the file is too short to count.
    EXPECT_TRUE(isSQLiteFile(home.write("exact.db", QByteArray("SQLite format 3\0", 16))));
    EXPECT_FALSE(isSQLiteFile(home.write("short.db", QByteArray("SQLite format 3", 15))));
    EXPECT_FALSE(isSQLiteFile(home.write("other.db", QByteArray(64, 'x'))));
    // A file that isn't there is simply not a database; the caller gets false and no error to
    // handle.
    EXPECT_FALSE(isSQLiteFile(home.file("missing.db")));
}

TEST(ImportWalker, ContainersRecordsAndFlatMaps)
{
    struct Case
    {
        const char* label;
        QVariant value;
        Scan expected;
    };
    // The key is the text to replace and the value is the term. QVariantMap sorts its keys by
    // character code, so "Adn" comes before "teh" and the expected entries follow that order, not
    // the order written here.
    const QVariantMap corrections{{"teh", "the"}, {"Adn", "and"}};
    // The cases fix how far the walk goes. data, items, words is followed to the list, while data,
    // items, entries, words is one map too many and yields nothing. A flat map of corrections
    // counts at the top but not under an unknown key such as "other".
    const std::vector<Case> cases{
        {"words and snippets", kWordsAndSnippets, scanOf({{"Kafka"}, {"Kubernetes"}}, 1)},
        {"replacement map, sorted", QVariantMap{{"replacements", corrections}},
         scanOf({{"and", "Adn"}, {"the", "teh"}})},
        {"flat map at the top", corrections, scanOf({{"and", "Adn"}, {"the", "teh"}})},
        {"flat map one level down", QVariantMap{{"other", corrections}}, {}},
        {"a record at the top", QVariantMap{{"word", "Kafka"}, {"count", 3}}, scanOf({{"Kafka"}})},
        {"a blank record", QVariantMap{{"word", "  "}, {"count", 3}}, {}},
        {"container key in another case", QVariantMap{{"WORDS", QVariantList{"Kafka"}}},
         scanOf({{"Kafka"}})},
        {"records in a list",
         QVariantMap{{"items", QVariantList{QVariantMap{{"term", "Kafka"}}, 3}}},
         scanOf({{"Kafka"}})},
        {"three levels down",
         QVariantMap{
             {"data", QVariantMap{{"items", QVariantMap{{"words", QVariantList{"deep"}}}}}}},
         scanOf({{"deep"}})},
        {"four levels down",
         QVariantMap{
             {"data",
              QVariantMap{{"items", QVariantMap{{"entries",
                                                 QVariantMap{{"words", QVariantList{"deep"}}}}}}}}},
         {}},
        {"JSON held as data", QVariantMap{{"customWords", QByteArray("[\"Kafka\"]")}},
         scanOf({{"Kafka"}})},
        {"a text is no container", QVariantMap{{"words", "Kafka"}, {"count", 3}}, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(walked(c.value), c.expected) << c.label;
}

TEST(ImportValues, DecodedJSON)
{
    // Text that begins with a bracket or brace is decoded, whether it is held as a string or as
    // bytes.
    EXPECT_EQ(decodedJSONValue(QVariant("[\"a\"]")), QVariant(QVariantList{"a"}));
    EXPECT_EQ(decodedJSONValue(QVariant(QByteArray("{\"a\":1}"))),
              QVariant(QVariantMap{{"a", qint64(1)}}));
    // One leading space is enough for the text to be left as it is, not decoded.
    EXPECT_EQ(decodedJSONValue(QVariant(" [\"a\"]")), QVariant(" [\"a\"]"));
    // Text that begins like JSON but doesn't parse gives no value at all, unlike the text above,
    // which comes back unchanged.
    EXPECT_EQ(decodedJSONValue(QVariant("[broken")), std::nullopt);
    EXPECT_EQ(decodedJSONValue(QVariant(qint64(4))), QVariant(qint64(4)));
    EXPECT_EQ(decodedJSONValue(std::nullopt), std::nullopt);
}

// A binary list whose only object is an array holding itself.
QByteArray arrayHoldingItself()
{
    QByteArray cyclic("bplist00");
    cyclic += QByteArray("\xA1\x00", 2); // object 0 at offset 8: array of one ref, to 0
    cyclic += '\x08';     // offset table at 10: object 0 at 8
    // The trailer's counts and offsets are 8-byte big-endian numbers, so setting the last byte is
    // enough for small values. Bytes 16 to 23 stay zero, which makes object 0 the top object. The
    // whole list is 8 + 2 + 1 + 32 = 43 bytes.
    QByteArray trailer(32, '\0');
    trailer[6] = 1;   // offset size
    trailer[7] = 1;   // reference size
    trailer[15] = 1;  // one object
    trailer[31] = 10; // offset table at 10
    return cyclic + trailer;
}

// A list of a list of ... `levels` deep around the text "bottom".
QVariant listsNested(int levels)
{
    // The starting list comes on top of the levels: listsNested(2) gives [[["bottom"]]], three
    // lists around the text.
    QVariant nested = QVariantList{"bottom"};
    for (int i = 0; i < levels; ++i)
        nested = QVariantList{nested};
    return nested;
}

TEST(ImportValues, DeepOrCyclicPropertyListsAreRefused)
{
    // Following the reference would lead back to the same array without end, so the parser has to
    // notice the cycle to return at all.
    EXPECT_FALSE(parsePropertyList(arrayHoldingItself()));

    const QVariant nested = listsNested(kMaxNesting + 5);
    EXPECT_FALSE(parsePropertyList(propertyList(nested, true)));
    EXPECT_FALSE(parsePropertyList(propertyList(nested, false)));

    // Twenty-one lists around the text must still be read in both forms, which keeps the nesting
    // limit from being set too low for ordinary files.
    QVariant shallow = QVariantList{"bottom"};
    for (int i = 0; i < 20; ++i)
        shallow = QVariantList{shallow};
    EXPECT_TRUE(parsePropertyList(propertyList(shallow, true)));
    EXPECT_TRUE(parsePropertyList(propertyList(shallow, false)));
}

// A binary list whose top array holds `count` references to one string.
QByteArray arrayOfReferencesToOneString(quint32 count)
{
    QByteArray data("bplist00");
    data += '\xAF'; // object 0: an array whose count follows
    data += '\x12'; // a 4-byte integer
    // The count is written with its highest byte first: 200,000 is 0x00030D40 and becomes 00 03 0D
    // 40.
    for (int shift = 24; shift >= 0; shift -= 8)
        data += char((count >> shift) & 0xFF);
    // One byte per reference, each naming object 1. The references start at offset 14, so with
    // 200,000 of them the string lies at 200,014 and the offset table at 200,020.
    data += QByteArray(qsizetype(count), '\x01');
    const quint32 stringOffset = quint32(data.size());
    data += "\x55Kafka"; // object 1
    const quint32 table = quint32(data.size());
    // Object 0 always starts right after the 8-byte header. Offsets take 4 bytes because the
    // string's position can exceed what 2 bytes hold.
    for (const quint32 offset : {8u, stringOffset})
        for (int shift = 24; shift >= 0; shift -= 8)
            data += char((offset >> shift) & 0xFF);
    QByteArray trailer(32, '\0');
    trailer[6] = 4;
    trailer[7] = 1;
    trailer[15] = 2;
    // Fills the last four bytes from the end backwards, lowest byte last, to give the offset
    // table's position in big-endian order.
    for (int i = 0; i < 4; ++i)
        trailer[31 - i] = char((table >> (8 * i)) & 0xFF);
    return data + trailer;
}

TEST(ImportValues, ManyReferencesToOneObjectAreReadInLinearTime)
{
    // 200 KB of references: quadratic access by index would take minutes here.
    const auto parsed = parsePropertyList(arrayOfReferencesToOneString(200'000));
    ASSERT_TRUE(parsed);
    const QVariantList list = parsed->toList();
    // first() and last() need a list that isn't empty, so a wrong size must end the test here.
    ASSERT_EQ(list.size(), 200'000);
    EXPECT_EQ(list.first(), QVariant("Kafka"));
    EXPECT_EQ(list.last(), QVariant("Kafka"));
}

// An XML list whose top array holds `count` true values.
QByteArray xmlArrayOfTrues(qint64 count)
{
    QByteArray xml = R"(<?xml version="1.0" encoding="UTF-8"?><plist version="1.0"><array>)";
    for (qint64 i = 0; i < count; ++i)
        xml += "<true/>";
    return xml + "</array></plist>";
}

TEST(ImportValues, APropertyListBeyondTheElementCapIsRefused)
{
    // The array counts as a value itself, so kMaxPropertyListNodes references make one value more
    // than the cap. The file has just two objects; it is the references that are counted.
    EXPECT_FALSE(parsePropertyList(arrayOfReferencesToOneString(quint32(kMaxPropertyListNodes))));
    // The same cap holds for XML lists, which the binary check does not see.
    EXPECT_FALSE(parsePropertyList(xmlArrayOfTrues(kMaxPropertyListNodes)));
}

// A binary list whose object n is an array referring twice to object n-1: 2^levels values once
// expanded.
QByteArray doublingArrays(int levels)
{
    QByteArray data("bplist00");
    QList<int> offsets;
    offsets.append(int(data.size()));
    // The literal is split because "\x51a" would be read as a single hexadecimal escape. The
    // object is the marker 51 and the letter, 2 bytes at offset 8.
    data += "\x51"
            "a"; // object 0: the string "a"
    // Each array takes 3 bytes: level 1 is A2 00 00 at offset 10, level 2 is A2 01 01 at 13.
    // References and the object count are written as single bytes, so `levels` must not go beyond
    // 254.
    for (int level = 1; level <= levels; ++level) {
        offsets.append(int(data.size()));
        data += '\xA2';
        data += char(level - 1);
        data += char(level - 1);
    }
    const int table = int(data.size());
    for (int offset : offsets) {
        data += char(offset >> 8);
        data += char(offset & 0xFF);
    }
    QByteArray trailer(32, '\0');
    trailer[6] = 2;
    trailer[7] = 1;
    trailer[15] = char(levels + 1);
    // The top object is the last array. Left at zero, as in the other builders, it would name the
    // string and nothing would expand.
    trailer[23] = char(levels);
    trailer[30] = char(table >> 8);
    trailer[31] = char(table & 0xFF);
    return data + trailer;
}

TEST(ImportValues, SharedObjectsCannotMultiplyWithoutBound)
{
    // Forty levels fit in 244 bytes but stand for 2^40 texts, about 1.1 trillion. Counting the
    // stored objects would find 41, so the cap has to apply to the values as they expand.
    EXPECT_FALSE(parsePropertyList(doublingArrays(40)));
}

TEST(ImportValues, ARefusedPropertyListSaysWhatWasWrongOrWhichLimitWasHit)
{
    using quillon::ErrorKind;
    // The expected texts are built from the constants, so changing a limit needs no change here.
    const QString valueCap = QStringLiteral("more than %1 values").arg(kMaxPropertyListNodes);
    const QString nestingCap = QStringLiteral("deeper than %1 levels").arg(kMaxNesting);
    const QVariant tooDeep = listsNested(kMaxNesting + 5);
    struct Case
    {
        const char* label;
        QByteArray data;
        ErrorKind kind;
        QString named; // part of the error message
    };
    // A limit that was hit must be TooLarge, and a list that is damaged or no list at all
    // Malformed. Chopping 8 bytes takes away the trailer's last field, the position of the offset
    // table.
    const std::vector<Case> cases{
        {"binary, over the element cap",
         arrayOfReferencesToOneString(quint32(kMaxPropertyListNodes)), ErrorKind::TooLarge,
         valueCap},
        {"XML, over the element cap", xmlArrayOfTrues(kMaxPropertyListNodes), ErrorKind::TooLarge,
         valueCap},
        {"binary, shared objects expanding past the cap", doublingArrays(40), ErrorKind::TooLarge,
         valueCap},
        {"binary, nested too deep", propertyList(tooDeep, true), ErrorKind::TooLarge, nestingCap},
        {"XML, nested too deep", propertyList(tooDeep, false), ErrorKind::TooLarge, nestingCap},
        {"binary, an array holding itself", arrayHoldingItself(), ErrorKind::Malformed,
         "contains itself"},
        {"binary, the trailer cut off", arrayHoldingItself().chopped(8), ErrorKind::Malformed,
         "damaged binary property list"},
        {"XML that is no property list", "<?xml nope", ErrorKind::Malformed, "not a property list"},
        {"nothing at all", "", ErrorKind::Malformed, "no property list"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const quillon::Result<QVariant> parsed = parsePropertyList(c.data);
        ASSERT_FALSE(parsed);
        EXPECT_EQ(parsed.error().kind, c.kind);
        // Looks for a part of the message, which leaves the parser free to say more around it.
        EXPECT_TRUE(parsed.error().message.contains(c.named))
            << parsed.error().message.toStdString();
    }
}

TEST(ImportFile, APropertyListOverTheElementCapIsTooBigRatherThanUnreadable)
{
    FixtureHome home;
    // The parser's TooLarge has to reach the user as tooBig. Treated like a damaged list, it would
    // come out as "not a property list".
    EXPECT_EQ(failureOf(readFile(home.write(
                  "many.plist", arrayOfReferencesToOneString(quint32(kMaxPropertyListNodes))))),
              Failure::tooBig());
}
