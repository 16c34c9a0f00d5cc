/*
 * Exercises session folder creation, the choice of video and latest session, the guide link and
 * footer text, and transcript decoding, mostly against real files. Tests built on the sandbox
 * fixture change behaviour through hooks objects that are constructed but never passed to the
 * function under test, so a hooks object has to stay alive across the call it affects. Paths come
 * from dataFolder() or home(), and files are written before the call that reads them. Larger rule
 * sets are tables whose rows carry both input and expected result.
 */
#include "services/SessionStore.h"
#include "services/L.h"
#include "services/SessionFiles.h"
#include "services/TranscriptFacts.h"

#include "ServicesTestSupport.h"

#include <QDateTime>

#include <atomic>
#include <barrier>
#include <functional>
#include <thread>

#include <sys/stat.h>

using namespace quillon;
using quillon::test::readFile;
using quillon::test::writeFile;

namespace {

class SessionStore : public quillon::test::SandboxTest
{
protected:
    QString session(const QString& id) const { return dataFolder() + '/' + id; }
    // Sets a file's time so that tests about age need no waiting. QFile changes the time only on
    // an open file, and ReadWrite opens it without truncating the text. A failing ASSERT leaves
    // just this helper: the failure is recorded, but the calling test runs on.
    void setModified(const QString& path, qint64 secondsSinceEpoch)
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.setFileTime(QDateTime::fromSecsSinceEpoch(secondsSinceEpoch),
                                     QFileDevice::FileModificationTime));
    }
};

TEST_F(SessionStore, IdsUseOnlyTheAlphabet)
{
    const QString alphabet = QString::fromLatin1(kSessionIdAlphabet);
    ASSERT_EQ(alphabet.size(), 32);
    QSet<QChar> seen;
    // 3000 ids of 4 letters are 12000 draws, about 375 for each of the 32 letters if they are
    // equally likely, so a letter missing by chance is practically impossible.
    for (int i = 0; i < 3000; ++i) {
        const QString id = drawSessionId();
        ASSERT_EQ(id.size(), 4);
        for (const QChar c : id) {
            ASSERT_TRUE(alphabet.contains(c)) << qPrintable(id);
            seen.insert(c);
        }
    }
    EXPECT_EQ(seen.size(), 32) << "every letter of the alphabet turns up";
}

TEST_F(SessionStore, ANewSessionFolderIsEmptyPrivateAndInTheDataFolder)
{
    // An error becomes an empty path, on which the stat below fails and ends the test.
    const QString folder = newSessionDir().valueOr({});
    EXPECT_EQ(QFileInfo(folder).absolutePath(), dataFolder());
    EXPECT_TRUE(QDir(folder).isEmpty());
    struct stat info;
    ASSERT_EQ(::stat(QFile::encodeName(folder).constData(), &info), 0);
    // The mask strips the file type bits from st_mode, leaving the permissions to compare.
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    // The signature line marks a cache directory by a public convention that backup tools can
    // honour. Creating the session is the step here that leads to the tag, as the test writes none
    // itself.
    EXPECT_TRUE(readFile(dataFolder() + "/CACHEDIR.TAG").startsWith("Signature: 8a477f597d28d172"));
}

TEST_F(SessionStore, AnExistingDataFolderOpenToOthersIsMadePrivate)
{
    struct Case
    {
        const char* name;
        // Whether a folder with mode 0755 is put in place before act runs.
        bool exists;
        std::function<void()> act;
    };
    const auto modeOfDataFolder = [this] {
        struct stat info;
        // A failed stat gives 0, which differs from 0700, so a data folder that was not created
        // fails the row too.
        return ::stat(QFile::encodeName(dataFolder()).constData(), &info) == 0 ? info.st_mode & 0777
                                                                               : 0u;
    };
    for (const Case& row :
         {Case{"at start, an old folder", true, [] { makeDataFolderPrivate(); }},
          Case{"at start, no folder yet", false, [] { makeDataFolderPrivate(); }},
          Case{"with a new session", true, [] { static_cast<void>(newSessionDir()); }}}) {
        SCOPED_TRACE(row.name);
        // The row before leaves a folder that is already 0700; without the removal the next row
        // would prove nothing.
        QDir(dataFolder()).removeRecursively();
        if (row.exists) {
            ASSERT_EQ(::mkdir(QFile::encodeName(dataFolder()).constData(), 0755), 0);
            // mkdir's mode is cut by the process umask and chmod's is not, so this makes the
            // folder 0755 under whatever umask the tests run.
            ASSERT_EQ(::chmod(QFile::encodeName(dataFolder()).constData(), 0755), 0);
        }
        row.act();
        EXPECT_EQ(modeOfDataFolder(), 0700u);
    }
}

