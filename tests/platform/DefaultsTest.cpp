// The reader rules hold for every settings store, in memory or on disk.
#include "platform/MemoryDefaults.h"
#include "platform/Paths.h"
#include "platform/linux/JsonFileDefaults.h"

#include "core/Json.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

#include <sys/stat.h>

using namespace quillon::platform;

namespace {

// The check takes the store as const, so it can only read. It therefore runs unchanged on a store
// just written and on one loaded again from its file, and each row must hold in both.
struct ReaderCase
{
    const char* name;
    std::function<void(Defaults&)> write;
    std::function<void(const Defaults&)> check;
};

// Rows reuse keys such as "k" freely, because the tests below build a new store for each row. A
// row that needs a value must write it itself.
const ReaderCase kCases[] = {
    {"a new store answers the empty value for everything", [](Defaults&) {},
     [](const Defaults& d) {
         EXPECT_FALSE(d.string("k"));
         EXPECT_FALSE(d.boolValue("k"));
         EXPECT_EQ(d.integer("k"), 0);
         EXPECT_EQ(d.doubleValue("k"), 0.0);
         EXPECT_FALSE(d.array("k"));
         EXPECT_TRUE(d.dictionaryRepresentation().isEmpty());
     }},
    {"a stored bool reads as integer and double but not as text",
     [](Defaults& d) { d.setBool("k", true); },
     [](const Defaults& d) {
         EXPECT_TRUE(d.boolValue("k"));
         EXPECT_EQ(d.integer("k"), 1);
         EXPECT_EQ(d.doubleValue("k"), 1.0);
         EXPECT_FALSE(d.string("k"));
         EXPECT_EQ(d.object("k"), QVariant(true));
     }},
    {"a double truncates toward zero as integer and is true",
     [](Defaults& d) {
         // Both signs are needed to tell truncation from its neighbours: 2.9 gives 2 where
         // rounding would give 3, and -2.9 gives -2 where rounding down would give -3.
         d.setDouble("k", 2.9);
         d.setDouble("n", -2.9);
     },
     [](const Defaults& d) {
         EXPECT_EQ(d.integer("k"), 2);
         EXPECT_EQ(d.integer("n"), -2);
         EXPECT_TRUE(d.boolValue("k"));
     }},
    {"the text YES or 1 is no bool and no number",
     [](Defaults& d) {
         d.setString("yes", "YES");
         d.setString("one", "1");
     },
     [](const Defaults& d) {
         EXPECT_FALSE(d.boolValue("yes"));
         EXPECT_EQ(d.integer("one"), 0);
         EXPECT_EQ(d.string("yes"), QString("YES"));
     }},
    {"a mixed list is an array but no string array",
     [](Defaults& d) {
         // One element of another kind spoils the whole list for stringArray, which answers
         // nothing instead of a shortened {"a"}. The plain array still has both elements.
         d.setObject("k", QVariantList{QString("a"), 2});
     },
     [](const Defaults& d) {
         ASSERT_TRUE(d.array("k"));
         EXPECT_EQ(d.array("k")->size(), 2);
         EXPECT_FALSE(d.stringArray("k"));
     }},
    {"a list of strings is a string array",
     [](Defaults& d) {
         d.setStringArray("k", {"a", "b"});
     },
     [](const Defaults& d) {
         EXPECT_EQ(d.stringArray("k"), QStringList({"a", "b"}));
     }},
    {"setting nothing removes the key",
     [](Defaults& d) {
         // Each key gets a real value first, so the check proves a removal and not a key that was
         // never there. An invalid QVariant and an empty optional both count as nothing.
         d.setString("k", "v");
         d.setObject("k", QVariant());
         d.setUrl("u", QUrl("https://example.org"));
         d.setUrl("u", std::nullopt);
     },
     [](const Defaults& d) {
         EXPECT_FALSE(d.contains("k"));
         EXPECT_FALSE(d.contains("u"));
     }},
    {"a URL stays a URL and a path string is no URL",
     [](Defaults& d) {
         // The kind given when storing decides what url() answers. Text that merely looks like a
         // path is not turned into a URL on reading.
         d.setUrl("u", QUrl("file:///tmp/x"));
         d.setString("p", "/tmp/x");
     },
     [](const Defaults& d) {
         EXPECT_EQ(d.url("u"), QUrl("file:///tmp/x"));
         EXPECT_FALSE(d.url("p"));
     }},
    {"bytes, maps and nested values keep their kind",
     [](Defaults& d) {
         // The length has to be given: the first byte is zero, and without the 2 the array would
         // end there and be empty.
         d.setObject("b", QByteArray("\x00\x01", 2));
         d.setObject("m", QVariantMap{{"x", 1}, {"y", QVariantList{true}}});
     },
     [](const Defaults& d) {
         EXPECT_EQ(d.data("b"), QByteArray("\x00\x01", 2));
         ASSERT_TRUE(d.dictionary("m"));
         // The number is converted before comparing, so the row does not depend on which integer
         // type the value has after a trip through the file.
         EXPECT_EQ(d.dictionary("m")->value("x").toLongLong(), 1);
         EXPECT_FALSE(d.data("m"));
     }},
};

} // namespace

