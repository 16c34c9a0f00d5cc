// The session readers of the paste commands open only regular files within the session files'
// limit, and say why a file was not read.
#include "diagnostics/paste/PasteCommands.h"

#include "core/Files.h"
#include "services/SessionFiles.h"
#include "tests/support/SpecialFiles.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace quillon;
using quillon::diagnostics::readSessionText;

// One path is used throughout: each stage puts another kind of entry there and clears printed
// first, so the lines compared come from a single read.
TEST(PasteCommandReaders, ASessionFileIsReadOnlyWhenRegularAndWithinTheLimit)
{
    QTemporaryDir folder;
    const QString path = QDir(folder.path()).filePath(SessionFiles::kSession);
    QStringList printed;
    const auto print = [&printed](const QString& line) { printed.append(line); };

    ASSERT_TRUE(writeAtomically(path, "Press this button.\n"));
    EXPECT_EQ(readSessionText(folder.path(), print), "Press this button.\n");
    EXPECT_TRUE(printed.isEmpty());

    // The general line that follows every failed read. A specific reason, when there is one, is
    // printed before it, and the comparisons below fix that order.
    const QString unread = QStringLiteral("读不到 ") + path;
    for (const quillon::testing::SpecialFile special : quillon::testing::kSpecialFiles) {
        SCOPED_TRACE(quillon::testing::specialFileName(special));
        printed.clear();
        quillon::testing::placeSpecialFile(path, special);
        EXPECT_EQ(readSessionText(folder.path(), print), std::nullopt);
        // The pipe has a reason of its own; the other special kinds are expected to be refused as
        // symbolic links, whatever they point to.
        const QString why = special == quillon::testing::SpecialFile::Fifo
                                ? " is not a regular file"
                                : " is a symbolic link";
        EXPECT_EQ(printed, QStringList({path + why, unread}));
    }
    // Nor through a link to an ordinary file elsewhere: the session's text is its own file.
    printed.clear();
    QTemporaryDir elsewhere;
    ASSERT_TRUE(writeAtomically(elsewhere.filePath("notes.md"), "private notes\n"));
    // QFile::link does not overwrite an existing entry, so the path has to be free before the link
    // is made.
    QFile::remove(path);
    ASSERT_TRUE(QFile::link(elsewhere.filePath("notes.md"), path));
    EXPECT_EQ(readSessionText(folder.path(), print), std::nullopt);
    EXPECT_EQ(printed, QStringList({path + " is a symbolic link", unread}));
    printed.clear();
    // One byte past the limit is the smallest size that must be refused, so an off-by-one in the
    // comparison shows here.
    quillon::testing::placeLargeFile(path, SessionFiles::kTextFileLimitBytes + 1);
    EXPECT_EQ(readSessionText(folder.path(), print), std::nullopt);
    EXPECT_EQ(printed,
              QStringList({path + " is larger than the limit of " +
                               QString::number(SessionFiles::kTextFileLimitBytes) + " bytes",
                           unread}));
    printed.clear();
    // With nothing at the path there is no reason to add, and the general line stands alone.
    QFile::remove(path);
    EXPECT_EQ(readSessionText(folder.path(), print), std::nullopt);
    EXPECT_EQ(printed, QStringList({unread})) << "a missing file needs no second line";
}
