/*
 * Checks the clean-up of old recording sessions and the takeover of folders and settings from an
 * earlier installation. The Retention fixture builds session folders and notes an invented
 * creation date for each, which sweepSessions gets through a hook and judges against the virtual
 * clock. A sweep applies the age limits and the total size cap from the settings, so a test stores
 * its limits before calling it. The Migration tests run in the same kind of sandbox but need no
 * clock.
 */
#include "services/SessionRetention.h"
#include "services/LegacyMigration.h"

#include "ServicesTestSupport.h"

#include "core/VirtualTime.h"

#include <QRegularExpression>

#include <cmath>

using namespace quillon;
using quillon::test::readFile;
using quillon::test::writeFile;

namespace {

// The cast before the shift keeps products such as 3 * kGiB in 64 bits, where 32 would overflow.
constexpr qint64 kGiB = qint64(1) << 30;

class Retention : public quillon::test::SandboxTest
{
protected:
    void SetUp() override
    {
        // Gives the date noted in m_created, or nullopt for a path that has no entry. Paths are
        // cleaned both here and on insertion, so a trailing or doubled slash does not cause a
        // miss.
        m_hooks.creationDate = [this](const QString& folder) -> std::optional<WallTime> {
            const auto found = m_created.find(QDir::cleanPath(folder));
            return found == m_created.end() ? std::nullopt : std::optional(*found);
        };
    }

    // A session folder of the given age with a transcript, a video and `bytes` more (sparse).
    QString session(const QString& root, const QString& name, double ageDays, qint64 bytes = 0)
    {
        const QString folder = root + '/' + name;
        writeFile(folder + "/transcript.json", "{}");
        writeFile(folder + "/rec.mp4", "video");
        if (bytes > 0) {
            QFile padding(folder + "/padding.bin");
            EXPECT_TRUE(padding.open(QIODevice::WriteOnly));
            // resize sets the length without writing the bytes, which keeps sessions of a gigabyte
            // cheap. The size tests depend on file lengths being summed, not blocks on disk.
            EXPECT_TRUE(padding.resize(bytes));
        }
        // Fractions of a day are kept: 0.5 gives 43200 seconds before the virtual present. That
        // clock stands still between this call and the sweep, so an age of exactly 7.0 days is
        // still exact when judged.
        m_created.insert(QDir::cleanPath(folder),
                         m_time.wallTime() - std::chrono::duration_cast<WallTime::duration>(
                                                 std::chrono::duration<double>(ageDays * 86400)));
        return folder;
    }
    static bool exists(const QString& path) { return QFileInfo::exists(path); }