TEST(MemoryDefaults, ReaderRules)
{
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        MemoryDefaults store;
        c.write(store);
        // A failure inside a check is reported at the line of its lambda, where many rows look
        // alike; the trace above adds the row's name.
        c.check(store);
        EXPECT_TRUE(store.synchronize());
    }
}

TEST(JsonFileDefaults, ReaderRulesHoldAfterReloadingTheFile)
{
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir home;
        // Declared after the folder and so destroyed before it: the sandbox ends while the folder
        // it points to still exists. The other tests here keep the same order.
        paths::ScopedSandbox sandbox(home.path());
        {
            // The inner block ends this store before the file is read again. Nothing calls
            // synchronize here, so the changes must reach the file through the setters or, at the
            // latest, the destructor.
            JsonFileDefaults store("test.domain");
            c.write(store);
            c.check(store);
        }
        JsonFileDefaults reloaded("test.domain");
        c.check(reloaded);
    }
}

TEST(MemoryDefaults, StoresAreSeparateAndNotifyNobody)
{
    MemoryDefaults first;
    MemoryDefaults second;
    int notified = 0;
    first.addObserver([&](const QString&) { ++notified; });
    first.setInteger("k", 5);
    EXPECT_EQ(first.integer("k"), 5);
    EXPECT_FALSE(second.contains("k"));
    // The observer was registered before the change, so zero means that a memory store tells
    // nobody, even about its own keys. The file store below does tell.
    EXPECT_EQ(notified, 0);
}

TEST(JsonFileDefaults, NotifiesChanges)
{
    QTemporaryDir home;
    paths::ScopedSandbox sandbox(home.path());
    JsonFileDefaults store("test.domain");
    QStringList changed;
    store.addObserver([&](const QString& key) { changed.append(key); });
    store.setBool("polishTranscript", true);
    store.remove("polishTranscript");
    store.remove("neverSet");
    // Setting and removing each report the key once, and removing a key that was never set reports
    // nothing. No event loop runs before this line, so the observer has to be called during the
    // change itself.
    EXPECT_EQ(changed, QStringList({"polishTranscript", "polishTranscript"}));
}

