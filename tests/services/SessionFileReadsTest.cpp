/*
 * Checks that session files are read from the session folder itself and never through a link. The
 * fixture sets up two temporary folders, one for the session and one for the link targets, and the
 * tests compare the kind of error each entry gives.
 */
#include "services/SessionFileReads.h"

#include "core/Files.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace quillon::SessionFiles {
namespace {

// A session folder beside a folder of someone else's, which links in the session point into.
class SessionFileReads : public ::testing::Test
{
protected:
    QTemporaryDir m_session;
    QTemporaryDir m_elsewhere;

    QString session() const { return m_session.path(); }
    QString outside(const QString& name) const { return m_elsewhere.filePath(name); }
    void write(const QString& path, QByteArrayView bytes) const
    {
        // A failed ASSERT leaves this helper but not the calling test, which carries on with its
        // next line.
        ASSERT_TRUE(writeAtomically(path, bytes));
    }
    void link(const QString& target, const QString& name) const
    {
        ASSERT_TRUE(QFile::link(target, m_session.filePath(name)));
    }
};

TEST_F(SessionFileReads, OnlyTheFolderOwnRegularFilesAreRead)
{
    write(m_session.filePath(kSession), "Own words.\n");
    write(outside(QStringLiteral("notes.md")), "private notes");
    link(outside(QStringLiteral("notes.md")), kTranscript);
    link(outside(QStringLiteral("absent.md")), kEvents);
    ASSERT_TRUE(QDir(session()).mkdir(kMeta));

    // Failure nullopt means that the read succeeds. An entry that exists but is no regular file
    // gives Unsupported, even when its link target is missing; NotFound is kept for a name with no
    // entry at all.
    const struct
    {
        QString name;
        std::optional<ErrorKind> failure;
    } cases[] = {
        {kSession, std::nullopt},
        {kTranscript, ErrorKind::Unsupported}, // a link to a readable file
        {kEvents, ErrorKind::Unsupported},     // a dangling link
        {kMeta, ErrorKind::Unsupported},       // a folder
        {kRawEvents, ErrorKind::NotFound},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        // Both readers run on each entry, since the text reader has to refuse the same entries
        // with the same error as the byte reader.
        const Result<QByteArray> bytes = readSessionFile(session(), c.name);
        const Result<QString> text = readSessionText(session(), c.name);
        if (!c.failure) {
            // The result is dereferenced on the next line, so the test must stop here if the read
            // failed.
            ASSERT_TRUE(bytes);
            EXPECT_EQ(*bytes, "Own words.\n");
            ASSERT_TRUE(text);
            EXPECT_EQ(*text, QStringLiteral("Own words.\n"));
            continue;
        }
        EXPECT_TRUE(bytes.failedWith(*c.failure));
        EXPECT_TRUE(text.failedWith(*c.failure));
    }
}

TEST_F(SessionFileReads, ASubfolderCountsOnlyWhenItIsNoLink)
{
    ASSERT_TRUE(QDir(session()).mkdir(kStillScreens));
    EXPECT_TRUE(hasSessionSubfolder(session(), kStillScreens));
    // The real folder has to go first to free its name for the link. The link's target is an
    // existing folder, so the refusal is due to the link alone.
    ASSERT_TRUE(QDir(session()).rmdir(kStillScreens));
    link(m_elsewhere.path(), kStillScreens);
    EXPECT_FALSE(hasSessionSubfolder(session(), kStillScreens));
    EXPECT_FALSE(hasSessionSubfolder(session(), kCancelled));
}

} // namespace
} // namespace quillon::SessionFiles
