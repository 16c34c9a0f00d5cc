/*
 * Checks the copy of a transcript that is made for sharing, which leaves out the private
 * "toneNote". The fixture keeps the sources in one temporary folder and points the temp root at
 * another, so copies and sweeps stay within the test. shareCopy has three outcomes: a new file,
 * the source itself when there is no note, or no value when the source cannot be used.
 * removeShareCopy and sweepShareCopies then clean up, and the tests check what they leave alone as
 * much as what they delete.
 */
#include "speech/TranscriptOutput.h"

#include "core/Files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <ctime>

using namespace quillon;

namespace {

class ShareCopy : public testing::Test
{
protected:
    QTemporaryDir m_temp;
    QTemporaryDir m_sessions;
    // Holds the replaced temp root. SetUp points it at m_temp, so a sweep looks at this test's
    // entries and not at the machine's.
    FileHooks m_hooks;

    void SetUp() override { m_hooks.tempRoot = m_temp.path(); }

    QString file(const QString& name, const QByteArray& text)
    {
        const QString path = m_sessions.path() + "/" + name;
        QFile out(path);
        EXPECT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(text);
        return path;
    }

    // Makes a folder that looks `ageSeconds` old. The file goes in first, because creating it
    // would renew the folder's modification time.
    QString entry(const QString& name, qint64 ageSeconds)
    {
        const QString path = m_temp.path() + "/" + name;
        QDir().mkpath(path);
        QFile(path + "/transcript.json").open(QIODevice::WriteOnly);
        const struct timespec times[2] = {{std::time(nullptr) - ageSeconds, 0},
                                          {std::time(nullptr) - ageSeconds, 0}};
        EXPECT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0), 0);
        return path;
    }
};

} // namespace

TEST_F(ShareCopy, DropsOnlyTheNoteInAFreshFolder)
{
    const QString source =
        file("transcript.json", R"({"model":"m","segments":[],"tone":"formal","future":{"a/b":1},)"
                                R"("toneNote":"Never use exclamation marks"})");
    const auto copy = TranscriptOutput::shareCopy(source);
    ASSERT_TRUE(copy);
    EXPECT_NE(*copy, source);
    const QFileInfo info(*copy);
    EXPECT_EQ(info.fileName(), "transcript.json");
    EXPECT_TRUE(info.dir().dirName().startsWith("quillon-share-"));
    // "quillon-share-" is 14 characters long. What follows is a UUID of 36: 32 hex digits and 4
    // hyphens, in upper case.
    const QString uuid = info.dir().dirName().mid(14);
    EXPECT_EQ(uuid.size(), 36);
    EXPECT_EQ(uuid, uuid.toUpper());
    QFile read(*copy);
    ASSERT_TRUE(read.open(QIODevice::ReadOnly));
    const QByteArray text = read.readAll();
    // Written like transcript.json itself: pretty, keys sorted, "/" as it is.
    EXPECT_TRUE(text.contains("\"a/b\""));
    // The source has "model" before "future", so this order can only come from sorting.
    EXPECT_LT(text.indexOf("future"), text.indexOf("model"));
    JsonObject expected{{"future", JsonObject{{"a/b", 1}}},
                        {"model", "m"},
                        {"segments", JsonArray{}},
                        {"tone", "formal"}};
    // Compares the whole object, so the unknown "future" entry must survive and nothing but the
    // note may go.
    EXPECT_EQ(parseJson(text)->toObject(), expected);
    TranscriptOutput::removeShareCopy(*copy, source);
    EXPECT_FALSE(info.dir().exists());
    EXPECT_TRUE(QFileInfo::exists(source));
}

TEST_F(ShareCopy, AFileWithoutANoteIsSharedAsItIs)
{
    const QString source = file("transcript.json", R"({"model":"m","segments":[]})");
    EXPECT_EQ(TranscriptOutput::shareCopy(source), source);
    // With nothing to hide, the copy is the source itself, and removing it must not delete the
    // user's transcript.
    TranscriptOutput::removeShareCopy(source, source);
    EXPECT_TRUE(QFileInfo::exists(source));
    EXPECT_TRUE(QDir(m_temp.path()).isEmpty());
}

TEST_F(ShareCopy, NoCopyOfWhatIsNotAJsonObject)
{
    EXPECT_FALSE(TranscriptOutput::shareCopy(file("a.json", "not json")));
    // Valid JSON, but the note sits inside an array. The answer is no value rather than the
    // source, which would share the note.
    EXPECT_FALSE(TranscriptOutput::shareCopy(file("b.json", R"([{"toneNote":"x"}])")));
    EXPECT_FALSE(TranscriptOutput::shareCopy(m_sessions.path() + "/missing.json"));
}

TEST_F(ShareCopy, ATranscriptThatIsALinkIsNotRead)
{
    QTemporaryDir elsewhere;
    const QString target = elsewhere.filePath("notes.json");
    QFile notes(target);
    ASSERT_TRUE(notes.open(QIODevice::WriteOnly));
    // The target is a proper transcript with a note, so the link is the only reason to refuse it.
    notes.write(R"({"segments":[],"toneNote":"private"})");
    notes.close();
    const QString link = m_sessions.path() + "/transcript.json";
    ASSERT_TRUE(QFile::link(target, link));
    EXPECT_FALSE(TranscriptOutput::shareCopy(link));
    EXPECT_TRUE(QDir(m_temp.path()).isEmpty());
}

TEST_F(ShareCopy, RemovingTouchesOnlyShareFolders)
{
    const QString source = file("transcript.json", R"({"model":"m","segments":[]})");
    TranscriptOutput::removeShareCopy(m_sessions.path() + "/other.json", source);
    EXPECT_TRUE(QFileInfo::exists(source));
}

TEST_F(ShareCopy, SweepRemovesStaleShareAndContributionEntriesOnly)
{
    // Two hours against zero puts the two share folders on either side of the age limit. The vocab
    // folder is the oldest, so only its name can save it.
    const QString staleShare = entry("quillon-share-OLD", 2 * 3600);
    const QString staleContribution = entry("quillon-contrib-upload", 2 * 3600);
    const QString freshShare = entry("quillon-share-NEW", 0);
    const QString otherOld = entry("quillon-vocab-old", 5 * 3600);
    TranscriptOutput::sweepShareCopies();
    EXPECT_FALSE(QFileInfo::exists(staleShare));
    EXPECT_FALSE(QFileInfo::exists(staleContribution));
    EXPECT_TRUE(QFileInfo::exists(freshShare));
    EXPECT_TRUE(QFileInfo::exists(otherOld));
}

TEST_F(ShareCopy, SweepNeverFollowsALink)
{
    QTemporaryDir outside;
    const QString kept = outside.path() + "/keep.txt";
    QFile(kept).open(QIODevice::WriteOnly);
    const QString link = m_temp.path() + "/quillon-share-LINK";
    ASSERT_TRUE(QFile::link(outside.path(), link));
    // The link itself is dated two hours back. Without AT_SYMLINK_NOFOLLOW the times would go to
    // the folder it points to.
    const struct timespec old[2] = {{std::time(nullptr) - 7200, 0}, {std::time(nullptr) - 7200, 0}};
    ::utimensat(AT_FDCWD, QFile::encodeName(link).constData(), old, AT_SYMLINK_NOFOLLOW);
    TranscriptOutput::sweepShareCopies();
    EXPECT_TRUE(QFileInfo::exists(kept));
}