TEST_F(SessionStore, ATakenNameMakesAnotherDraw)
{
    // A name counts as taken whether a file or a folder holds it, so both kinds are set up before
    // the free name "cccc" is drawn.
    writeFile(session("aaaa"), "a file, not a folder");
    QDir().mkpath(session("bbbb"));
    QStringList draws = {"aaaa", "bbbb", "cccc"};
    SessionStoreHooks hooks;
    // The list is consumed from the front and captured by reference, which lets the check below
    // see that exactly three draws were made: two collisions and one success.
    hooks.drawId = [&draws] { return draws.takeFirst(); };
    EXPECT_EQ(newSessionDir().valueOr({}), session("cccc"));
    EXPECT_TRUE(draws.isEmpty());
    EXPECT_EQ(readFile(session("aaaa")), QByteArray("a file, not a folder"));
}

TEST_F(SessionStore, EndlessCollisionsEndInAnError)
{
    QDir().mkpath(session("aaaa"));
    SessionStoreHooks hooks;
    // Each draw gives the same taken name, so this test finishes only because newSessionDir()
    // stops retrying after some number of draws.
    hooks.drawId = [] { return QStringLiteral("aaaa"); };
    const Result<QString> made = newSessionDir();
    ASSERT_FALSE(made);
    EXPECT_EQ(made.error().kind, ErrorKind::Unwritable);
    EXPECT_TRUE(made.error().message.startsWith(QStringLiteral("no free session id in ")));
}

TEST_F(SessionStore, AnUnusableDataFolderIsReportedToTheCaller)
{
    // A regular file sits at the data folder's own path, so neither that folder nor a session
    // inside it can be created.
    writeFile(dataFolder(), "not a folder");
    const Result<QString> made = newSessionDir();
    ASSERT_FALSE(made);
    EXPECT_TRUE(made.error().message.startsWith(QStringLiteral("cannot create")));
}

TEST_F(SessionStore, TwoRacingCreatorsNeverShareAFolder)
{
    SessionStoreHooks hooks;
    // Counts the two threads. The barrier holds the first to draw until the other has drawn as
    // well, which makes the collision certain instead of a matter of timing.
    std::barrier bothDrew(2);
    std::atomic<int> next = 0;
    // One counter per thread. Variables of this kind are not captured by the lambda, so each
    // thread reaches its own copy, and the constant initial value means the new threads start at 0
    // without ever running this line.
    thread_local int drawsOfThisThread = 0;
    hooks.drawId = [&]() -> QString {
        // Only a thread's first draw waits. The loser draws again while the winner is already
        // done, and a second wait would then block for ever.
        if (drawsOfThisThread++ == 0) {
            bothDrew.arrive_and_wait(); // both threads now try the same name at once
            return QStringLiteral("same");
        }
        // Reached by a thread that lost "same"; the atomic counter keeps these names distinct,
        // starting with "alt0".
        return QStringLiteral("alt") + QString::number(next++);
    };
    // Each string is written by one thread and read after both joins, so no lock is needed.
    QString first, second;
    std::thread a([&] { first = newSessionDir().valueOr({}); });
    std::thread b([&] { second = newSessionDir().valueOr({}); });
    a.join();
    b.join();
    // Also fails if both calls return errors, since both strings would then be empty.
    EXPECT_NE(first, second);
    EXPECT_TRUE(first == session("same") || second == session("same"));
}

TEST_F(SessionStore, SessionVideoPrefersRecMp4AndFallsBackToTheOlderName)
{
    QDir().mkpath(session("both"));
    writeFile(session("both") + "/rec.mp4", "v");
    writeFile(session("both") + "/recording.mp4", "v");
    // No mkpath comes first here: writeFile is relied on to create the missing session folder.
    writeFile(session("old") + "/recording.mp4", "v");
    QDir().mkpath(session("none"));
    EXPECT_EQ(sessionVideo(session("both")), session("both") + "/rec.mp4");
    EXPECT_EQ(sessionVideo(session("old")), session("old") + "/recording.mp4");
    // With neither file present the newer name comes back, so a returned path does not prove that
    // a video exists.
    EXPECT_EQ(sessionVideo(session("none")), session("none") + "/rec.mp4");
}

