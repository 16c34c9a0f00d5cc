/*
 * Exercises the file helpers on a real file system, largely inside temporary folders that delete
 * themselves when the test ends. A write is judged from outside, by the bytes on disk and by a
 * folder listing in which a leftover temporary file would show. Write failures are provoked by a
 * FileHooks object, which acts for as long as it lives, or by a target that cannot be replaced.
 * The root for temporary files is checked by its path and, through lstat, by its type, owner and
 * mode.
 */
#include "core/Files.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <optional>

#include <sys/stat.h>
#include <unistd.h>

using namespace quillon;

namespace {

// A file that cannot be opened gives a marker text, so a missing file is not mistaken for an empty
// one.
QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// Hidden names are listed too, so a temporary file whose name starts with a dot would not go
// unnoticed.
QStringList entries(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
}

} // namespace

TEST(WriteAtomically, ReplacesTheWholeFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("a.json");
    ASSERT_TRUE(writeAtomically(path, "first version, rather long"));
    // The second text is shorter than the first on purpose: overwriting in place without
    // truncating would leave the tail of the first behind.
    ASSERT_TRUE(writeAtomically(path, "second"));
    EXPECT_EQ(readAll(path), "second");
    EXPECT_EQ(entries(dir.path()), QStringList{"a.json"});
}

TEST(WriteAtomically, AFailedWriteLeavesTheOldFileAndNoTemporary)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("a.json");
    ASSERT_TRUE(writeAtomically(path, "kept"));
    {
        FileHooks hooks;
        // The hook is asked with a count of bytes and refuses from 65536 on, so the 1 MiB write
        // below breaks off partway.
        hooks.allowWrite = [](qsizetype written) { return written < (1 << 16); };
        const auto result = writeAtomically(path, QByteArray(1 << 20, 'x'));
        EXPECT_FALSE(result);
        EXPECT_FALSE(result.error().message.isEmpty());
    }
    // Read after the hooks have gone out of scope, so they cannot affect what is checked here.
    EXPECT_EQ(readAll(path), "kept");
    EXPECT_EQ(entries(dir.path()), QStringList{"a.json"});
}

TEST(WriteAtomically, WritesPiecesInOrderAndFailsInAnyOfThem)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("a.bin");
    const QByteArray first(1 << 16, 'a'), second(1 << 16, 'b');
    // The views own no bytes, so both arrays must outlive them. The empty piece in the middle must
    // add nothing and must not end the write early.
    const QByteArrayView pieces[] = {first, {}, second};
    ASSERT_TRUE(writeAtomically(path, pieces));
    EXPECT_EQ(readAll(path), first + second);

    ASSERT_TRUE(writeAtomically(path, "kept"));
    {
        // The hook counts the bytes of the whole file: it stops the write inside the last piece.
        FileHooks hooks;
        // The first piece alone is 65536 bytes, so a count restarted for each piece would let far
        // more of the file through before refusing.
        hooks.allowWrite = [](qsizetype written) { return written < (1 << 16); };
        EXPECT_FALSE(writeAtomically(path, pieces));
    }
    EXPECT_EQ(readAll(path), "kept");
    EXPECT_EQ(entries(dir.path()), QStringList{"a.bin"});
}

TEST(WriteAtomically, AFailedRenameLeavesNoTemporary)
{
    QTemporaryDir dir;
    const QString target = dir.filePath("folder");
    // A plain file cannot be renamed over a folder, so the write gets as far as its last step and
    // fails there.
    ASSERT_TRUE(QDir().mkpath(target + "/inside"));
    EXPECT_FALSE(writeAtomically(target, "x"));
    EXPECT_EQ(entries(dir.path()), QStringList{"folder"});
}

TEST(WriteAtomically, AppliesTheMode)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("secret");
    ASSERT_TRUE(writeAtomically(path, "x", 0600));
    struct stat info
    {
    };
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &info), 0);
    // The mask drops the file type bits that st_mode also carries and leaves the permissions.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST(RemoveTree, RemovesALinkButNotWhatItPointsTo)
{
    QTemporaryDir dir;
    const QString outside = dir.filePath("outside");
    ASSERT_TRUE(QDir().mkpath(outside));
    ASSERT_TRUE(writeAtomically(outside + "/keep.txt", "keep"));
    const QString tree = dir.filePath("tree");
    ASSERT_TRUE(QDir().mkpath(tree));
    // The link leads out of the tree. A removal that followed it would delete keep.txt, which lies
    // beside the tree and not in it.
    ASSERT_TRUE(QFile::link(outside, tree + "/link"));
    ASSERT_TRUE(removeTree(tree));
    EXPECT_FALSE(QFile::exists(tree));
    EXPECT_EQ(readAll(outside + "/keep.txt"), "keep");
}

