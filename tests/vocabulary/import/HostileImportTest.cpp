// Hostile stores read by the real readers and prepared as the sheet prepares them: characters no
// one typed (zero characters, U+FFFD left by broken bytes, unpaired surrogates, other control
// characters) are never offered as terms, and XML is never split into a list of words.
#include "core/Files.h"
#include "tests/vocabulary/import/FixtureHome.h"
#include "vocabulary/import/MemoryVocabularyTarget.h"
#include "vocabulary/import/SQLiteRead.h"
#include "vocabulary/import/VocabImportFileReader.h"
#include "vocabulary/import/VocabImportPrepare.h"
#include "vocabulary/import/VocabImportReaders.h"

#include <gtest/gtest.h>

using namespace quillon;
using namespace quillon::VocabImport;
using quillon::VocabImport::testing::FixtureHome;

namespace {

// Relative to the fixture home, and shared by the stores that live under it.
const QString kSupport = QStringLiteral("Library/Application Support/");

// One store and the terms it may offer. An empty `offered` means refusal, which is different from
// a store that is read and offers an empty list.
struct HostileCase
{
    const char* label;
    // Lays the store out and reads it with its reader; none when the reader refused it.
    std::function<std::optional<Scan>(const FixtureHome&)> read;
    // The terms offered; none: the reader refuses the store.
    std::optional<QStringList> offered;
};

// Drops the reason for a refusal; these tests ask only whether the store was read.
template<typename Read> std::optional<Scan> scanOf(const Read& read)
{
    if (!read)
        return std::nullopt;
    return *read;
}

std::optional<Scan> aquaVoice(const FixtureHome& home, const QByteArray& json)
{
    home.write(kSupport + "Aqua Voice/settings.json", json);
    return scanOf(readAquaVoice(Env{home.path(), false}));
}

// Wispr Flow's table with one row per value, each an SQL expression.
std::optional<Scan> wisprFlow(const FixtureHome& home, const QStringList& phrases)
{
    // The phrases go into the statement as they are, not as quoted text. That lets SQLite evaluate
    // expressions such as CAST(X'00' AS TEXT) and store values that a plain literal couldn't hold.
    QStringList statements{"CREATE TABLE Dictionary(phrase TEXT, replacement TEXT, isSnippet, "
                           "isDeleted)"};
    for (const QString& phrase : phrases)
        statements.append(
            QStringLiteral("INSERT INTO Dictionary VALUES(%1, NULL, 0, 0)").arg(phrase));
    home.makeDatabase(kSupport + "Wispr Flow/flow.sqlite", statements);
    return scanOf(readWisprFlow(Env{home.path(), false}));
}

std::optional<Scan> file(const FixtureHome& home, const QString& name, const QByteArray& bytes)
{
    return scanOf(readFile(home.write(name, bytes)));
}

const QByteArray kPlistHead = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                              "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
                              "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n";

const QStringList kManyWords{"Kafka",   "Zed",     "GitHub",  "Postgres", "Redis",
                             "Grafana", "Kotlin",  "Svelte",  "Tailwind", "Vercel",
                             "Figma",   "Jenkins", "Ansible", "Terraform"};

std::vector<HostileCase> hostileCases()
{
    return {
        {"JSON: a zero character inside a term",
         [](const FixtureHome& h) {
             return aquaVoice(h, R"({"dictionary": ["Kube\u0000rnetes", "\u0000", "Kafka"]})");
         },
         QStringList{"Kafka"}},
        {"JSON: unpaired surrogates",
         [](const FixtureHome& h) {
             // D800 needs a second half after it and DC00 a first half before it; alone, neither
             // is a character.
             return aquaVoice(h, R"({"dictionary": ["Ka\ud800fka", "\udc00Zed", "GitHub"]})");
         },
         QStringList{"GitHub"}},
        {"JSON: a replacement whose original holds a zero character keeps no original",
         [](const FixtureHome& h) {
             // Only the original is unusable here. The term "GitHub" is fine by itself and must
             // survive without it.
             return aquaVoice(h, R"({"replacements": [{"from": "git\u0000hub", "to": "GitHub"}]})");
         },
         QStringList{"GitHub"}},
        {"SQLite: zero characters inside a text value",
         [](const FixtureHome& h) {
             // The bytes are K, a, zero, f, a. Cutting the value at the zero would offer "Ka",
             // which isn't expected either.
             return wisprFlow(h, {"CAST(X'4B61006661' AS TEXT)", "CAST(X'00' AS TEXT)", "'Kafka'"});
         },
         QStringList{"Kafka"}},
        {"SQLite: a text value of broken UTF-8",
         [](const FixtureHome& h) {
             // The byte FF occurs nowhere in UTF-8, so the value can't be decoded without a
             // replacement character.
             return wisprFlow(h, {"CAST(X'4B61FF6B61' AS TEXT)", "'Zed'"});
         },
         QStringList{"Zed"}},
        {"SQLite: control characters",
         [](const FixtureHome& h) {
             return wisprFlow(h, {"'Ka' || char(1) || 'fka'", "char(27) || '[31m'", "'Zed'"});
         },
         QStringList{"Zed"}},
        {"XML property list: a string of broken UTF-8",
         [](const FixtureHome& h) {
             // One broken string costs that string and not the whole list, unlike broken UTF-8 in
             // a plain text file, which is refused altogether.
             return file(h, "words.plist",
                         kPlistHead + "<plist version=\"1.0\"><array><string>Ka\xFF\xFEka</string>"
                                      "<string>Kafka</string></array></plist>\n");
         },
         QStringList{"Kafka"}},
        // Long enough for one control character to leave it text rather than a binary file.
        {"a word list with a control character",
         [](const FixtureHome& h) {
             // One control character in 114 bytes leaves the file readable, so the damaged line
             // has to be dropped later as a term. The literal is split because "\x01be" would be
             // read as one escape.
             return file(h, "words.txt",
                         kManyWords.join(u'\n').toUtf8() + "\nKu\x01"
                                                           "bernetes\n");
         },
         kManyWords},
        {"an XML property list in a .txt file without its declaration",
         [](const FixtureHome& h) {
             return file(h, "words.txt",
                         "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
                         "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
                         "<plist version=\"1.0\"><array><string>Kafka</string></array></plist>\n");
         },
         QStringList{"Kafka"}},
        {"a broken XML property list in a .txt file",
         [](const FixtureHome& h) {
             // The second string and the array are never closed. The file must be refused, or its
             // lines of markup would be offered as words.
             return file(h, "words.txt",
                         kPlistHead + "<plist version=\"1.0\">\n<array>\n<string>Kafka</string>\n"
                                      "<string>Zed\n</plist>\n");
         },
         std::nullopt},
        {"other XML in a .txt file",
         [](const FixtureHome& h) {
             return file(h, "words.txt", "<?xml version=\"1.0\"?>\n<words><w>Kafka</w></words>\n");
         },
         std::nullopt},
    };
}

QStringList offeredTerms(const Scan& scan)
{
    QStringList terms;
    // Goes through the same preparation as a real import, with the last two arguments empty. The
    // loop variable refers to a member of the returned object, which keeps that object alive until
    // the loop ends.
    for (const Candidate& candidate : prepare(scan.entries, scan.snippets, {}, {}).candidates) {
        // Checks the original here because the returned list holds just the terms and would hide a
        // bad one.
        EXPECT_FALSE(candidate.original && !isWrittenText(*candidate.original))
            << candidate.original->toStdString();
        terms.append(candidate.term);
    }
    return terms;
}

} // namespace