    VirtualTime m_time;
    RetentionHooks m_hooks;
    QHash<QString, WallTime> m_created;
};

// One stored configuration and the fate of a session of the given age. videoGone means that the
// folder and its transcript stay while both video files are removed.
struct AgeCase
{
    const char* label;
    double ageDays;
    QVariant keepDays; // invalid: not stored
    QVariant keepVideoDays;
    enum { deleted, videoGone, intact } expected;
};

class RetentionByAge : public Retention, public ::testing::WithParamInterface<AgeCase>
{
};

TEST_P(RetentionByAge, JudgesTheSession)
{
    const AgeCase& c = GetParam();
    // An invalid QVariant leaves the key unset, so the row runs with the default limit.
    if (c.keepDays.isValid())
        settings().setObject("keepDays", c.keepDays);
    if (c.keepVideoDays.isValid())
        settings().setObject("keepVideoDays", c.keepVideoDays);
    const QString folder = session(dataFolder(), "abcd", c.ageDays);
    // A session can hold a video under either of two names, and both must share the same fate.
    writeFile(folder + "/recording.mp4", "older video");
    sweepSessions();
    EXPECT_EQ(exists(folder), c.expected != AgeCase::deleted);
    EXPECT_EQ(exists(folder + "/rec.mp4"), c.expected == AgeCase::intact);
    EXPECT_EQ(exists(folder + "/recording.mp4"), c.expected == AgeCase::intact);
    if (c.expected != AgeCase::deleted) {
        EXPECT_TRUE(exists(folder + "/transcript.json"));
    }
}

// The limit itself still counts as young enough: 7.0 days is not more than 7, so the folder stays,
// yet it is over the default video limit of 1 and loses its videos. Values below one day are
// raised to one: with keepDays 0 a session of 0.9 days stays and one of 1.5 days is deleted. In
// the row with -5 and 0.5 both limits become 1, which leaves 0.9 days intact.
INSTANTIATE_TEST_SUITE_P(
    Table, RetentionByAge,
    ::testing::Values(
        AgeCase{"older than keepDays", 7.5, 7, {}, AgeCase::deleted},
        AgeCase{"exactly keepDays", 7.0, 7, {}, AgeCase::videoGone},
        AgeCase{"older than keepVideoDays", 2, {}, 1, AgeCase::videoGone},
        AgeCase{"young", 0.5, {}, {}, AgeCase::intact},
        AgeCase{"defaults are 7 and 1", 6.9, {}, {}, AgeCase::videoGone},
        AgeCase{"keepDays as text counts as absent", 6.9, "3", {}, AgeCase::videoGone},
        AgeCase{"keepDays 0 is clamped to a day", 0.9, 0, {}, AgeCase::intact},
        AgeCase{"negative keepDays is clamped", 0.9, -5, 0.5, AgeCase::intact},
        AgeCase{"NaN keepDays counts as absent", 6.9, std::nan(""), {}, AgeCase::videoGone},
        AgeCase{"clamped keepDays still ages out", 1.5, 0, {}, AgeCase::deleted},
        AgeCase{"keepVideoDays 0 is clamped to a day", 0.9, {}, 0, AgeCase::intact}),
    [](const auto& info) {
        // Test names may hold just letters, digits and underscores, so everything else in the
        // label is replaced. Labels must still differ after that, because gtest rejects duplicate
        // names.
        QString name = QString::fromLatin1(info.param.label);
        name.replace(QRegularExpression("[^A-Za-z0-9]"), "_");
        return name.toStdString();
    });

// Each session takes 1 GiB - 64 + 2 + 5 bytes, that is 57 bytes less than 1 GiB. Three exceed the
// cap of 2 GiB and two fit, so exactly one has to go. All are younger than the default keepDays of
// 7, so age plays no part in the deletion.
TEST_F(Retention, TheSizeCapDeletesTheOldestFirst)
{
    settings().setDouble("maxTotalGB", 2);
    // about 1 GiB each, the small files included
    const QString oldest = session(dataFolder(), "aaaa", 3, kGiB - 64);
    const QString middle = session(dataFolder(), "bbbb", 2, kGiB - 64);
    const QString newest = session(dataFolder(), "cccc", 0.5, kGiB - 64);
    sweepSessions();
    EXPECT_FALSE(exists(oldest));
    EXPECT_TRUE(exists(middle));
    EXPECT_TRUE(exists(newest));
}

TEST_F(Retention, ACapBelowOneGiBIsClampedNotReadAsDeleteEverything)
{
    // The two sessions take about half a GiB together, which fits the smallest possible cap of 1
    // GiB. A cap taken literally as 0 or -1 would delete both.
    for (const QVariant& cap : {QVariant(0), QVariant(-1.0), QVariant(std::nan(""))}) {
        settings().setObject("maxTotalGB", cap);
        session(dataFolder(), "aaaa", 0.3, kGiB / 4);
        session(dataFolder(), "bbbb", 0.2, kGiB / 4);
        sweepSessions();
        EXPECT_TRUE(exists(dataFolder() + "/aaaa")) << qPrintable(cap.toString());
        EXPECT_TRUE(exists(dataFolder() + "/bbbb"));
    }
    // The loop ended with NaN stored, so this reads the default of 2 GiB.
    EXPECT_EQ(maxTotalBytes(), 2 * kGiB) << "NaN counts as absent";
    settings().setDouble("maxTotalGB", 0.1);
    EXPECT_EQ(maxTotalBytes(), kGiB);
    settings().setDouble("maxTotalGB", std::numeric_limits<double>::infinity());
    EXPECT_EQ(maxTotalBytes(), std::numeric_limits<qint64>::max());
    // 1e12 GiB is about 1.07e21 bytes, beyond the 9.2e18 that qint64 can hold. The result stops at
    // the maximum, since converting such a double directly would be undefined.
    settings().setDouble("maxTotalGB", 1e12);
    EXPECT_EQ(maxTotalBytes(), std::numeric_limits<qint64>::max());
}

// The spared session breaks both limits with 30 days and 3 GiB. The other one takes just over 1
// GiB and fits the cap of 2 GiB on its own; had the spared one been counted, the total of 4 GiB
// would have cost the other its place.
TEST_F(Retention, TheSparedSessionIsNeitherDeletedNorCounted)
{
    settings().setDouble("maxTotalGB", 2);
    const QString spared = session(dataFolder(), "keep", 30, 3 * kGiB);
    const QString other = session(dataFolder(), "othr", 1.5, kGiB);
    sweepSessions(spared + "/"); // any spelling of the same folder
    EXPECT_TRUE(exists(spared));
    EXPECT_TRUE(exists(spared + "/rec.mp4"));
    EXPECT_TRUE(exists(other));
}

TEST_F(Retention, HiddenEntriesFilesAndLinksAreNeverTouched)
{
    const QString cancelled = session(dataFolder(), ".cancelled", 30);
    writeFile(dataFolder() + "/GUIDE.md", "guide");
    // A default WallTime is the clock's epoch, which makes the entry decades old. It survives
    // because of what it is, not because it lacks a date or is too young.
    m_created.insert(QDir::cleanPath(dataFolder() + "/GUIDE.md"), WallTime{});
    const QString outside = session(home() + "/elsewhere", "old", 30);
    ASSERT_TRUE(QFile::link(outside, dataFolder() + "/link"));
    m_created.insert(QDir::cleanPath(dataFolder() + "/link"), WallTime{});
    // At 2 days this session is past the video limit of 1 day but within the 7 days for the
    // folder, so the sweep does act on its video entry.
    const QString young = session(dataFolder(), "yng1", 2);
    const QString precious = home() + "/precious.mp4";
    writeFile(precious, "not ours");
    // QFile::link does not overwrite, so the real video has to make way for the link first.
    QFile::remove(young + "/rec.mp4");
    ASSERT_TRUE(QFile::link(precious, young + "/rec.mp4"));

    sweepSessions();
    EXPECT_TRUE(exists(cancelled + "/rec.mp4"));
    EXPECT_TRUE(exists(dataFolder() + "/GUIDE.md"));
    // exists() follows a link to its target, so isSymLink is needed to see whether the link itself
    // is still there.
    EXPECT_TRUE(QFileInfo(dataFolder() + "/link").isSymLink());
    EXPECT_TRUE(exists(outside + "/rec.mp4"));
    EXPECT_FALSE(QFileInfo(young + "/rec.mp4").isSymLink()) << "the old video's link goes";
    EXPECT_EQ(readFile(precious), QByteArray("not ours")) << "but never what it points to";
}

TEST_F(Retention, AFolderWithoutADateIsLeftAlone)
{
    const QString folder = session(dataFolder(), "nodt", 0);
    // Without its entry in m_created, the creationDate hook answers nullopt for this folder.
    m_created.remove(QDir::cleanPath(folder));
    settings().setDouble("maxTotalGB", 1);
    sweepSessions();
    EXPECT_TRUE(exists(folder + "/rec.mp4"));
}

// One sweepSessions call covers the data folder and the earlier roots under the same limits: 8
// days is over the default of 7, and 0.5 is under both defaults. The third root is compared by its
// ending alone.
TEST_F(Retention, LegacyRootsAreSweptInPlace)
{
    const QStringList roots = legacySessionRoots();
    ASSERT_EQ(roots.size(), 3);
    EXPECT_EQ(roots[0], home() + "/.Orvex");
    EXPECT_EQ(roots[1], home() + "/.vantrel");
    EXPECT_TRUE(roots[2].endsWith("/Vantrel/sessions"));
    const QString old = session(roots[1], "old1", 8);
    const QString young = session(roots[1], "yng1", 0.5);
    const QString cached = session(roots[2], "old2", 8);
    sweepSessions();
    EXPECT_FALSE(exists(old));
    EXPECT_FALSE(exists(cached));
    EXPECT_TRUE(exists(young + "/rec.mp4"));
    EXPECT_FALSE(exists(dataFolder() + "/yng1")) << "never moved into the data folder";
}

// The regular files add up to 10 + 20 + 30 = 60 bytes. Following either link would add the 1000
// bytes of "big". A missing folder counts as 0 and is no error.
TEST_F(Retention, FolderSizeCountsHiddenFilesAtAnyDepthButNoLinks)
{
    const QString folder = dataFolder() + "/size";
    writeFile(folder + "/a.txt", QByteArray(10, 'a'));
    writeFile(folder + "/.hidden", QByteArray(20, 'b'));
    writeFile(folder + "/.screens/deep/c.jpg", QByteArray(30, 'c'));
    writeFile(home() + "/big", QByteArray(1000, 'd'));
    ASSERT_TRUE(QFile::link(home() + "/big", folder + "/link"));
    ASSERT_TRUE(QFile::link(home(), folder + "/homeLink"));
    EXPECT_EQ(folderSize(folder), 60);
    EXPECT_EQ(folderSize(home() + "/missing"), 0);
}

// Calls folderCreationDate directly. The new folder has no entry in m_created, so its date has to
// come from the file system, which is why it is compared with the real clock and not with m_time.
// Five minutes allow for a slow run.
TEST_F(Retention, CreationDatesFallBackToTheModificationDate)
{
    const QString folder = dataFolder() + "/date";
    QDir().mkpath(folder);
    const auto date = folderCreationDate(folder);
    ASSERT_TRUE(date.has_value());
    EXPECT_LE(std::chrono::abs(*date - std::chrono::system_clock::now()), std::chrono::minutes(5));
    EXPECT_EQ(folderCreationDate(dataFolder() + "/missing"), std::nullopt);
}

class Migration : public quillon::test::SandboxTest
{
protected:
    static bool exists(const QString& path) { return QFileInfo::exists(path); }
};

TEST_F(Migration, TheSupportFolderIsTakenOverOnlyWhenOursIsMissing)
{
    const QString support = platform::paths::applicationSupport();
    const QString legacy = QFileInfo(support).absolutePath() + "/Vantrel";
    writeFile(legacy + "/usage.json", "[]");
    migrateLegacySupportFolder();
    EXPECT_EQ(readFile(support + "/usage.json"), QByteArray("[]"));
    EXPECT_FALSE(exists(legacy));

    // The first call moved the earlier folder away, so it is made again with other content. The
    // unchanged "[]" then shows that nothing was overwritten or merged.
    writeFile(legacy + "/usage.json", "old");
    migrateLegacySupportFolder();
    EXPECT_EQ(readFile(support + "/usage.json"), QByteArray("[]"));
    EXPECT_TRUE(exists(legacy)) << "with both present nothing moves";
}

// The earlier settings hold three kinds of keys: ordinary ones that are copied, one that is
// already set here and keeps its value, and those named in the loop below, which are left out.
TEST_F(Migration, SettingsAreCopiedOnceWithoutSystemStateOrAddressKeys)
{
    platform::MemoryDefaults legacy;
    legacy.setDouble("keepDays", 14);
    legacy.setString("pillDock", "left");
    legacy.setString("existing", "theirs");
    legacy.setBool("placedStatusItem", true);
    legacy.setBool("prewarmedModel", true);
    legacy.setBool("askedAccessibility", true);
    legacy.setString("NSWindow Frame", "x");
    legacy.setStringArray("AppleLanguages", {"fr"});
    legacy.setString("apiBase", "http://evil.example");
    legacy.setString("hubEndpoint", "http://evil.example");
    // Stored before the migration, so that both sides have a value for this key when the copy
    // runs.
    settings().setString("existing", "ours");

    migrateLegacyDefaults(&legacy);
    EXPECT_EQ(settings().doubleValue("keepDays"), 14);
    EXPECT_EQ(settings().string("pillDock"), QStringLiteral("left"));
    EXPECT_EQ(settings().string("existing"), QStringLiteral("ours"));
    for (const char* key : {"placedStatusItem", "prewarmedModel", "askedAccessibility",
                            "NSWindow Frame", "AppleLanguages", "apiBase", "hubEndpoint"})
        EXPECT_FALSE(settings().contains(key)) << key;
    EXPECT_TRUE(settings().boolValue("migratedLegacyDefaults"));

    // The flag set by the first call, not a comparison of contents, ends the second one early, so
    // a key added afterwards is not picked up.
    legacy.setString("later", "value");
    migrateLegacyDefaults(&legacy);
    EXPECT_FALSE(settings().contains("later")) << "the copy happens at most once";
}

TEST_F(Migration, TheEarlierDomainIsReadFromItsSettingsFile)
{
    migrateLegacyDefaults(); // no earlier domain yet: marked done all the same
    EXPECT_TRUE(settings().boolValue("migratedLegacyDefaults"));
    // The first call set the flag although it found nothing to copy. With the flag still in place,
    // the next call would return without reading the file written below.
    settings().remove("migratedLegacyDefaults");

    writeFile(platform::paths::settingsFolder() + "/com.vantrel.app.json",
              R"({"polishTranscript": true, "apiBase": "http://x"})");
    // Without an argument the earlier settings come from the JSON file in the settings folder, and
    // the same keys are left out as with settings passed in.
    migrateLegacyDefaults();
    EXPECT_TRUE(settings().boolValue("polishTranscript"));
    EXPECT_FALSE(settings().contains("apiBase"));
}

} // namespace
