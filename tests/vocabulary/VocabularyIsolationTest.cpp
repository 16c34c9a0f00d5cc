// Isolation of diagnostic runs: owner marks, the stale sweep, isolated stores and their discard.
#include "VocabularyFixture.h"

#include "core/Files.h"
#include "platform/Paths.h"
#include "platform/Process.h"
#include "vocabulary/VocabularyIsolation.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace quillon;

namespace {

// The tests build folders and settings files with chosen names, owners and ages inside a
// redirected temp root and home, run the sweep, and look at what is left. A folder's owner is a
// process id, taken from its owner.pid or, for one name prefix, from the name itself. A valid
// owner decides by whether that process is alive; without one, age decides. The last test makes
// real isolated stores, which mark their folders with the current process, and follows them
// through the registry until they are discarded. The write helper creates missing parent folders,
// and its ASSERT_TRUE ends only the helper.
void write(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

// Sets the item's own modification time (not a link's target) to `minutes` ago.
void age(const QString& path, int minutes)
{
    const timeval now = [] {
        timeval t{};
        ::gettimeofday(&t, nullptr);
        return t;
    }();
    // Whole seconds are enough here: 31 minutes sets the time back by 1860 s.
    const timeval then{now.tv_sec - minutes * 60, 0};
    const timeval times[2] = {then, then};
    // lutimes() changes a link itself, where utimes() would follow it and age the target.
    ASSERT_EQ(::lutimes(QFile::encodeName(path).constData(), times), 0);
}

qint64 deadPid()
{
    // The child leaves through _exit(), which skips the exit handlers and buffered output it
    // shares with the test process. Waiting for it matters too, since an unreaped child still
    // exists as a process and its id would look alive.
    const pid_t child = ::fork();
    if (child == 0)
        ::_exit(0);
    ::waitpid(child, nullptr, 0);
    return child;
}

TEST(VocabularyIsolation, TheOwnerOfAFolder)
{
    QTemporaryDir root;
    // No value in ownerFile means that no owner.pid is written, while "" writes an empty one. The
    // out-of-range row exceeds the 32-bit maximum of 2147483647. In the "456x" row the name is no
    // number, yet the mark gives 9; in the "31" row the mark is unusable and the name gives 31.
    // The "1E2F" suffix belongs to the other prefix and is not read as an id.
    struct Case
    {
        const char* name;
        QString folder;
        std::optional<QByteArray> ownerFile;
        std::optional<qint32> expected;
    } cases[] = {
        {"owner.pid between spaces and line ends", "Quillon-vocab-selftest-A", " \n123\r\n ", 123},
        {"a sign is allowed", "Quillon-vocab-selftest-B", "+77", 77},
        {"not a number", "Quillon-vocab-selftest-C", "12a", std::nullopt},
        {"empty", "Quillon-vocab-selftest-D", "", std::nullopt},
        {"out of range", "Quillon-vocab-selftest-E", "99999999999", std::nullopt},
        {"zero and negative ids own nothing", "Quillon-vocab-selftest-F", "-1", std::nullopt},
        {"a self-test folder's name", "Quillon-vocab-store-test-456", std::nullopt, 456},
        {"owner.pid wins over the name", "Quillon-vocab-store-test-456x", "9", 9},
        {"the self-test prefix alone", "Quillon-vocab-store-test-", std::nullopt, std::nullopt},
        {"a broken owner.pid falls back to the name", "Quillon-vocab-store-test-31", "x", 31},
        {"an isolated folder without a mark", "Quillon-vocab-selftest-1E2F", std::nullopt,
         std::nullopt},
    };
    for (const Case& c : cases) {
        const QString folder = root.filePath(c.folder);
        QDir().mkpath(folder);
        if (c.ownerFile)
            write(folder + "/owner.pid", *c.ownerFile);
        EXPECT_EQ(isolatedFolderOwner(folder), c.expected) << c.name;
    }
}

// The hooks and the sandbox point the sweep at two temporary folders, so it does not touch the
// real temp and settings folders. The sandbox takes home's path, so home must be declared before
// it.
struct SweepFixture
{
    QTemporaryDir temporary;
    QTemporaryDir home;
    FileHooks hooks;
    platform::paths::ScopedSandbox sandbox{home.path()};
    SweepFixture() { hooks.tempRoot = temporary.path(); }

    QString temp(const QString& name) const { return temporary.filePath(name); }
    // The folder is asked for on each call, while the sandbox is in place, so the path lies in the
    // redirected home.
    QString settingsFile(const QString& name) const
    {
        return platform::paths::settingsFolder() + u'/' + name;
    }
};

TEST(VocabularyIsolation, TheSweepKeepsLiveOwnersAndRemovesWhatTheDeadLeft)
{
    SweepFixture f;
    const QByteArray self = QByteArray::number(platform::process::currentPid());
    const QByteArray dead = QByteArray::number(deadPid());
    const QByteArray init = "1"; // exists, whoever owns it
    QTemporaryDir elsewhere;
    write(elsewhere.filePath("precious"), "keep");

    // Owner comes before age: a live owner keeps a folder of 120 minutes, and a dead one loses it
    // after 1. With no owner, or the invalid id 0, the limit falls between 29 and 31 minutes.
    // "Another-folder" stays despite its dead owner because its name does not match.
    struct Entry
    {
        const char* name;
        std::optional<QByteArray> owner;
        int minutesOld;
        bool kept;
    } entries[] = {
        {"Quillon-vocab-selftest-self", self, 120, true},
        {"Quillon-vocab-selftest-live", init, 120, true},
        {"Quillon-vocab-selftest-dead", dead, 1, false},
        {"quillon-contrib-check-dead", dead, 1, false},
        {"Quillon-vocab-store-test-young", std::nullopt, 29, true},
        {"Quillon-vocab-store-test-old", std::nullopt, 31, false},
        {"Quillon-vocab-selftest-invalid", "0", 31, false},
        {"Another-folder", dead, 120, true},
    };
    for (const Entry& e : entries) {
        QDir().mkpath(f.temp(e.name));
        if (e.owner)
            write(f.temp(e.name) + "/owner.pid", *e.owner);
        // Ageing has to come last, because writing owner.pid into the folder sets its modification
        // time to now.
        age(f.temp(e.name), e.minutesOld);
    }
    // A link with a matching name is never followed nor removed.
    ASSERT_EQ(::symlink(QFile::encodeName(elsewhere.path()).constData(),
                        QFile::encodeName(f.temp("Quillon-vocab-selftest-link")).constData()),
              0);
    age(f.temp("Quillon-vocab-selftest-link"), 120);

    // Settings files carry no owner, so name and age decide. "Quillon.selftest.x" is old enough
    // but lacks the .json ending, and "quillon.mac.json" lacks a matching prefix.
    struct Setting
    {
        const char* name;
        int minutesOld;
        bool kept;
    } settings[] = {
        {"Quillon.selftest.x.json", 29, true},
        {"Quillon.selftest.x2.json", 31, false},
        {"Quillon.vocab-store-test.main.json", 31, false},
        {"Quillon.selftest.x", 31, true},
        {"quillon.mac.json", 300, true},
    };
    for (const Setting& s : settings) {
        write(f.settingsFile(s.name), "{}");
        age(f.settingsFile(s.name), s.minutesOld);
    }

    // Another user's folder is never ours to remove (only a privileged run can make one).
    const QString foreign = f.temp("Quillon-vocab-selftest-foreign");
    QDir().mkpath(foreign);
    write(foreign + "/owner.pid", dead);
    // The dead owner would otherwise make this folder due for removal, so only its user can save
    // it. Without the privilege chown() fails, the folder remains ours, and the check below is
    // skipped.
    const bool madeForeign = ::chown(QFile::encodeName(foreign).constData(), 65534, 65534) == 0;

    removeStaleSelfCheckFiles();

    if (madeForeign) {
        EXPECT_TRUE(QFileInfo::exists(foreign));
    }
    for (const Entry& e : entries)
        EXPECT_EQ(QFileInfo::exists(f.temp(e.name)), e.kept) << e.name;
    for (const Setting& s : settings)
        EXPECT_EQ(QFileInfo::exists(f.settingsFile(s.name)), s.kept) << s.name;
    // Both ends are checked: the link is still there, and the file in the folder it points to was
    // not deleted through it.
    EXPECT_TRUE(QFileInfo(f.temp("Quillon-vocab-selftest-link")).isSymLink());
    EXPECT_TRUE(QFileInfo::exists(elsewhere.filePath("precious")));
}

TEST(VocabularyIsolation, IsolatedStoresLiveInTheirOwnMarkedFoldersUntilDiscarded)
{
    SweepFixture f;
    // The registry belongs to the whole process, so the counts below are taken relative to what it
    // already held.
    const auto before = VocabularyStore::isolatedStores().size();
    auto first = VocabularyStore::isolatedForSelfCheck();
    auto second = VocabularyStore::isolatedForSelfCheck();
    ASSERT_TRUE(first->scratch() && second->scratch());
    EXPECT_NE(*first->scratch(), *second->scratch());
    for (const auto& store : {first, second}) {
        const QString folder = *store->scratch();
        EXPECT_TRUE(QDir(folder).dirName().startsWith("Quillon-vocab-selftest-"));
        // The prefix "Quillon-vocab-selftest-" has 23 characters. The rest must equal its own
        // upper-case form, so it holds no lower-case letter.
        EXPECT_EQ(QDir(folder).dirName().mid(23), QDir(folder).dirName().mid(23).toUpper());
        EXPECT_EQ(isolatedFolderOwner(folder), platform::process::currentPid());
        EXPECT_TRUE(store->file().startsWith(folder));
    }
    const auto registered = VocabularyStore::isolatedStores();
    ASSERT_EQ(registered.size(), before + 2);
    // New stores are appended in the order they were made, so the first of the two sits at index
    // before.
    EXPECT_EQ(registered[before], first);
    EXPECT_EQ(registered[before + 1], second);

    first->setTerms({"Scratch"});
    EXPECT_TRUE(QFileInfo::exists(*first->scratch() + "/vocabulary.enc"));
    EXPECT_TRUE(QFileInfo::exists(*first->scratch() + "/vocabulary.key"));
    removeStaleSelfCheckFiles();
    // The mark names this process, which is alive, so the sweep leaves the folder alone.
    EXPECT_TRUE(QFileInfo::exists(*first->scratch())) << "our own folders stay";

    VocabularyStore::discardIsolated(first);
    // The second call must have no effect: the count below drops by one, not two.
    VocabularyStore::discardIsolated(first);
    // The shared pointer keeps the store object alive after the discard, and its scratch path can
    // still be read although the folder is gone.
    EXPECT_FALSE(QFileInfo::exists(*first->scratch()));
    EXPECT_EQ(VocabularyStore::isolatedStores().size(), before + 1);

    quillon::testing::VocabularyFixture plain;
    // A store that was never registered is passed in as well, to show that the call copes with one
    // that is not isolated.
    VocabularyStore::discardIsolated(plain.newStore());
    VocabularyStore::discardAllIsolated();
    EXPECT_FALSE(QFileInfo::exists(*second->scratch()));
    EXPECT_EQ(VocabularyStore::isolatedStores().size(), before);
}

} // namespace