TEST_F(SessionStore, LatestSessionWithResultTakesTheNewestSessionFileOfASessionWithAResult)
{
    const QByteArray withSegment = R"({"model":"m","segments":[{"start":0,"end":1,"text":"hi"}]})";
    const QByteArray empty = R"({"model":"m","segments":[]})";
    // Builds one session folder. Empty transcript or events bytes mean that file is not written,
    // and without withSession the modified time goes unused. Only session.md is given an old time;
    // the other files keep the current one, so judging age by them would pick another session.
    auto make = [&](const QString& id, const QByteArray& transcript, const QByteArray& events,
                    qint64 modified, bool withSession = true) {
        if (!transcript.isEmpty())
            writeFile(session(id) + "/transcript.json", transcript);
        if (!events.isEmpty())
            writeFile(session(id) + "/events.jsonl", events);
        if (withSession) {
            writeFile(session(id) + "/session.md", "text");
            setModified(session(id) + "/session.md", modified);
        }
    };
    make("aaaa", withSegment, {}, 1000);
    make("bbbb", empty, R"({"kind":"point","shown":false})", 5000); // no result
    make("cccc", R"({"model":"m","segments":[],"transcribeError":"x"})", {}, 3000);
    make("dddd", withSegment, {}, 9000, false); // no session.md
    make("eeee", "garbage", R"({"kind":"point","shown":true})", 2000);
    make(".hid", withSegment, {}, 4000); // hidden entries count
    // ".hid" at 4000 beats "cccc" at 3000, "eeee" at 2000 and "aaaa" at 1000. "bbbb" is newer at
    // 5000 but has neither a segment nor a shown point, and "dddd" has no session.md to return.
    EXPECT_EQ(latestSessionWithResult(), session(".hid") + "/session.md");

    make("ffff", empty, R"({"kind":"point", "shown": true})", 8000); // spaced: not the exact text
    make("gggg", withSegment, {}, 4000);                             // ties keep the first listed
    // Neither addition changes the answer: "ffff" at 8000 has no result, and "gggg" at 4000 is
    // level with ".hid" but not newer.
    EXPECT_EQ(latestSessionWithResult(), session(".hid") + "/session.md");

    // The shown point stands on the second line after a line that is not JSON, so one unreadable
    // line does not hide the rest. At 7000 this session passes ".hid".
    make("hhhh", empty, "x\n{\"kind\":\"point\",\"shown\":true}\n", 7000);
    EXPECT_EQ(latestSessionWithResult(), session("hhhh") + "/session.md");
}

TEST_F(SessionStore, LatestSessionWithResultIsNoneWithoutAny)
{
    // Asked before the test has created any session, and again below for a session that has a
    // session.md but no transcript or events.
    EXPECT_EQ(latestSessionWithResult(), std::nullopt);
    writeFile(session("aaaa") + "/session.md", "text");
    EXPECT_EQ(latestSessionWithResult(), std::nullopt);
}

TEST_F(SessionStore, TheGuideLinkIsLocalOnlyForExactlyLocal)
{
    EXPECT_EQ(guideLink(), QStringLiteral("https://" QUILLON_PRODUCT_HOST "/agent.md"));
    // The comparison is case-sensitive: any value tried here other than "local" leaves the web
    // link in place.
    settings().setString("guideReference", "Local");
    EXPECT_EQ(guideLink(), QStringLiteral("https://" QUILLON_PRODUCT_HOST "/agent.md"));
    settings().setString("guideReference", "local");
    EXPECT_EQ(guideLink(), dataFolder() + "/GUIDE.md");
}

TEST_F(SessionStore, ModelsLiveInTheSupportFolder)
{
    EXPECT_EQ(modelsDir(), platform::paths::applicationSupport() + "/models");
    EXPECT_TRUE(modelsDir().endsWith("/Quillon/models"));
}

