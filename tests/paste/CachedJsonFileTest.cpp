// The state file with its copy in memory: what counts as empty, that the memory is read once and
// the file written behind it, and switching files.
#include "paste/CachedJsonFile.h"

#include "core/VirtualTime.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <optional>

using namespace quillon;
using namespace std::chrono_literals;

namespace {

using Names = std::vector<QString>;

// A list of names under "names"; any element that is not a string refuses the whole file.
std::optional<Names> decodeNames(const JsonObject& object)
{
    const JsonValue& names = object.value("names");
    if (!names.isArray())
        return std::nullopt;
    Names decoded;
    for (const JsonValue& name : names.toArray()) {
        if (!name.isString())
            return std::nullopt;
        decoded.push_back(name.toString());
    }
    return decoded;
}

JsonObject encodeNames(const Names& names)
{
    JsonArray array;
    for (const QString& name : names)
        array.push_back(name);
    return JsonObject{{"names", array}, {"count", std::int64_t(names.size())}};
}

CachedJsonFile<Names>::Format namesFormat()
{
    return {.fileName = "names.json",
            .queueLabel = "quillon.test-names",
            .switchWait = 2s,
            .decode = decodeNames,
            .encode = encodeNames};
}

void put(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

QByteArray contentsOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

TEST(CachedJsonFile, AFileThatIsNotAWholeValueIsEmpty)
{
    struct Case
    {
        const char* what;
        std::optional<QByteArray> bytes; // none: no file
        Names expected;
    };
    const std::vector<Case> cases = {
        {"no file", std::nullopt, {}},
        {"not JSON", "{\"names\": [\"a\"", {}},
        {"an array", "[\"a\", \"b\"]", {}},
        {"refused by the decoder", "{\"names\": [\"a\", 2]}", {}},
        {"a whole value", "{\"names\": [\"a\", \"b\"]}", {"a", "b"}},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.what);
        QTemporaryDir folder;
        const QString path = folder.filePath("names.json");
        if (each.bytes)
            put(path, *each.bytes);
        CachedJsonFile<Names> file(namesFormat());
        file.useFile(path);
        EXPECT_EQ(file.value(), each.expected);
        EXPECT_EQ(file.readFile(), each.expected);
    }
}

TEST(CachedJsonFile, AFolderInTheFilesPlaceIsEmpty)
{
    QTemporaryDir folder;
    const QString path = folder.filePath("names.json");
    ASSERT_TRUE(QDir().mkpath(path));
    CachedJsonFile<Names> file(namesFormat());
    file.useFile(path);
    EXPECT_TRUE(file.value().empty());
}

TEST(CachedJsonFile, TheMemoryIsReadOnceAndTheFileWrittenBehindIt)
{
    QTemporaryDir folder;
    const QString path = folder.filePath("state/names.json");
    CachedJsonFile<Names> file(namesFormat());
    file.useFile(path);
    EXPECT_TRUE(file.value().empty());

    // The folder is made with the first write; keys are sorted.
    file.store({"x", "y"});
    EXPECT_EQ(file.value(), Names({"x", "y"}));
    file.waitForWrites();
    EXPECT_EQ(contentsOf(path),
              writeJson(JsonObject{{"count", std::int64_t(2)}, {"names", JsonArray{"x", "y"}}},
                        {.sortedKeys = true}));

    // Another writer changes the file: the memory keeps its copy, a fresh read sees the file.
    put(path, "{\"names\": [\"z\"]}");
    EXPECT_EQ(file.value(), Names({"x", "y"}));
    EXPECT_EQ(file.readFile(), Names({"z"}));

    // Switching files forgets the memory.
    const QString other = folder.filePath("other.json");
    put(other, "{\"names\": [\"o\"]}");
    file.useFile(other);
    EXPECT_EQ(file.path(), other);
    EXPECT_EQ(file.value(), Names({"o"}));
}

TEST(CachedJsonFile, SwitchingFilesFirstFinishesTheQueuedWrites)
{
    QTemporaryDir folder;
    const QString first = folder.filePath("first.json");
    CachedJsonFile<Names> file(namesFormat());
    file.useFile(first);
    for (int i = 0; i < 20; ++i)
        file.store({QString::number(i)});
    file.useFile(folder.filePath("second.json"));
    CachedJsonFile<Names> reader(namesFormat());
    reader.useFile(first);
    EXPECT_EQ(reader.value(), Names({"19"}));
}

// Under virtual time the writer's queue runs on the test thread: switching files runs the queued
// writes there, within the switch wait of the virtual clock, rather than dropping them.
TEST(CachedJsonFile, SwitchingFilesUnderVirtualTimeWritesWhatWasQueued)
{
    QTemporaryDir folder;
    const QString first = folder.filePath("first.json");
    VirtualTime time;
    CachedJsonFile<Names> file(namesFormat());
    file.useFile(first);
    file.store({"kept"});
    const double before = time.now();
    file.useFile(folder.filePath("second.json"));
    EXPECT_LE(time.now() - before, 2.0) << "the wait ends within the switch wait";
    CachedJsonFile<Names> reader(namesFormat());
    reader.useFile(first);
    EXPECT_EQ(reader.value(), Names({"kept"}));
}

// The file's owner goes with writes still queued (the application's services at quit, a test's
// scope): they are done before it has gone, on the real clock and under virtual time alike.
TEST(CachedJsonFile, TheQueuedWritesAreDoneWhenTheFileGoes)
{
    enum class Time { real, virtualTime };
    for (const Time time : {Time::real, Time::virtualTime}) {
        SCOPED_TRACE(time == Time::real ? "real time" : "virtual time");
        QTemporaryDir folder;
        const QString path = folder.filePath("names.json");
        std::optional<VirtualTime> virtualTime;
        if (time == Time::virtualTime)
            virtualTime.emplace();
        {
            CachedJsonFile<Names> file(namesFormat());
            file.useFile(path);
            for (int i = 0; i < 20; ++i)
                file.store({QString::number(i)});
        }
        CachedJsonFile<Names> reader(namesFormat());
        reader.useFile(path);
        EXPECT_EQ(reader.value(), Names({"19"}));
    }
}

} // namespace