TEST(PrivateTempRoot, IsAPrivateFolderOfOurs)
{
    const QString root = privateTempRoot();
    struct stat info
    {
    };
    // lstat looks at the path itself, so a symbolic link to a folder would not pass the folder
    // check.
    ASSERT_EQ(::lstat(QFile::encodeName(root).constData(), &info), 0);
    EXPECT_TRUE(S_ISDIR(info.st_mode));
    EXPECT_EQ(info.st_uid, ::getuid());
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    // Asking again must give the same path, since callers in one process have to agree on the
    // root.
    EXPECT_EQ(privateTempRoot(), root);
}

// Without a runtime folder, the shared name "<tmp>/quillon-<uid>" may be taken first by a folder
// that is not ours alone: another user's (made before we started), or one open to everyone.
// Every start must then still find one and the same private folder, never the taken one.
TEST(PrivateTempRoot, ASharedNameTakenByAFolderNotOursAloneLeavesEveryStartInOnePlace)
{
    struct Case
    {
        const char* label;
        uid_t owner;
        unsigned mode;
    };
    // Only a superuser can give a folder to another user; anyone can leave one open.
    const uid_t other = ::getuid() == 0 ? 65534 : ::getuid();
    const Case cases[] = {{"another user's, open to all", other, 0777},
                          {"another user's, closed", other, 0700},
                          {"ours, open to all", ::getuid(), 0777}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        QTemporaryDir tmp, cache;
        const QByteArray taken =
            QFile::encodeName(tmp.path()) + "/quillon-" + QByteArray::number(::getuid());
        ASSERT_EQ(::mkdir(taken.constData(), 0700), 0);
        // The mode is set in a separate step because mkdir applies the umask, which could strip
        // bits from 0777.
        ASSERT_EQ(::chmod(taken.constData(), c.mode), 0);
        // A group of -1 tells chown to leave the group as it is.
        ASSERT_EQ(::chown(taken.constData(), c.owner, gid_t(-1)), 0);
        const TempRootPlaces places{.runtime = {}, .temporary = tmp.path(), .cache = cache.path()};
        const QString first = findPrivateTempRoot(places);
        // The same places are searched twice, the second time with whatever the first search left
        // on disk, as a later start would find them.
        EXPECT_EQ(findPrivateTempRoot(places), first) << "a second start went elsewhere";
        EXPECT_NE(QFile::encodeName(first), taken);
        EXPECT_TRUE(first.startsWith(cache.path())) << first.toStdString();
        struct stat info
        {
        };
        ASSERT_EQ(::lstat(QFile::encodeName(first).constData(), &info), 0);
        EXPECT_TRUE(S_ISDIR(info.st_mode));
        EXPECT_EQ(info.st_uid, ::getuid());
        EXPECT_EQ(info.st_mode & 0777, 0700u);
    }
}

TEST(PrivateTempRoot, TakesTheRuntimeFolderThenTheSharedName)
{
    QTemporaryDir runtime, tmp, cache;
    // The runtime folder has to be closed to others before it is accepted, so the mode is set here
    // and not left to the temporary folder's default.
    ASSERT_EQ(::chmod(QFile::encodeName(runtime.path()).constData(), 0700), 0);
    // The shared name carries the user id because several users may use the same temporary folder;
    // the name inside the runtime folder needs none.
    const QString shared = tmp.path() + QStringLiteral("/quillon-") + QString::number(::getuid());
    EXPECT_EQ(findPrivateTempRoot({runtime.path(), tmp.path(), cache.path()}),
              runtime.path() + QStringLiteral("/quillon"));
    EXPECT_EQ(findPrivateTempRoot({{}, tmp.path(), cache.path()}), shared);
    // A runtime folder open to others is passed over.
    ASSERT_EQ(::chmod(QFile::encodeName(runtime.path()).constData(), 0755), 0);
    // The runtime folder was good enough a moment ago, so its mode is looked at again on each
    // search and an earlier choice is not remembered.
    EXPECT_EQ(findPrivateTempRoot({runtime.path(), tmp.path(), cache.path()}), shared);
}

