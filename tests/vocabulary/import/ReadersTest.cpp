// Every reader on fixture homes laid out as the applications keep their data.
#include "core/Files.h"
#include "tests/vocabulary/import/FixtureHome.h"
#include "tests/vocabulary/import/TestPrinting.h"
#include "vocabulary/import/SQLiteRead.h"
#include "vocabulary/import/VocabImportApps.h"
#include "vocabulary/import/VocabImportReaders.h"

#include <gtest/gtest.h>

#include <variant>

using namespace quillon;
using namespace quillon::VocabImport;
using quillon::VocabImport::testing::FixtureHome;

namespace {

using Outcome = std::variant<Scan, Failure>;

// Folds success and failure into one comparable value, so a single EXPECT_EQ covers both kinds of
// expected result. The error is taken before the scan is dereferenced.
Outcome outcome(const std::function<Read<Scan>()>& read)
{
    const Read<Scan> scan = read();
    if (!scan)
        return scan.error();
    return *scan;
}

// One row of the table: build fills an empty home, read runs on it afterwards, and expected is
// either a scan or a failure. The label identifies the row when the comparison fails.
struct ReaderCase
{
    const char* label;
    std::function<void(const FixtureHome&)> build;
    std::function<Read<Scan>(const Env&)> read;
    Outcome expected;
};

// Relative to the fixture home, and ends in a slash so that folder names can be appended directly.
const QString kSupport = QStringLiteral("Library/Application Support/");

// The statements must create a table before they insert into it.
void wisprFlow(const FixtureHome& home, const QStringList& statements)
{
    home.makeDatabase(kSupport + "Wispr Flow/flow.sqlite", statements);
}

// The identifier names the store folder here and the preferences domain in the cases below.
QString voiceInkStore(const QString& name)
{
    return kSupport + kVoiceInkIdentifier + u'/' + name;
}

const QString kWordTable = QStringLiteral("CREATE TABLE ZVOCABULARYWORD(Z_PK INTEGER, ZWORD TEXT)");
const QString kReplacementTable =
    QStringLiteral("CREATE TABLE ZWORDREPLACEMENT(ZORIGINALTEXT TEXT, ZREPLACEMENTTEXT TEXT)");

// These wrappers give the readers the one-argument shape that ReaderCase::read expects.
auto readWispr = [](const Env& env) { return readWisprFlow(env); };
// The second argument says whether the Documents folder may be read; the two wrappers differ in
// nothing else, so paired cases show its effect.
auto readSuper = [](const Env& env) { return readSuperwhisper(env, false); };
auto readSuperAllowed = [](const Env& env) { return readSuperwhisper(env, true); };
auto readAqua = [](const Env& env) { return readAquaVoice(env); };
auto readCursor = [](const Env& env) { return readVoiceCursor(env); };
auto readInk = [](const Env& env) { return readVoiceInk(env); };
auto readWillow = [](const Env& env) { return readWillowVoice(env); };

// The build functions are merely stored here and run later, once per case, on a new home. In
// scanOf a pair is the term followed by its original, and the trailing number is the count of
// snippets.
std::vector<ReaderCase> readerCases()
{
    return {
        // ---- Wispr Flow ----
        {"wispr: rows",
         [](const FixtureHome& h) {
             // Both 1 and the text 'true' mark a row as deleted, while NULL does not. A snippet
             // adds to the count unless its phrase is blank, hence 1. 'teh' with 'the' becomes the
             // term "the" with the original "teh"; a blank replacement leaves the phrase itself as
             // the term.
             wisprFlow(
                 h, {"CREATE TABLE Dictionary(phrase TEXT, replacement TEXT, isSnippet, isDeleted)",
                     "INSERT INTO Dictionary VALUES('Kubernetes', NULL, 0, 0)",
                     "INSERT INTO Dictionary VALUES('gone', NULL, 0, 1)",
                     "INSERT INTO Dictionary VALUES('gone too', NULL, 0, 'true')",
                     "INSERT INTO Dictionary VALUES('my address', NULL, 1, 0)",
                     "INSERT INTO Dictionary VALUES('  ', NULL, 1, 0)",
                     "INSERT INTO Dictionary VALUES('teh', 'the', 0, 0)",
                     "INSERT INTO Dictionary VALUES('Figma', ' ', 0, NULL)"});
         },
         readWispr, scanOf({{"Kubernetes"}, {"the", "teh"}, {"Figma"}}, 1)},
        {"wispr: lower-case table",
         [](const FixtureHome& h) {
             // The table has neither a replacement nor flag columns, so those are optional; the
             // phrase column is the required one, as the next case shows.
             wisprFlow(h, {"CREATE TABLE dictionary(phrase TEXT)",
                           "INSERT INTO dictionary VALUES('Zed')"});
         },
         readWispr, scanOf({{"Zed"}})},
        {"wispr: no phrase column",
         [](const FixtureHome& h) { wisprFlow(h, {"CREATE TABLE Dictionary(word TEXT)"}); },
         readWispr, Failure::unreadable("Dictionary has no phrase column")},
        {"wispr: no table", [](const FixtureHome& h) { wisprFlow(h, {"CREATE TABLE other(x)"}); },
         readWispr, Failure::unreadable("no Dictionary table")},
        {"wispr: no database", [](const FixtureHome&) {}, readWispr, Failure::notFound()},
        // ---- superwhisper ----
        {"superwhisper: settings in the home folder",
         [](const FixtureHome& h) {
             // Items of the wrong shape are skipped: a number, an object without a known key, a
             // replacement with nothing but "from", and a bare text among the replacements. The
             // empty string does come through as an entry, since this reader leaves it to the
             // later preparation to drop.
             h.write("superwhisper/settings/settings.json",
                     R"({"vocabulary":["Kafka",{"word":"Figma"},7,{"other":"x"},""],
                         "replacements":[{"with":"GitHub","from":"git hub"},{"from":"only"},
                                         {"replacement":"API"}, "text"]})");
             // The settings in the home folder come first and end the search; the two files are
             // not merged.
             h.write("Documents/superwhisper/settings/settings.json",
                     R"({"vocabulary":["loses"]})");
         },
         readSuperAllowed, scanOf({{"Kafka"}, {"Figma"}, {""}, {"GitHub", "git hub"}, {"API"}})},
        {"superwhisper: a configured folder in Documents",
         [](const FixtureHome& h) {
             // The configured file exists, but it lies under Documents, so without permission the
             // result asks for access instead of returning its terms.
             h.writePreferences("com.superduper.superwhisper",
                                {{"appFolderDirectory", "~/Documents/SW"}});
             h.write("Documents/SW/settings/settings.json", R"({"vocabulary":["Kafka"]})");
         },
         readSuper, Failure::needsAccess()},
        {"superwhisper: the same, access allowed",
         [](const FixtureHome& h) {
             // Same files as above; just the access argument differs. The tilde has to resolve to
             // the fixture home for the file to be found.
             h.writePreferences("com.superduper.superwhisper",
                                {{"appFolderDirectory", "~/Documents/SW"}});
             h.write("Documents/SW/settings/settings.json", R"({"vocabulary":["Kafka"]})");
         },
         readSuperAllowed, scanOf({{"Kafka"}})},
        {"superwhisper: the configured folder's own subfolder",
         [](const FixtureHome& h) {
             // The preferences of the second identifier count too, and the configured folder may
             // be the parent of a "superwhisper" folder. It is outside Documents, so the read
             // succeeds without access.
             h.writePreferences("com.superduper.superwhisper-setapp",
                                {{"appFolderDirectory", "~/Dropbox"}});
             h.write("Dropbox/superwhisper/settings/settings.json", R"({"vocabulary":["Kafka"]})");
         },
         readSuper, scanOf({{"Kafka"}})},
        // The Documents folder is always a candidate, so only an allowed read finds nothing.
        {"superwhisper: nothing", [](const FixtureHome&) {}, readSuper, Failure::needsAccess()},
        {"superwhisper: nothing, access allowed", [](const FixtureHome&) {}, readSuperAllowed,
         Failure::notFound()},
        {"superwhisper: too big",
         [](const FixtureHome& h) {
             // One byte over the limit. The content is blank and would not parse as JSON, so the
             // size must be judged before the content. The failure also ends the search: the
             // result is not needsAccess, although Documents is still a candidate.
             h.write("superwhisper/settings/settings.json", QByteArray(kMaxFileBytes + 1, ' '));
         },
         readSuper, Failure::tooBig()},
        // ---- Aqua Voice ----
        {"aqua: lists",
         [](const FixtureHome& h) {
             // The blank text is dropped. When a replacement has both "to" and "with", "to" wins,
             // so the first gives "GitHub" rather than "no"; "with" serves when it stands alone.
             // The original may come from "from" or "original".
             h.write(kSupport + "Aqua Voice/settings.json",
                     R"({"dictionary":["Kafka",{"text":" "},{"term":"Zed"}],
                         "replacements":[{"to":"GitHub","with":"no","from":"git hub"},{"with":"API","original":"a pie"}]})");
         },
         readAqua, scanOf({{"Kafka"}, {"Zed"}, {"GitHub", "git hub"}, {"API", "a pie"}})},
        {"aqua: an array",
         [](const FixtureHome& h) { h.write(kSupport + "Aqua Voice/settings.json", "[]"); },
         readAqua, Failure::unreadable("settings.json is not a JSON object")},
        {"aqua: none", [](const FixtureHome&) {}, readAqua, Failure::notFound()},
        // ---- VoiceCursor ----
        {"voicecursor: files in order",
         [](const FixtureHome& h) {
             const QString table =
                 "CREATE TABLE dictionary_items(word TEXT, replacement TEXT, type TEXT)";
             // Created first but read second: stores are taken in name order, and '-' sorts before
             // '.', which puts the backup ahead of this file.
             h.makeDatabase(kSupport + "VoiceCursor/voicecursor.sqlite",
                            {table, "INSERT INTO dictionary_items VALUES('second', NULL, NULL)"});
             // The type is compared without regard to case, so 'Snippet' counts as a snippet. A
             // replacement that differs from its word just in case gives the plain word "github"
             // and no original, while 'gh' becomes the original of "GitHub".
             h.makeDatabase(
                 kSupport + "VoiceCursor/voicecursor-backup.sqlite",
                 {table, "INSERT INTO dictionary_items VALUES('first', NULL, 'word')",
                  "INSERT INTO dictionary_items VALUES('sig', 'Best regards', 'Snippet')",
                  "INSERT INTO dictionary_items VALUES('github', 'GitHub', NULL)",
                  "INSERT INTO dictionary_items VALUES('gh', 'GitHub', NULL)"});
             h.makeDatabase(kSupport + "VoiceCursor/VoiceCursor.sqlite",
                            {table, "INSERT INTO dictionary_items VALUES('ignored', NULL, NULL)"});
         },
         readCursor, scanOf({{"first"}, {"github"}, {"GitHub", "gh"}, {"second"}}, 1)},
        {"voicecursor: no table",
         [](const FixtureHome& h) {
             // The file is there but lacks the table, which is reported as unreadable; notFound is
             // kept for a home without the folder.
             h.makeDatabase(kSupport + "VoiceCursor/voicecursor.sqlite", {"CREATE TABLE x(y)"});
         },
         readCursor, Failure::unreadable("no dictionary_items table")},
        {"voicecursor: no folder", [](const FixtureHome&) {}, readCursor, Failure::notFound()},
        // ---- VoiceInk ----
        {"voiceink: both stores and preferences",
         [](const FixtureHome& h) {
             // Written first, yet its word comes after those of dictionary.store in the expected
             // scan: the order is fixed by the reader, not by creation. This store has no
             // replacement table, and that does not fail the read.
             h.makeDatabase(voiceInkStore("default.store"),
                            {kWordTable, "INSERT INTO ZVOCABULARYWORD VALUES(1, 'fromDefault')"});
             // The blank word is skipped, and a replacement whose original is NULL becomes a term
             // on its own.
             h.makeDatabase(voiceInkStore("dictionary.store"),
                            {kWordTable, kReplacementTable,
                             "INSERT INTO ZVOCABULARYWORD VALUES(1, 'fromDictionary')",
                             "INSERT INTO ZVOCABULARYWORD VALUES(2, ' ')",
                             "INSERT INTO ZWORDREPLACEMENT VALUES('teh', 'the')",
                             "INSERT INTO ZWORDREPLACEMENT VALUES(NULL, 'alone')"});
             // Preferences follow the stores and may hold their lists in three forms: JSON in a
             // string, JSON in raw bytes, or a native map. The map is sorted by key, so "a"
             // precedes "b" although it is written second.
             h.writePreferences(
                 kVoiceInkIdentifier,
                 {{"CustomVocabularyItems", "[\"json text\", {\"term\":\"record\"}]"},
                  {"CustomDictionaryItems", QByteArray("[\"json data\"]")},
                  {"wordReplacements", QVariantMap{{"b", "B"}, {"a", "A"}}}});
         },
         readInk,
         scanOf({{"fromDictionary"},
                 {"the", "teh"},
                 {"alone"},
                 {"fromDefault"},
                 {"json text"},
                 {"record"},
                 {"json data"},
                 {"A", "a"},
                 {"B", "b"}})},
        {"voiceink: an empty table is found",
         [](const FixtureHome& h) { h.makeDatabase(voiceInkStore("default.store"), {kWordTable}); },
         readInk, Scan{}},
        {"voiceink: replacements without originals",
         [](const FixtureHome& h) {
             // The column of originals is optional; without it the replacements are read as plain
             // terms.
             h.makeDatabase(voiceInkStore("default.store"),
                            {"CREATE TABLE ZWORDREPLACEMENT(ZREPLACEMENTTEXT TEXT)",
                             "INSERT INTO ZWORDREPLACEMENT VALUES('plain')"});
         },
         readInk, scanOf({{"plain"}})},
        {"voiceink: the missing column stays the error",
         [](const FixtureHome& h) {
             // The reverse of the case above: the replacement column is required. Tolerating
             // missing originals must not hide this error or turn it into an empty scan.
             h.makeDatabase(voiceInkStore("default.store"),
                            {"CREATE TABLE ZWORDREPLACEMENT(ZORIGINALTEXT TEXT)"});
         },
         readInk, Failure::unreadable("ZWORDREPLACEMENT has no ZREPLACEMENTTEXT column")},
        {"voiceink: a failing store, the other read",
         [](const FixtureHome& h) {
             // Not a SQLite file, so this store fails. The failure is dropped because the other
             // store could be read.
             h.write(voiceInkStore("dictionary.store"), QByteArray(2048, 'x'));
             h.makeDatabase(voiceInkStore("default.store"),
                            {kWordTable, "INSERT INTO ZVOCABULARYWORD VALUES(1, 'kept')"});
         },
         readInk, scanOf({{"kept"}})},
        {"voiceink: replacements rescue failed stores",
         [](const FixtureHome& h) {
             // Preferences alone are enough to outweigh a failed store. The replacements are a
             // JSON object in a string here, not a map as above.
             h.write(voiceInkStore("dictionary.store"), QByteArray(2048, 'x'));
             h.writePreferences(kVoiceInkIdentifier, {{"wordReplacements", "{\"teh\":\"the\"}"}});
         },
         readInk, scanOf({{"the", "teh"}})},
        {"voiceink: only a failing store",
         [](const FixtureHome& h) {
             // With no other source to read, the store's own error is returned rather than
             // notFound.
             h.write(voiceInkStore("dictionary.store"), QByteArray(2048, 'x'));
         },
         readInk, Failure::unreadable("file is not a database")},
        {"voiceink: nothing", [](const FixtureHome&) {}, readInk, Failure::notFound()},
        // ---- Willow Voice ----
        {"willow: preferences and folder",
         [](const FixtureHome& h) {
             // Keys are visited in sorted order, so customWords comes before zDictionary although
             // it is written after it. The history key is left out despite having "dictionary" in
             // its name, and "theme" does not name a vocabulary.
             h.writePreferences("com.seewillow.WillowMac",
                                {{"zDictionary", QVariantList{"last key"}},
                                 {"customWords", "[\"decoded\"]"},
                                 {"dictionaryHistory", QVariantList{"excluded"}},
                                 {"theme", "dark"}});
             // Files follow the preferences in path order: a/b/vocab.json, then store.db, then
             // vocab.json, which is the order of the expected scan.
             const QString folder = kSupport + "com.seewillow.WillowMac/";
             h.write(folder + "vocab.json", R"({"words":["from file"]})");
             // It has the same JSON shape as vocab.json, so the file name alone decides that it is
             // passed over.
             h.write(folder + "settings.json", R"({"words":["not a vocabulary file"]})");
             // Cache and Logs folders are not searched, even for a file with a matching name.
             h.write(folder + "Cache/vocab.json", R"({"words":["cached"]})");
             h.write(folder + "Logs/vocab.json", R"({"words":["logged"]})");
             h.write(folder + "a/b/vocab.json", R"({"words":["depth three"]})");
             // One level deeper than the file above, and past the depth the reader searches.
             h.write(folder + "a/b/c/vocab.json", R"({"words":["depth four"]})");
             // A database by its extension but not by its content; it is passed over and does not
             // fail the whole scan.
             h.write(folder + "fake.db", "not SQLite at all, just text");
             // The table and its columns are recognised by their names, here with a leading Z, an
             // underscore and mixed case. 'sig' is counted as the one snippet, 'gone' is dropped
             // by its removed flag, and the notes table adds nothing.
             h.makeDatabase(
                 folder + "store.db",
                 {"CREATE TABLE ZUSERWORD(ZTEXT TEXT, ZREPLACEMENT_TEXT TEXT, Kind TEXT, removed)",
                  "CREATE TABLE notes(notes TEXT)",
                  "INSERT INTO ZUSERWORD VALUES('teh', 'the', NULL, 0)",
                  "INSERT INTO ZUSERWORD VALUES('sig', NULL, 'snippet', 0)",
                  "INSERT INTO ZUSERWORD VALUES('gone', NULL, NULL, 1)"});
         },
         readWillow,
         scanOf({{"decoded"}, {"last key"}, {"depth three"}, {"the", "teh"}, {"from file"}}, 1)},
        {"willow: nothing local",
         [](const FixtureHome& h) { h.mkdir(kSupport + "com.seewillow.WillowMac"); }, readWillow,
         Failure::cloudOnly()},
        {"willow: a table without a term column",
         [](const FixtureHome& h) {
             // The table name fits, but no column holds terms, so the outcome is the same as for
             // an empty folder and not an error.
             h.makeDatabase(
                 kSupport + "com.seewillow.WillowMac/data.sqlite",
                 {"CREATE TABLE dictionary(notes TEXT)", "INSERT INTO dictionary VALUES('x')"});
         },
         readWillow, Failure::cloudOnly()},
    };
}

} // namespace

TEST(ImportReaders, FixtureHomes)
{
    // Declared outside the loop, so the hooks stay in force for all cases; just the temporary
    // folder changes with each home.
    FileHooks files;
    SQLiteRead::Hooks hooks;
    // Makes the pauses between attempts free, so a case that retries does not slow the test down.
    hooks.sleep = [](double) {};
    for (const ReaderCase& c : readerCases()) {
        // A new home per case, so that no store or preference of one case can be found by the
        // next.
        FixtureHome home;
        // Must be set before the reader runs, so that its copies of the databases land inside this
        // home, away from the folders that build fills.
        files.tempRoot = home.mkdir("private-tmp");
        c.build(home);
        EXPECT_EQ(outcome([&] { return c.read(Env{home.path(), false}); }), c.expected) << c.label;
    }
}
