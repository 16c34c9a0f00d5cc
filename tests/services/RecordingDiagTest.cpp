/*
 * Checks the diagnostic record of one recording: its starting values, its stage times, the JSON
 * file it writes and the masking of error texts. A RecordingDiag takes its start time when
 * constructed, so the tests advance the virtual clock before or after that point to get exact
 * numbers. Most results are read back through lockedSnapshot, and the file format is compared byte
 * for byte.
 */
#include "services/RecordingDiag.h"
#include "services/AppVersion.h"

#include "ServicesTestSupport.h"

#include "core/Text.h"
#include "core/VirtualTime.h"

using namespace quillon;
using quillon::test::readFile;
using quillon::test::writeFile;

namespace {

class RecordingDiagTest : public quillon::test::SandboxTest
{
protected:
    // Builds the path without creating the folder; a test that needs it on disk has to call mkpath
    // itself.
    QString folder(const QString& name) const { return home() + "/.quillon/" + name; }
    VirtualTime m_time; // 2026-01-01T00:00:00Z
};

TEST_F(RecordingDiagTest, AFreshSnapshotHoldsTheFourInitialValuesAndTheTimings)
{
    RecordingDiag diag;
    const JsonObject snapshot = diag.lockedSnapshot();
    QStringList keys;
    for (const auto& member : snapshot.members())
        keys.append(member.key);
    // Sorting keeps the comparison independent of the order in which the snapshot lists its
    // members. "started_at" and "version" are not among them, although the written file has both.
    keys.sort();
    EXPECT_EQ(keys,
              (QStringList{"elapsed_ms", "paste", "polish", "stages_ms", "target", "transcriber"}));
    EXPECT_EQ(snapshot["transcriber"], JsonValue("none"));
    EXPECT_EQ(snapshot["polish"], JsonValue("skipped"));
    EXPECT_EQ(snapshot["paste"], JsonValue("none"));
    EXPECT_EQ(snapshot["target"], JsonValue("agent"));
    EXPECT_TRUE(snapshot["stages_ms"].toObject().isEmpty());
}

// Stage times count from the construction of the record. The second call comes at 0.2505 + 1.0 =
// 1.2505 s, stored as 1250 whole milliseconds, and replaces the entry made at 0.2505 s.
TEST_F(RecordingDiagTest, ARepeatedStageKeepsTheLatestTime)
{
    RecordingDiag diag;
    m_time.advance(0.2505);
    diag.stage("polish");
    m_time.advance(1.0);
    diag.stage("polish");
    EXPECT_EQ(diag.lockedSnapshot()["stages_ms"]["polish"], JsonValue(std::int64_t(1250)));
}

TEST_F(RecordingDiagTest, TheFileHasSortedKeysEscapedSlashesAndAnIsoDate)
{
    // 3661 seconds pass before construction, which gives the start time 01:01:01. The stage then
    // falls at 1500 ms, and the write 250 ms later gives an "elapsed_ms" of 1750.
    m_time.advance(3600 + 61);
    RecordingDiag diag;
    m_time.advance(1.5);
    diag.stage("stop");
    diag.set("paste_focus_app", "a/b");
    diag.set("duration_s", 2.5);
    diag.set("focus_moved", true);
    m_time.advance(0.25);
    QDir().mkpath(folder("abcd"));
    diag.write(folder("abcd"));
    const QByteArray expected = "{\n"
                                "  \"duration_s\" : 2.5,\n"
                                "  \"elapsed_ms\" : 1750,\n"
                                "  \"focus_moved\" : true,\n"
                                "  \"paste\" : \"none\",\n"
                                "  \"paste_focus_app\" : \"a\\/b\",\n"
                                "  \"polish\" : \"skipped\",\n"
                                "  \"stages_ms\" : {\n"
                                "    \"stop\" : 1500\n"
                                "  },\n"
                                "  \"started_at\" : \"2026-01-01T01:01:01Z\",\n"
                                "  \"target\" : \"agent\",\n"
                                "  \"transcriber\" : \"none\",\n"
                                "  \"version\" : \"" +
                                appVersion().toUtf8() +
                                "\"\n"
                                "}";
    EXPECT_EQ(readFile(folder("abcd") + "/.diag.json"), expected);
}

// write does not create its target folder, so a session deleted in the meantime is not brought
// back by its diagnostics.
TEST_F(RecordingDiagTest, WritingIntoAVanishedFolderCreatesNothing)
{
    RecordingDiag diag;
    diag.write(folder("gone"));
    EXPECT_FALSE(QFileInfo::exists(folder("gone")));
}

TEST_F(RecordingDiagTest, MaskedTextsShowHomeAsTildeAreCutAndNeverLeakAVendorName)
{
    RecordingDiag diag;
    // After "~" the vendor name starts 298 characters in: a cut before masking would leave "So".
    const QString text = home() + "/x " + QString(294, u'a') + "Soniox" + QString(400, u'b');
    diag.setMasked(text, "polish_error");
    const QString stored = diag.lockedSnapshot()["polish_error"].toString();
    // The name is first replaced by "provider" and the text cut afterwards: 4 + 294 characters
    // leave room for two more, the "pr" of the replacement.
    EXPECT_EQ(stored, QString("~/x " + QString(294, u'a') + "pr"));
    EXPECT_EQ(text::graphemeCount(stored), 300);
}

// The names appear in mixed, lower and upper case and are all replaced. The Chinese characters
// take three bytes each in UTF-8, so a limit counted in bytes would cut the text far too early.
TEST_F(RecordingDiagTest, MaskingCountsCharactersNotBytesAndMasksEveryName)
{
    const QString text =
        QString(10, u'说') + " ElevenLabs, whisper and GROQ " + QString(400, u'字');
    const QString masked = maskErrorText(text);
    EXPECT_TRUE(masked.startsWith(QString(10, u'说') + " provider, provider and provider "));
    EXPECT_EQ(text::graphemeCount(masked), 300);
}

TEST_F(RecordingDiagTest, CurrentIsSharedUntilCleared)
{
    auto diag = std::make_shared<RecordingDiag>();
    RecordingDiag::setCurrent(diag);
    EXPECT_EQ(RecordingDiag::current(), diag);
    // The current record is static and would outlive this test, so it is cleared both to check
    // that and to leave nothing behind for later tests in the process.
    RecordingDiag::setCurrent(nullptr);
    EXPECT_EQ(RecordingDiag::current(), nullptr);
}

} // namespace