TEST(ReadRegularFile, ReadsOnlyRegularFilesWithinTheLimit)
{
    QTemporaryDir dir;
    const QString small = dir.filePath("small");
    ASSERT_TRUE(writeAtomically(small, "12345"));
    const QString fifo = dir.filePath("fifo");
    // Opening a FIFO for reading normally waits for a writer, and this one never gets one: a
    // blocking open would hang the test.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString zeroLink = dir.filePath("zero");
    // The link has an ordinary name in an ordinary folder, so the refusal must come from what it
    // leads to.
    ASSERT_EQ(::symlink("/dev/zero", QFile::encodeName(zeroLink).constData()), 0);

    struct Case
    {
        const char* name;
        QString path;
        qint64 limit;
        std::optional<ErrorKind> error; // none: the bytes are read
        const char* errorMentions;
    };
    // The limit is inclusive: five bytes pass a limit of 5 and fail a limit of 4. The device rows
    // would never finish if reading came before the check of the file's type.
    const Case cases[] = {
        {"a file within the limit", small, 5, std::nullopt, ""},
        {"a file one byte over", small, 4, ErrorKind::TooLarge, "limit of 4 bytes"},
        {"a missing file", dir.filePath("none"), 5, ErrorKind::NotFound, "none"},
        {"a FIFO without a writer does not block", fifo, 5, ErrorKind::Unsupported,
         "not a regular file"},
        {"a device that never ends", "/dev/zero", 5, ErrorKind::Unsupported, "not a regular file"},
        {"a link to a device", zeroLink, 5, ErrorKind::Unsupported, "not a regular file"},
        {"a folder", dir.path(), 5, ErrorKind::Unsupported, "not a regular file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Result<QByteArray> read = readRegularFile(c.path, c.limit);
        // An empty optional means success is expected, so the negation turns the expected error
        // into the expected outcome.
        ASSERT_EQ(read.ok(), !c.error);
        if (read) {
            EXPECT_EQ(*read, "12345");
            // A successful read has no error to look at, so the checks below are skipped.
            continue;
        }
        EXPECT_EQ(read.error().kind, *c.error);
        EXPECT_TRUE(read.error().message.contains(c.path));
        EXPECT_TRUE(read.error().message.contains(QString::fromUtf8(c.errorMentions)))
            << read.error().message.toStdString();
    }
}

TEST(ReadUtf8File, TakesOnlyWholeValidUtf8)
{
    QTemporaryDir dir;
    struct Case
    {
        const char* name;
        QByteArray bytes;
        std::optional<QString> text;
    };
    // The byte c3 opens a two-byte sequence and is cut off by the end of the file; e9 is é in
    // Latin-1 but opens a three-byte sequence in UTF-8. The literal with ff is split because a
    // following b would be read as another hex digit of the escape.
    const Case cases[] = {
        {"plain and multi-byte text", "caf\xc3\xa9 \xe5\xad\x97", QString::fromUtf8("café 字")},
        {"an empty file", "", QString()},
        {"a byte that is no UTF-8 inside",
         "a\xff"
         "b",
         std::nullopt},
        {"a sequence cut at the end", "caf\xc3", std::nullopt},
        {"a lone Latin-1 byte at the end", "caf\xe9", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir.filePath("text");
        ASSERT_TRUE(writeAtomically(path, c.bytes));
        const Result<QString> text = readUtf8File(path, 64);
        ASSERT_EQ(text.ok(), c.text.has_value());
        if (text)
            EXPECT_EQ(*text, *c.text);
        else
            EXPECT_EQ(text.error().kind, ErrorKind::Malformed);
    }
    // The file still holds the last row's four bytes, which are not valid UTF-8. With a limit of 2
    // the error is about the size, so the limit is applied before the text is checked.
    const Result<QString> overTheLimit = readUtf8File(dir.filePath("text"), 2);
    ASSERT_FALSE(overTheLimit);
    EXPECT_EQ(overTheLimit.error().kind, ErrorKind::TooLarge);
}

TEST(FreeSetAsidePath, TakesTheFirstUnusedNumber)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("usage.json");
    // The number goes before the suffix, and the file to be set aside need not exist. The call
    // picks a name without reserving it: the number moves on once a file with that name is there.
    EXPECT_EQ(freeSetAsidePath(path), dir.filePath("usage.unreadable-1.json"));
    ASSERT_TRUE(writeAtomically(dir.filePath("usage.unreadable-1.json"), "x"));
    EXPECT_EQ(freeSetAsidePath(path), dir.filePath("usage.unreadable-2.json"));
}