TEST_F(SessionStore, InstallGuideCopiesTheBundleGuideAndLeavesAnIdenticalCopyAlone)
{
    const QByteArray source = readFile(platform::paths::resources() + "/AGENT_GUIDE.md");
    // Without this, a missing bundle guide read as empty bytes could match an equally empty copy.
    ASSERT_FALSE(source.isEmpty());
    const QString copy = dataFolder() + "/GUIDE.md";
    installGuide();
    EXPECT_EQ(readFile(copy), source);

    // Backdating makes a rewrite visible, because writing the file again would move its time to
    // the present.
    setModified(copy, 1000);
    installGuide();
    EXPECT_EQ(QFileInfo(copy).lastModified().toSecsSinceEpoch(), 1000) << "not rewritten";

    // The copy is judged by its content: this one was written a moment ago and is still replaced.
    writeFile(copy, "an older guide");
    installGuide();
    EXPECT_EQ(readFile(copy), source);
}

// One row of the footer table: a template with %@ where the link goes, and the text it should
// produce.
struct FooterCase
{
    const char16_t* shortTemplate;
    const char16_t* expected; // with L for the link
};

class Footer : public quillon::test::SandboxTest, public ::testing::WithParamInterface<FooterCase>
{
protected:
    void SetUp() override
    {
        // The folder is only named here; useTemplates() fills it later, so it has to run before
        // footerText().
        m_hooks.folders = QStringList{home() + "/i18n"};
        m_hooks.preferredLanguages = QStringList{"en"};
    }
    // Writes an English table with just the two footer texts. footerText() reads the short one
    // without an argument and the long one when given a reference.
    void useTemplates(const QString& shortTemplate, const QString& longTemplate)
    {
        writeFile(home() + "/i18n/en.json", writeJson(JsonObject{{"out.footerShort", shortTemplate},
                                                                 {"out.footer", longTemplate}}));
    }
    LocalisationHooks m_hooks;
};

TEST_P(Footer, KeepsTheLinkApartFromAFollowingCharacter)
{
    useTemplates(QString::fromUtf16(GetParam().shortTemplate), QString());
    // The rows write LINK because the real link is known only at run time, from guideLink().
    const QString expected = QString::fromUtf16(GetParam().expected).replace("LINK", guideLink());
    EXPECT_EQ(footerText(), expected);
}

// A space is added when the next character could be read as part of the link: "%@)" gives "LINK )"
// and "%@and" gives "LINK and". An ASCII full stop or comma, white space or the end of the text
// adds none, so "%@." stays "LINK.".
INSTANTIATE_TEST_SUITE_P(Table, Footer,
                         ::testing::Values(FooterCase{u"Guide: %@。", u"Guide: LINK 。"},
                                           FooterCase{u"Guide: %@)", u"Guide: LINK )"},
                                           FooterCase{u"Guide %@and", u"Guide LINK and"},
                                           FooterCase{u"Guide: %@.", u"Guide: LINK."},
                                           FooterCase{u"Guide: %@, then", u"Guide: LINK, then"},
                                           FooterCase{u"Guide: %@ then", u"Guide: LINK then"},
                                           FooterCase{u"Guide: %@\nthen", u"Guide: LINK\nthen"},
                                           FooterCase{u"Guide: %@", u"Guide: LINK"},
                                           FooterCase{u"No link here", u"No link here"}));

TEST_F(Footer, WithAReferenceTheLongTemplateTakesTheLinkThenTheReference)
{
    // Numbered placeholders choose their argument: 1 is the link, 2 the reference. The colon
    // directly after the link is set apart by a space as well.
    useTemplates("unused", "Guide %1$@: video %2$@");
    EXPECT_EQ(footerText(QStringLiteral("`/x/rec.mp4`")),
              "Guide " + guideLink() + " : video `/x/rec.mp4`");
}

struct TranscriptCase
{
    const char* json;
    std::optional<qsizetype> segments; // none: does not decode
    bool transcribeError = false;
};

class TranscriptDecoding : public ::testing::TestWithParam<TranscriptCase>
{
};

TEST_P(TranscriptDecoding, FollowsTheRecordRules)
{
    const auto parsed = parseJson(GetParam().json);
    // Each row is well-formed JSON, so a rejection further down comes from the record rules and
    // not from the parser.
    ASSERT_TRUE(parsed);
    const auto facts = transcriptFacts(*parsed);
    // Stops the test on a mismatch, so that the expected count dereferenced below is present
    // whenever facts is.
    ASSERT_EQ(facts.has_value(), GetParam().segments.has_value()) << GetParam().json;
    if (facts) {
        EXPECT_EQ(facts->segmentCount, *GetParam().segments);
        EXPECT_EQ(facts->hasTranscribeError, GetParam().transcribeError);
    }
}