namespace {

// A file that cannot be opened gives a marker text instead of empty bytes, so a comparison can
// tell a missing file from an empty one.
QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// Returns void because a fatal gtest assertion can only stand in such a function; a failure leaves
// this helper, not the calling test. The folder is made first, since a new sandbox may not have
// it, and the file is closed on return, so a store opened next sees all the bytes.
void writeBytes(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

} // namespace

TEST(JsonFileDefaults, AFileThatDoesNotParseIsSetAsideBeforeItsPlaceIsWritten)
{
    QTemporaryDir home;
    paths::ScopedSandbox sandbox(home.path());
    // A short-lived store is asked only for the path inside the sandbox. It sets nothing, so the
    // broken file written next is the first content there.
    const QString path = JsonFileDefaults("test.domain").filePath();
    // The comma before the closing brace is what makes this invalid JSON. Both members look
    // readable, yet the store below must come up empty and not rescue keepDays as 30.
    const QByteArray broken = R"({"keepDays":30,"uiLanguage":"fr",})";
    writeBytes(path, broken);

    JsonFileDefaults store("test.domain");
    EXPECT_TRUE(store.dictionaryRepresentation().isEmpty());
    EXPECT_EQ(fileBytes(path), broken) << "reading alone changes nothing";
    // The first change is what moves the broken bytes aside, and only then is the path written.
    // The store opened two lines down reads 7 from the new file.
    store.setInteger("keepDays", 7);
    EXPECT_EQ(fileBytes(home.filePath(".config/quillon/test.domain.unreadable-1.json")), broken);
    EXPECT_EQ(JsonFileDefaults("test.domain").integer("keepDays"), 7);

    // A second broken file takes the next number; the first copy stays.
    writeBytes(path, "{");
    JsonFileDefaults("test.domain").setBool("x", true);
    EXPECT_EQ(fileBytes(home.filePath(".config/quillon/test.domain.unreadable-2.json")), "{");
    EXPECT_EQ(fileBytes(home.filePath(".config/quillon/test.domain.unreadable-1.json")), broken);
}

// A settings file that cannot be read is never replaced; the changes of the run are kept in a file
// beside it, which the next run that finds the file as unusable reads again, and the store says
// which file it could not use and where the changes went.
TEST(JsonFileDefaults, AFileThatCannotBeReadIsNeverReplacedAndTheChangesAreKeptBesideIt)
{
    struct Case
    {
        const char* label;
        // Puts something unusable at the path, whose parent folder exists by then; its partner
        // below tells afterwards whether that same thing is still there.
        std::function<void(const QString& path)> lay;
        std::function<bool(const QString& path)> untouched;
    };
    // One byte past the limit, the smallest size that has to be refused.
    const QByteArray huge(JsonFileDefaults::kFileLimitBytes + 1, ' ');
    const Case cases[] = {
        // A FIFO would block a plain open for ever.
        {"a FIFO",
         [](const QString& path) {
             ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
         },
         [](const QString& path) { return !QFileInfo(path).isFile() && QFileInfo::exists(path); }},
        {"a folder", [](const QString& path) { ASSERT_TRUE(QDir().mkpath(path + "/inside")); },
         [](const QString& path) { return QFileInfo::exists(path + "/inside"); }},
        {"a file over the limit", [&huge](const QString& path) { writeBytes(path, huge); },
         [&huge](const QString& path) { return fileBytes(path) == huge; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        QTemporaryDir home;
        paths::ScopedSandbox sandbox(home.path());
        const QString path = JsonFileDefaults("test.domain").filePath();
        ASSERT_TRUE(QDir().mkpath(QFileInfo(path).absolutePath()));
        c.lay(path);
        {
            JsonFileDefaults store("test.domain");
            // Asked before any change: opening the store is enough to know that the file is
            // unusable and where changes will go.
            const std::optional<UnusableSettingsFile> unusable = store.unusableFile();
            ASSERT_TRUE(unusable);
            EXPECT_EQ(unusable->path, path);
            EXPECT_FALSE(unusable->reason.isEmpty());
            const QString changes = home.filePath(".config/quillon/test.domain.changes.json");
            EXPECT_EQ(unusable->changesKeptIn, changes);
            store.setInteger("keepDays", 7);
            EXPECT_EQ(store.integer("keepDays"), 7) << "the change holds for this run";
            // Success here means that the changes were kept, although the settings file itself
            // could not be written.
            EXPECT_TRUE(store.synchronize());
            EXPECT_TRUE(QFileInfo::exists(changes));
        }
        EXPECT_TRUE(c.untouched(path)) << "the unusable file is left as it was";
        JsonFileDefaults again("test.domain");
        EXPECT_EQ(again.integer("keepDays"), 7) << "the next run finds the change";
        // Finding the saved change does not make the settings file usable, so the second run
        // reports it as well.
        EXPECT_TRUE(again.unusableFile());
    }
}

TEST(JsonFileDefaults, AUsableFileIsNotReportedAndNeedsNoFileOfChanges)
{
    QTemporaryDir home;
    paths::ScopedSandbox sandbox(home.path());
    JsonFileDefaults store("test.domain");
    store.setInteger("keepDays", 7);
    EXPECT_FALSE(store.unusableFile());
    // The path for changes can be asked at any time; that no file exists there shows the change
    // went to the settings file itself.
    EXPECT_FALSE(QFileInfo::exists(store.changesPath()));
}

TEST(JsonFileDefaults, ValuesItDoesNotSetAreWrittenBackExactlyAsRead)
{
    struct Kept
    {
        const char* key;
        const char* text;
    };
    // Parsing and writing again would alter these texts. For example, 18446744073709551615 is one
    // less than 2 to the 64th and does not fit a signed 64-bit integer, the long decimal is the
    // double that prints as 0.1, 2.50 would become 2.5, and a sorted map would put "a" before "b".
    // The store has to keep the text, not just the value.
    const Kept kept[] = {
        {"apiBase", R"({"$url":"ht tp://bad url"})"},
        {"blob", R"({"$data":"not base64 at all!"})"},
        {"nothing", "null"},
        {"lone", R"("\ud800 alone")"},
        {"huge", "18446744073709551615"},
        {"precise", "0.1000000000000000055511151231257827"},
        {"spelled", R"("caf\u00e9 \/ slash")"},
        {"nested", R"({"b":[1, 2.50,{"$url":""}],"a":{}})"},
    };
    QByteArray file = "{";
    for (const Kept& k : kept)
        file += QByteArray("\"") + k.key + "\":" + k.text + ",";
    // The last member closes the object without a comma, since the loop has put one after each
    // member before it.
    file += R"("keepDays":30})";

    QTemporaryDir home;
    paths::ScopedSandbox sandbox(home.path());
    const QString path = JsonFileDefaults("test.domain").filePath();
    writeBytes(path, file);
    {
        JsonFileDefaults store("test.domain");
        // One change replaces a member already in the file and the other adds a new one, so both
        // ways of rewriting run beside the kept members.
        store.setInteger("keepDays", 7);
        store.setString("added", "yes");
    }
    // Member texts are taken as they stand in the file. Comparing parsed values would miss a
    // respelling such as \/ turned into a plain slash.
    const auto members = quillon::parseJsonObjectMemberTexts(fileBytes(path));
    ASSERT_TRUE(members);
    QHash<QString, QByteArray> written;
    for (const auto& member : *members)
        written.insert(member.key, member.text);
    for (const Kept& k : kept) {
        SCOPED_TRACE(k.key);
        EXPECT_EQ(written.value(k.key), QByteArray(k.text));
    }
    EXPECT_EQ(written.value("keepDays"), "7");
    EXPECT_EQ(written.value("added"), R"("yes")");
}

TEST(ProcessSettings, AScopedStoreReplacesAndRestoresTheProcessStore)
{
    auto memory = std::make_shared<MemoryDefaults>();
    const auto before = settings();
    {
        ScopedSettings scoped(memory);
        settings()->setString("k", "v");
        EXPECT_EQ(memory->string("k"), QString("v"));
    }
    // The store is back as soon as the inner block ends. The test holds its own reference to the
    // memory store, which therefore outlives its time as the process store.
    EXPECT_EQ(settings(), before);
}
