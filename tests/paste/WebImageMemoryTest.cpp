/*
 * Runs WebImageMemory against a JSON file in a temporary folder: verdicts go in through record(),
 * come back through lookup() or load(), and are compared with what reaches the disk. Writes are
 * queued, so a test that inspects or replaces the file flushes them first. Calling useFile() again
 * on the same path does that and also makes a hand-written file take effect.
 */
#include "paste/WebImageMemory.h"

#include "core/IsoDate.h"
#include "core/Json.h"
#include "core/ScopedInstance.h"
#include "core/VirtualTime.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace quillon;
using namespace std::chrono_literals;

namespace {

constexpr auto kDay = 24h;

class WebImageMemoryTest : public ::testing::Test
{
protected:
    // Members are built in this order: the folder must exist before m_file is derived from it, and
    // m_previous is read before SetUp() switches the path, so TearDown() can put it back.
    ScopedInstance<WebImageMemory::Store> m_memory;
    QTemporaryDir m_folder;
    QString m_previous = WebImageMemory::currentFile();
    QString m_file = m_folder.filePath("web-images.json");

    void SetUp() override { WebImageMemory::useFile(m_file); }
    void TearDown() override { WebImageMemory::useFile(m_previous); }

    // After this call lookups are answered from the file, which the last check of the first test
    // relies on.
    QByteArray onDisk()
    {
        WebImageMemory::useFile(m_file); // waits for the queued write
        QFile read(m_file);
        EXPECT_TRUE(read.open(QIODevice::ReadOnly));
        return read.readAll();
    }
};

TEST_F(WebImageMemoryTest, RecordsBySiteAndTheLatestVerdictCounts)
{
    const WallTime now = currentClock().wallTime();
    EXPECT_EQ(WebImageMemory::lookup("example.com"), std::nullopt);
    WebImageMemory::record("WWW.Example.com", true, now);
    WebImageMemory::record("other.org", false, now);
    EXPECT_EQ(WebImageMemory::lookup("example.com"), true);
    EXPECT_EQ(WebImageMemory::lookup("www.example.com"), true);
    EXPECT_EQ(WebImageMemory::lookup("other.org"), false);
    WebImageMemory::record("other.org", true, now);
    EXPECT_EQ(WebImageMemory::lookup("other.org"), true);

    const JsonValue written = *parseJson(onDisk());
    ASSERT_TRUE(written.isObject());
    EXPECT_EQ(written.toObject().size(), 2u);
    EXPECT_TRUE(written["example.com"]["ok"].toBool());
    EXPECT_TRUE(written["example.com"]["at"].isString());
    EXPECT_EQ(written["example.com"].toObject().size(), 2u);
    EXPECT_EQ(WebImageMemory::lookup("other.org"), true) << "read back from the file";
}

TEST_F(WebImageMemoryTest, VerdictsExpireAfterSixtyAndSevenDays)
{
    VirtualTime time;
    const WallTime now = time.wallTime();
    // A success lasts 60 days and a failure 7: the success aged 61 days and the failure aged 8 go,
    // while a success aged 8 days stays. The future entry has a negative age, below either limit.
    WebImageMemory::Entries entries = {{"old-ok.com", {true, now - 61 * kDay}},
                                       {"old-fail.com", {false, now - 8 * kDay}},
                                       {"ok.com", {true, now - 8 * kDay}},
                                       {"future.com", {false, now + kDay}}};
    const auto kept = WebImageMemory::trimmed(entries, now);
    EXPECT_EQ(kept.size(), 2u);
    EXPECT_TRUE(kept.contains("ok.com"));
    EXPECT_TRUE(kept.contains("future.com")) << "a clock set back keeps the entry fresh";

    // The same limits hold on lookup: an entry recorded with an old time is not returned, even
    // though it was just added.
    WebImageMemory::record("old-fail.com", false, now - 8 * kDay);
    EXPECT_EQ(WebImageMemory::lookup("old-fail.com"), std::nullopt);
    WebImageMemory::record("ok.com", true, now - 8 * kDay);
    EXPECT_EQ(WebImageMemory::lookup("ok.com"), true);
    time.runPending(); // the queued writes run in virtual time
}

TEST_F(WebImageMemoryTest, AtMostThreeHundredSitesTheOldestGoesFirst)
{
    const WallTime now = currentClock().wallTime();
    WebImageMemory::Entries entries;
    // site0 is the oldest at 300 seconds before now, site299 the newest at one second before.
    for (int i = 0; i < 300; ++i)
        entries[QString("site%1.com").arg(i)] = {true, now - std::chrono::seconds(300 - i)};
    QFile seed(m_file);
    ASSERT_TRUE(seed.open(QIODevice::WriteOnly));
    JsonObject object;
    for (const auto& [key, entry] : entries)
        object.insert(key, JsonObject{{"at", isoDate(entry.at)}, {"ok", true}});
    seed.write(writeJson(object));
    seed.close();
    WebImageMemory::useFile(m_file);

    // The 301st site pushes out exactly one entry: site0 goes and site1, the next oldest, stays.
    WebImageMemory::record("new.com", true, now);
    EXPECT_EQ(WebImageMemory::load().size(), 300u);
    EXPECT_FALSE(WebImageMemory::load().contains("site0.com"));
    EXPECT_TRUE(WebImageMemory::load().contains("site1.com"));
}

TEST_F(WebImageMemoryTest, EntriesAnotherProcessWroteSurviveTheNextRecord)
{
    const WallTime now = currentClock().wallTime();
    WebImageMemory::record("mine.com", false, now - 1h);
    // Flushes the queued write now; left pending, it could land on top of the file written by hand
    // below.
    onDisk();
    QFile other(m_file);
    ASSERT_TRUE(other.open(QIODevice::WriteOnly));
    other.write(
        writeJson(JsonObject{{"theirs.com", JsonObject{{"at", isoDate(now)}, {"ok", true}}},
                             {"mine.com", JsonObject{{"at", isoDate(now)}, {"ok", true}}}}));
    other.close();

    // Recording merges with the file: theirs.com is picked up, and mine.com turns true because the
    // file's time is an hour later than the remembered one.
    WebImageMemory::record("third.com", true, now);
    EXPECT_EQ(WebImageMemory::lookup("theirs.com"), true);
    EXPECT_EQ(WebImageMemory::lookup("mine.com"), true) << "the newer entry on file wins";
}

TEST_F(WebImageMemoryTest, AMalformedFileCountsAsEmpty)
{
    // b.com has no "at", and load() then yields nothing at all, not even a.com.
    QFile bad(m_file);
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    bad.write(R"({"a.com":{"ok":true,"at":"2026-01-01T00:00:00Z"},"b.com":{"ok":true}})");
    bad.close();
    WebImageMemory::useFile(m_file);
    EXPECT_TRUE(WebImageMemory::load().empty());
}

} // namespace