// A record needs "model" and "segments", and a segment needs its "end". A null optional field
// counts as absent, while one of the wrong type rejects the whole record: paragraphBreaks [2]
// decodes, [1.5] does not.
INSTANTIATE_TEST_SUITE_P(
    Table, TranscriptDecoding,
    ::testing::Values(
        TranscriptCase{R"({"model":"m","segments":[]})", 0},
        TranscriptCase{
            R"({"model":"m","segments":[{"start":0,"end":1.5,"text":"a","unsure":"0,1"}]})", 1},
        TranscriptCase{R"({"model":"m","segments":[],"transcribeError":null,"language":null})", 0},
        TranscriptCase{R"({"model":"m","segments":[],"transcribeError":"boom"})", 0, true},
        TranscriptCase{R"({"model":"m","segments":[],"paragraphBreaks":[2],"speech":[[0,1]]})", 0},
        TranscriptCase{R"({"segments":[]})", std::nullopt},
        TranscriptCase{R"({"model":"m"})", std::nullopt},
        TranscriptCase{R"({"model":"m","segments":[{"start":0,"text":"a"}]})", std::nullopt},
        TranscriptCase{R"({"model":"m","segments":[],"paragraphBreaks":[1.5]})", std::nullopt},
        TranscriptCase{R"({"model":"m","segments":[],"noteApplied":"yes"})", std::nullopt},
        TranscriptCase{R"({"model":"m","segments":[],"transcribeError":7})", std::nullopt},
        TranscriptCase{R"([1,2])", std::nullopt}));

} // namespace

TEST(TranscriptFactsFile, OnlyARegularFileWithinTheLimitIsRead)
{
    QTemporaryDir dir;
    const QString fifo = dir.filePath("transcript.json");
    // Opening a FIFO for reading normally blocks until a writer appears, and none ever does here,
    // so a reader that does not check the file type first would hang the test.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    EXPECT_FALSE(readTranscriptFacts(fifo)) << "a FIFO is refused, not waited on";
    EXPECT_FALSE(readTranscriptFacts("/dev/zero")) << "a device is refused, not read for ever";

    const QString big = dir.filePath("big.json");
    QFile file(big);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Growing the file by resize reaches one byte over the limit without writing any data.
    ASSERT_TRUE(file.resize(SessionFiles::kTextFileLimitBytes + 1));
    file.close();
    EXPECT_FALSE(readTranscriptFacts(big));
}

TEST(TranscriptFactsFile, ARefusedFileSaysWhatWasWrongOrWhichLimitWasHit)
{
    QTemporaryDir dir;
    const QString big = dir.filePath("big.json");
    // Spaces alone are no JSON either, so the TooLarge expected below shows that the size is
    // judged before the content.
    writeFile(big, QByteArray(SessionFiles::kTextFileLimitBytes + 1, ' '));
    const QString broken = dir.filePath("broken.json");
    writeFile(broken, R"({"model":)");
    const QString array = dir.filePath("array.json");
    writeFile(array, "[1,2]");
    struct Case
    {
        QString path;
        ErrorKind kind;
        QString named; // part of the error message
    };
    // The last two rows share a kind but not a message: one text breaks off and fails to parse,
    // the other parses but is an array and not a record. The size row looks for the limit written
    // out in digits.
    const std::vector<Case> cases{
        {dir.filePath("missing.json"), ErrorKind::NotFound, "missing.json"},
        {"/dev/zero", ErrorKind::Unsupported, "/dev/zero"},
        {big, ErrorKind::TooLarge, QString::number(SessionFiles::kTextFileLimitBytes)},
        {broken, ErrorKind::Malformed, "broken.json: unexpected character"},
        {array, ErrorKind::Malformed, "array.json is no transcript record"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        const Result<TranscriptFacts> facts = readTranscriptFacts(c.path);
        ASSERT_FALSE(facts);
        EXPECT_EQ(facts.error().kind, c.kind);
        EXPECT_TRUE(facts.error().message.contains(c.named)) << facts.error().message.toStdString();
    }
}
