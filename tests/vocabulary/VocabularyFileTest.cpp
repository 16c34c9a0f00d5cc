// The sealed vocabulary file: its format, what happens to files that do not open, and what it
// must never reveal.
#include "VocabularyFixture.h"

#include "vocabulary/VocabularyCipher.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QLocale>

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace quillon;
using quillon::testing::VocabularyFixture;
using Lists = VocabularyLists;

namespace {

// The tests plant files on disk, or let one store write them, and then open a new store over the
// same folder to see what it makes of them. A sealed file is the four bytes QNV1 followed by a box
// from VocabularyCipher, whose plaintext is the lists as JSON. A file that is refused is moved
// aside under a new name, which frees the path for the next save; if the move fails, the store
// holds its changes instead. The last test works on the cipher alone. Reading a file that cannot
// be opened gives empty bytes, just as an empty file does.
QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// ASSERT_TRUE returns from this helper alone, so after a failed open the calling test is marked as
// failed but runs on. The folder must already exist.
void writeAll(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

// Gives bare names sorted by name, so callers need fixture.path() to read the files.
QStringList setAsideNames(const VocabularyFixture& fixture, const QString& file = "v.enc")
{
    return QDir(fixture.folder.path()).entryList({file + ".unreadable-*"}, QDir::Files, QDir::Name);
}

// A store with a key and one saved file; gives the key.
QByteArray saveOnce(const VocabularyFixture& fixture, const Lists& lists)
{
    auto store = fixture.newStore();
    store->replaceForTesting(lists);
    return readAll(fixture.path("v.key"));
}

// The plaintext is not checked, so a test can make a file that decrypts properly and fails only on
// its content.
QByteArray sealed(const QByteArray& plaintext, const QByteArray& key)
{
    return "QNV1" + *VocabularyCipher::seal(plaintext, key);
}

TEST(VocabularyFile, AFileThatDoesNotOpenIsSetAsideAndTheStoreStartsEmpty)
{
    VocabularyFixture reference;
    const QByteArray key = saveOnce(reference, {{"Term"}});
    const QByteArray good = readAll(reference.path("v.enc"));
    QByteArray tampered = good;
    // Index 20 lies past the four signature bytes, at index 16 of the box. One flipped bit leaves
    // length and signature intact, so only the cipher's authentication can notice it.
    tampered[20] = char(tampered[20] ^ 0x01);
    const QByteArray otherKey(32, 'k');

    // The rows go deeper step by step: signature and length, then authentication, then content.
    // The last three are sealed with the right key, so only their JSON is at fault. One number
    // among the terms rejects the whole file, and the good term "a" is not kept.
    struct Case
    {
        const char* name;
        QByteArray bytes;
    } cases[] = {
        {"empty", {}},
        {"the signature alone", "QNV1"},
        {"another signature", "QNV2" + good.mid(4)},
        {"a box shorter than nonce and tag", "QNV1" + QByteArray(27, 'x')},
        {"a tampered byte", tampered},
        {"sealed under another key", sealed(Lists{{"x"}}.toJson(), otherKey)},
        {"plaintext that is not JSON", sealed("not json", key)},
        {"a list holding a number", sealed(R"({"terms":["a",1]})", key)},
        {"not an object", sealed(R"(["terms"])", key)},
    };
    for (const Case& c : cases) {
        // Each case gets its own folder and settings, so exactly one set-aside file can be
        // expected.
        VocabularyFixture fixture;
        writeAll(fixture.path("v.key"), key);
        writeAll(fixture.path("v.enc"), c.bytes);
        auto store = fixture.newStore();
        EXPECT_TRUE(store->lists().isEmpty()) << c.name;
        // Once the bad file is out of the way nothing stands to be overwritten, so the store
        // counts as readable and may save.
        EXPECT_FALSE(store->isUnreadable()) << c.name;
        const QStringList aside = setAsideNames(fixture);
        ASSERT_EQ(aside.size(), 1) << c.name;
        EXPECT_EQ(readAll(fixture.path(aside.front())), c.bytes) << c.name;
        // The same key seals the next file.
        store->setTerms({"Next"});
        // A new key here would leave a set-aside file that was sealed under the old one impossible
        // to open again.
        EXPECT_EQ(readAll(fixture.path("v.key")), key) << c.name;
        EXPECT_EQ(fixture.newStore()->lists().terms, QStringList{"Next"}) << c.name;
    }
}

TEST(VocabularyFile, MissingFieldsAndNullsReadAsEmptyLists)
{
    VocabularyFixture fixture;
    const QByteArray key = saveOnce(fixture, {{"seed"}});
    // A null list, absent lists and an unknown field are all accepted, unlike a list with an
    // element of the wrong type.
    writeAll(fixture.path("v.enc"), sealed(R"({"terms":["a"],"auto":null,"extra":5})", key));
    EXPECT_EQ(fixture.newStore()->lists(), (Lists{{"a"}}));
}

TEST(VocabularyFile, SetAsideNamesAreNumberedAndEarlierOnesKept)
{
    VocabularyFixture fixture;
    saveOnce(fixture, {{"seed"}});
    // Names of this and the next seconds are taken, so the move must number its name.
    const QDateTime now = QDateTime::currentDateTime();
    // Three names are taken so that the move still meets a used one if the clock passes into the
    // next second or two after now was read.
    for (int second = 0; second < 3; ++second) {
        writeAll(fixture.path("v.enc.unreadable-" +
                              QLocale::c().toString(now.addSecs(second), "yyyyMMdd-HHmmss")),
                 "earlier");
    }
    writeAll(fixture.path("v.enc"), "garbage");
    // The load behind lists() is what moves the file aside.
    fixture.newStore()->lists();
    const QStringList aside = setAsideNames(fixture);
    ASSERT_EQ(aside.size(), 4);
    // A plain name ends in a hyphen and six digits of time, so only a numbered one can end in
    // "-2".
    const auto numbered = std::find_if(aside.cbegin(), aside.cend(),
                                       [](const QString& name) { return name.endsWith("-2"); });
    ASSERT_NE(numbered, aside.cend());
    EXPECT_EQ(readAll(fixture.path(*numbered)), "garbage");
}

TEST(VocabularyFile, AFileThatCannotBeSetAsideIsNeverWrittenOver)
{
    VocabularyFixture fixture;
    // Too long a name for its set-aside name to exist: the move fails.
    const QString name = QString(230, u'v');
    // The file name has 230 + 4 = 234 characters, which fits the usual limit of 255. The set-aside
    // suffix adds 12 for ".unreadable-" and 15 for the time, giving 261, which does not. The key
    // has a short name of its own so that it can still be written.
    auto first = std::make_shared<VocabularyStore>(fixture.path(name + ".enc"),
                                                   VocabularyKeySource::file(fixture.path("k")),
                                                   fixture.settings);
    first->setTerms({"Precious"});
    // Without its key the file can no longer be opened, which sends the next store down the
    // set-aside path.
    QFile::remove(fixture.path("k"));
    const QByteArray before = readAll(fixture.path(name + ".enc"));

    auto store = std::make_shared<VocabularyStore>(fixture.path(name + ".enc"),
                                                   VocabularyKeySource::file(fixture.path("k")),
                                                   fixture.settings);
    EXPECT_TRUE(store->lists().isEmpty());
    // Unlike a file that was moved away, this one still occupies the path, so the store must
    // report itself unreadable and keep the change off the disk.
    EXPECT_TRUE(store->isUnreadable());
    store->setTerms({"Later"});
    EXPECT_EQ(readAll(fixture.path(name + ".enc")), before);
    EXPECT_EQ(store->lists().terms, QStringList{"Later"});
}

TEST(VocabularyFile, RevealsNoWordAndIsPrivate)
{
    VocabularyFixture fixture;
    const QStringList words{"Zorblax", "Kubernetes", "智谱清言", "cloudx", "quuxly"};
    saveOnce(fixture, {words, {"Zorblax"}, {"cloudx"}, {"quuxly"}, {}});
    const QByteArray bytes = readAll(fixture.path("v.enc"));
    ASSERT_TRUE(bytes.startsWith("QNV1"));
    for (const QString& word : words) {
        // size() counts UTF-16 units and not bytes, hence the doubling: "cloudx" has 6 units and
        // gives 12 bytes. The loop below swaps each pair to get the other byte order.
        const QByteArray utf16le(reinterpret_cast<const char*>(word.utf16()), word.size() * 2);
        QByteArray utf16be = utf16le;
        for (qsizetype i = 0; i + 1 < utf16be.size(); i += 2)
            std::swap(utf16be[i], utf16be[i + 1]);
        EXPECT_FALSE(bytes.contains(word.toUtf8())) << word.toStdString();
        EXPECT_FALSE(bytes.contains(utf16le)) << word.toStdString();
        EXPECT_FALSE(bytes.contains(utf16be)) << word.toStdString();
    }
    for (const char* file : {"v.enc", "v.key"}) {
        // This defines a zeroed variable named info, not a new type. The word struct is needed
        // because stat is also the name of a function.
        struct stat info
        {
        };
        ASSERT_EQ(::stat(QFile::encodeName(fixture.path(file)).constData(), &info), 0);
        // The mask drops the file-type bits. What remains must be read and write for the owner and
        // nothing for group or others.
        EXPECT_EQ(info.st_mode & 0777, 0600u) << file;
    }
    EXPECT_EQ(readAll(fixture.path("v.key")).size(), 32);
}

TEST(VocabularyCipher, EveryPartOfTheBoxIsAuthenticated)
{
    const QByteArray key(32, 'a');
    const QByteArray box = *VocabularyCipher::seal("secret list", key);
    EXPECT_EQ(VocabularyCipher::open(box, key), QByteArray("secret list"));
    EXPECT_NE(*VocabularyCipher::seal("secret list", key), box) << "a fresh nonce every time";
    // The first byte, byte 12 and the last byte sample the different parts of the box, so a change
    // in one of them must be enough to make open() fail.
    for (qsizetype at : {qsizetype(0), qsizetype(12), box.size() - 1}) {
        QByteArray tampered = box;
        tampered[at] = char(tampered[at] ^ 0x80);
        EXPECT_FALSE(VocabularyCipher::open(tampered, key)) << "byte " << at;
    }
    EXPECT_FALSE(VocabularyCipher::open(box, QByteArray(32, 'b')));
    EXPECT_FALSE(VocabularyCipher::open(box.left(27), key));
    // An empty plaintext still has a box of its own. The check is that open() returns a value at
    // all, since empty bytes are a valid result and differ from a failure.
    EXPECT_TRUE(VocabularyCipher::open(*VocabularyCipher::seal({}, key), key));
}

} // namespace