TEST(HostileImports, NoCharacterThatNoOneTypedIsOfferedAndXmlIsNoWordList)
{
    FileHooks files;
    SQLiteRead::Hooks hooks;
    // Replaces waiting with nothing, so a read that pauses takes no time in the test.
    hooks.sleep = [](double) {};
    for (const HostileCase& c : hostileCases()) {
        SCOPED_TRACE(c.label);
        FixtureHome home;
        // Set anew for each case, because the folder belongs to that case's home and is removed
        // with it.
        files.tempRoot = home.mkdir("private-tmp");
        const std::optional<Scan> scan = c.read(home);
        // Both must be read or both refused. Past this line a scan guarantees that `offered` has a
        // value to compare with.
        ASSERT_EQ(scan.has_value(), c.offered.has_value());
        if (scan) {
            EXPECT_EQ(offeredTerms(*scan), *c.offered);
        }
    }
}

TEST(HostileImports, TheMergeTakesNoTermThatNoOneTyped)
{
    // The merge is given no target of its own; it writes to the one put in place here.
    // `vocabulary` is declared first so that it outlives `scoped`.
    MemoryVocabularyTarget vocabulary(VocabularyLists{});
    const ScopedVocabularyTarget scoped(vocabulary);
    // The emoji is a proper surrogate pair, so a check that refused all surrogates would lose it.
    const QStringList written{QStringLiteral("Kafka"), QStringLiteral(u"中文"),
                              QStringLiteral(u"😀 emoji"), QStringLiteral(u"naïve")};
    // A zero character, the replacement character, half a surrogate pair, the noncharacter U+FFFE
    // and an escape. The lone surrogate is built from a QChar because C++ allows no such escape in
    // a literal.
    const QStringList hostile{QStringLiteral(u"Ka\u0000fka"), QStringLiteral(u"Ka\uFFFDfka"),
                              QString(QChar(0xD800)) + QStringLiteral("Zed"),
                              QStringLiteral(u"Zed\uFFFE"), QStringLiteral(u"Ka\u001Bfka")};
    // Of nine terms the merge reports the four it took, and they keep their order although the
    // refused ones came first.
    EXPECT_EQ(merge(hostile + written), written.size());
    EXPECT_EQ(vocabulary.lists().terms, written);
}
