// Feedback against the mock backend on loopback, over the real libcurl transport: the record with
// and without attachments, which files of a session are offered and in what order, the stored
// bytes of every upload, the failures that end a send, the diagnostics of the latest recordings
// and the report copied after a failed send.
#include "support/Feedback.h"
#include "core/Files.h"
#include "platform/MemoryDefaults.h"
#include "platform/Paths.h"
#include "services/AccountLink.h"
#include "services/Backend.h"
#include "services/CurlTransport.h"
#include "services/L.h"
#include "services/SessionStore.h"
#include "services/TestBuild.h"
#include "tests/support/LoopbackBackend.h"
#include "tests/support/MockBackend.h"
#include "tests/support/RunTask.h"
#include "tests/support/ScopedEnvironment.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

using namespace quillon;
using namespace quillon::support;
using quillon::testing::MockBackend;

namespace {

// Gives lowercase hex, the form the mock's stored hashes are compared in. A file that cannot be
// opened fails the test but still yields the hash of no bytes.
QString sha256(const QString& file)
{
    QFile opened(file);
    EXPECT_TRUE(opened.open(QIODevice::ReadOnly));
    return QString::fromLatin1(
        QCryptographicHash::hash(opened.readAll(), QCryptographicHash::Sha256).toHex());
}

// Each test gets its own data folder, temporary folder and backend, with a signed-in account whose
// token is "stored-token". Tests first lay out session folders on disk, then submit, then read
// from the mock what was asked, stored and recorded.
class FeedbackOverLoopback : public ::testing::Test
{
protected:
    FeedbackOverLoopback()
    {
        m_backend.localisation.preferredLanguages = QStringList{QStringLiteral("en")};
        m_backend.account.readToken = [] {
            return StoredToken::found(QStringLiteral("stored-token"));
        };
        // Temporary copies go to a folder of this test alone, so shareCopiesLeft() cannot count
        // those of another test or program.
        m_files.tempRoot = m_home.filePath(QStringLiteral("tmp"));
        QDir().mkpath(m_files.tempRoot);
        // The sandbox is a member and therefore already in place when this body runs, so
        // sessionsRoot() lies inside the test's own home.
        QDir().mkpath(sessionsRoot());
    }

    QString session(const QString& id)
    {
        const QString folder = QDir(sessionsRoot()).filePath(id);
        QDir().mkpath(folder);
        return folder;
    }
    // Replaces a file that already exists, which lets a test empty or change one file of a full
    // session. The folder must exist. The bytes are on disk on return because the QFile closes as
    // it goes out of scope.
    static QString write(const QString& folder, const QString& name, const QByteArray& bytes)
    {
        const QString path = QDir(folder).filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
        return path;
    }
    // A session with its text, a transcript with a tone note, a short video and screenshots.
    QString fullSession(int shots)
    {
        const QString folder = session(QStringLiteral("AB12"));
        write(folder, QStringLiteral("session.md"), "# Session\n\nhello world\n");
        write(folder, QStringLiteral("transcript.json"),
              R"({"model":"test","segments":[],"toneNote":"formal"})");
        write(folder, QStringLiteral("rec.mp4"), QByteArray(4096, 'v'));
        // Each screenshot differs in length and content: 1.jpg is 101 bytes of value 1, 2.jpg is
        // 102 bytes of value 2. Two uploads that were swapped would therefore show in their
        // hashes.
        for (int shot = 1; shot <= shots; ++shot)
            write(folder, QStringLiteral("%1.jpg").arg(shot), QByteArray(100 + shot, char(shot)));
        return folder;
    }

    // The send is driven on the main loop, and the outcome is returned rather than checked here,
    // so that a test can also examine a send that is meant to fail.
    std::shared_ptr<quillon::testing::TaskOutcome<Backend::Reply<JsonObject>>>
    submit(const QString& message, std::optional<QString> contact, std::optional<QString> folder)
    {
        return quillon::testing::runOnMainLoop(
            submitFeedback(message, std::move(contact), std::move(folder)), 30);
    }
    // Reads the body of the last record sent. If none was sent, the test fails here and gets an
    // empty object, so its later lookups fail too instead of reading an empty optional.
    JsonObject record() const
    {
        const std::optional<MockBackend::Received> sent = m_backend.mock.lastTo("/api/feedback");
        EXPECT_TRUE(sent.has_value());
        return sent ? parseJson(QByteArray::fromStdString(sent->body))->toObject() : JsonObject{};
    }
    // Lists the names in the order in which upload addresses were asked for. A file whose upload
    // then failed or was skipped is listed as well; storedParts() tells what actually arrived.
    QStringList uploadNames() const
    {
        QStringList names;
        for (const MockBackend::Received& ask : m_backend.mock.allTo("/api/feedback/upload-url"))
            names.append(parseJson(QByteArray::fromStdString(ask.body))
                             ->toObject()
                             .value(QStringLiteral("name"))
                             .toString());
        return names;
    }
    QStringList shareCopiesLeft() const
    {
        return QDir(m_files.tempRoot).entryList({QStringLiteral("quillon-share-*")}, QDir::Dirs);
    }

    // The order of these members matters. The sandbox takes its path from m_home, so m_home has to
    // be constructed first; being destroyed last, it also keeps the folder on disk until the
    // backend, the hooks and the sandbox are gone.
    QTemporaryDir m_home;
    platform::paths::ScopedSandbox m_sandbox{m_home.path()};
    FileHooks m_files;
    quillon::testing::LoopbackBackend m_backend;
};

// Attachments and diagnostics are present as arrays even when there is nothing to attach, whereas
// a contact that was not given leaves its key out altogether.
TEST_F(FeedbackOverLoopback, WithoutASessionTheRecordIsSentWithNoAttachments)
{
    ASSERT_TRUE(submit(QStringLiteral("It works"), std::nullopt, std::nullopt)->get());
    EXPECT_TRUE(m_backend.mock.allTo("/api/feedback/upload-url").empty());
    const JsonObject sent = record();
    EXPECT_EQ(sent.value(QStringLiteral("message")).toString(), QStringLiteral("It works"));
    EXPECT_TRUE(sent.value(QStringLiteral("attachments")).toArray().empty());
    EXPECT_TRUE(sent.value(QStringLiteral("diagnostics")).isArray());
    EXPECT_FALSE(sent.value(QStringLiteral("os")).toString().isEmpty());
    EXPECT_FALSE(sent.contains(QStringLiteral("contact")));
    EXPECT_EQ(m_backend.mock.lastTo("/api/feedback")->header("authorization"),
              std::optional<std::string>("Bearer stored-token"));
}

TEST_F(FeedbackOverLoopback, TheFirstTenFilesAreUploadedAndTheStoredBytesAreTheFiles)
{
    const QString folder = fullSession(12);
    ASSERT_TRUE(
        submit(QStringLiteral("See attached"), QStringLiteral("me@example.org"), folder)->get());

    // The session holds fifteen files: the text, the transcript, the video and twelve screenshots.
    // The first three take places one to three, which leaves seven of the ten for screenshots, so
    // 8.jpg to 12.jpg stay behind.
    const QStringList expected = {QStringLiteral("session.md"), QStringLiteral("transcript.json"),
                                  QStringLiteral("rec.mp4"),    QStringLiteral("1.jpg"),
                                  QStringLiteral("2.jpg"),      QStringLiteral("3.jpg"),
                                  QStringLiteral("4.jpg"),      QStringLiteral("5.jpg"),
                                  QStringLiteral("6.jpg"),      QStringLiteral("7.jpg")};
    EXPECT_EQ(uploadNames(), expected);
    const std::vector<MockBackend::StoredPart> stored = m_backend.mock.storedParts();
    ASSERT_EQ(stored.size(), std::size_t(expected.size()));
    for (std::size_t i = 0; i < stored.size(); ++i) {
        SCOPED_TRACE(expected[qsizetype(i)].toStdString());
        EXPECT_EQ(stored[i].name, expected[qsizetype(i)].toStdString());
        // The transcript is left out of the hash comparison because what is sent differs from the
        // file on disk: the tone note is taken out first. It is checked by its content below.
        if (expected[qsizetype(i)] != u"transcript.json") {
            EXPECT_EQ(QString::fromStdString(stored[i].sha256),
                      sha256(QDir(folder).filePath(expected[qsizetype(i)])));
        }
    }
    EXPECT_EQ(stored[0].type, "text/plain");
    EXPECT_EQ(stored[2].type, "video/mp4");
    EXPECT_EQ(stored[3].type, "image/jpeg");
    // The transcript went without its tone note, from a copy that is gone again.
    const std::vector<MockBackend::Received> puts =
        m_backend.mock.allTo("/storage/feedback/2/transcript.json");
    ASSERT_EQ(puts.size(), 1u);
    EXPECT_EQ(puts[0].body.find("toneNote"), std::string::npos);
    EXPECT_TRUE(shareCopiesLeft().isEmpty());
    // The account token goes to the backend's own calls but not to the storage address the file is
    // put to.
    EXPECT_FALSE(puts[0].header("authorization").has_value());

    const JsonObject sent = record();
    EXPECT_EQ(sent.value(QStringLiteral("contact")).toString(), QStringLiteral("me@example.org"));
    QStringList attached;
    for (const JsonValue& path : sent.value(QStringLiteral("attachments")).toArray())
        attached.append(path.toString());
    ASSERT_EQ(attached.size(), 10);
    // The number in a stored path counts the uploads, starting at one: session.md came first, and
    // the tenth and last was 7.jpg. The record lists the paths in that same order.
    EXPECT_EQ(attached.front(), QStringLiteral("feedback/1/session.md"));
    EXPECT_EQ(attached.back(), QStringLiteral("feedback/10/7.jpg"));
}

// The ten places are given out before the files are examined. The empty session.md and the video
// of 60,000,000 bytes hold two of them and are then dropped, so eight files go out and 8.jpg does
// not move up.
TEST_F(FeedbackOverLoopback, AnEmptyTextAndAnOversizedVideoAreSkippedWithoutMakingRoom)
{
    const QString folder = fullSession(12);
    write(folder, QStringLiteral("session.md"), QByteArray());
    QFile video(QDir(folder).filePath(QStringLiteral("rec.mp4")));
    ASSERT_TRUE(video.open(QIODevice::ReadWrite));
    // Growing the file sets its size without the test having to write 60 MB of data.
    ASSERT_TRUE(video.resize(60'000'000));
    video.close();
    ASSERT_TRUE(submit(QStringLiteral("Big"), std::nullopt, folder)->get());
    EXPECT_EQ(
        uploadNames(),
        (QStringList{QStringLiteral("transcript.json"), QStringLiteral("1.jpg"),
                     QStringLiteral("2.jpg"), QStringLiteral("3.jpg"), QStringLiteral("4.jpg"),
                     QStringLiteral("5.jpg"), QStringLiteral("6.jpg"), QStringLiteral("7.jpg")}));
}

// The second file asked for is transcript.json, the one that is sent from a temporary copy, so the
// failure falls where such a copy could be left behind.
TEST_F(FeedbackOverLoopback, AFailingUploadAddressEndsTheSendWithTheShareCopyRemoved)
{
    const QString folder = fullSession(2);
    int asked = 0;
    m_backend.mock.script("/api/feedback/upload-url", [&asked, this](const MockBackend::Received&) {
        if (++asked == 2)
            return MockBackend::Answer{.status = 500, .body = R"({"error":"server_error"})"};
        return MockBackend::Answer{
            .body = QStringLiteral(R"({"url":"%1/storage/feedback/1/session.md","path":"p1"})")
                        .arg(m_backend.mock.baseAddress())
                        .toStdString()};
    });
    const auto outcome = submit(QStringLiteral("Fails"), std::nullopt, folder);
    const Backend::Reply<JsonObject> sent = outcome->get();
    ASSERT_FALSE(sent);
    EXPECT_TRUE(sent.error().isHttp(500));
    // Two requests mean that the failed one was not repeated and that no later file was tried. The
    // first file stays in storage, but no feedback record follows it.
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(m_backend.mock.storedParts().size(), 1u);
    EXPECT_FALSE(m_backend.mock.lastTo("/api/feedback").has_value());
    EXPECT_TRUE(shareCopiesLeft().isEmpty());
}

TEST_F(FeedbackOverLoopback, AnUploadAnswerWithoutPathOrToAnotherSchemeSkipsThatFileOnly)
{
    const QString folder = session(QStringLiteral("CD34"));
    write(folder, QStringLiteral("session.md"), "text\n");
    write(folder, QStringLiteral("1.jpg"), "one");
    write(folder, QStringLiteral("2.jpg"), "two");
    int asked = 0;
    m_backend.mock.script("/api/feedback/upload-url", [&asked, this](const MockBackend::Received&) {
        ++asked;
        // The address has to point back at the mock, whose base address is known only at run time;
        // only then does an accepted upload appear in storedParts().
        const QString url =
            m_backend.mock.baseAddress() + QStringLiteral("/storage/feedback/%1/f").arg(asked);
        if (asked == 1)
            return MockBackend::Answer{
                .body = QStringLiteral(R"({"url":"%1"})").arg(url).toStdString()};
        if (asked == 2)
            return MockBackend::Answer{.body =
                                           R"({"url":"ftp://storage.example.org/f","path":"p2"})"};
        return MockBackend::Answer{
            .body = QStringLiteral(R"({"url":"%1","path":"p3"})").arg(url).toStdString()};
    });
    ASSERT_TRUE(submit(QStringLiteral("Skips"), std::nullopt, folder)->get());
    EXPECT_EQ(asked, 3);
    EXPECT_EQ(m_backend.mock.storedParts().size(), 1u);
    EXPECT_EQ(record().value(QStringLiteral("attachments")).toArray(),
              (JsonArray{QStringLiteral("p3")}));
}

// The folder exists and holds a session.md that would be attached from a session folder, so its
// location is the only reason to refuse it. The message itself is still sent.
TEST_F(FeedbackOverLoopback, AFolderOutsideTheDataFolderAttachesNothing)
{
    QTemporaryDir elsewhere;
    write(elsewhere.path(), QStringLiteral("session.md"), "private\n");
    ASSERT_TRUE(submit(QStringLiteral("Outside"), std::nullopt, elsewhere.path())->get());
    EXPECT_TRUE(m_backend.mock.allTo("/api/feedback/upload-url").empty());
    EXPECT_TRUE(record().value(QStringLiteral("attachments")).toArray().empty());
}

// The ten newest of the fifteen are S014 down to S005. S012 is among them and cannot be parsed, so
// nine entries remain and S004 does not take its place.
TEST_F(FeedbackOverLoopback, TheDiagnosticsAreTheTenNewestSessionsWithoutTheCorruptOne)
{
    const QDateTime base = QDateTime::currentDateTimeUtc().addDays(-1);
    for (int i = 0; i < 15; ++i) {
        const QString folder = session(QStringLiteral("S%1").arg(i, 3, 10, QLatin1Char('0')));
        write(folder, QStringLiteral(".diag.json"),
              i == 12 ? QByteArray("{broken") : QByteArray(R"({"points":3,"session":"old"})"));
        // Writing the file inside has just changed the folder's modification time, so the time is
        // set afterwards. The folders lie a whole minute apart, which keeps their order clear at a
        // resolution of seconds.
        const timespec modified{base.addSecs(60 * i).toSecsSinceEpoch(), 0};
        const timespec times[2] = {modified, modified};
        ASSERT_EQ(utimensat(AT_FDCWD, QFile::encodeName(folder).constData(), times, 0), 0);
    }
    // This folder is made last and keeps the current time, which makes it the newest by about a
    // day. It has no diagnostics and takes up none of the ten places, or the list would end at
    // S006.
    session(QStringLiteral("NODIAG"));
    const JsonArray diagnostics = recentDiagnostics(kFeedbackDiagnostics);
    QStringList sessions;
    for (const JsonValue& entry : diagnostics)
        sessions.append(entry[QStringLiteral("session")].toString());
    // The files all say "old" as their session, so these names show that the folder's name
    // replaces what the file holds.
    EXPECT_EQ(
        sessions,
        (QStringList{QStringLiteral("S014"), QStringLiteral("S013"), QStringLiteral("S011"),
                     QStringLiteral("S010"), QStringLiteral("S009"), QStringLiteral("S008"),
                     QStringLiteral("S007"), QStringLiteral("S006"), QStringLiteral("S005")}));
    EXPECT_EQ(diagnostics.front()[QStringLiteral("points")].toInteger(), 3);
}

// No set at all allows every number, while an empty set allows none. The suffix is matched by
// case, and folders before the name are ignored. The number of twenty digits fits no integer type
// in use here: it still counts as a screenshot without a set, but must not be taken for a member
// of one.
TEST(FeedbackShots, OnlyNumberedJpegsWithinTheShownSetAreScreenshots)
{
    struct Row
    {
        const char* name;
        std::optional<QSet<int>> allowed;
        bool shot;
    };
    const std::vector<Row> rows = {
        {"3.jpg", std::nullopt, true},
        {"/a/b/12.jpg", std::nullopt, true},
        {"3-full.jpg", std::nullopt, false},
        {"3.JPG", std::nullopt, false},
        {"3.jpeg", std::nullopt, false},
        {"x3.jpg", std::nullopt, false},
        {"2.jpg", QSet<int>{2}, true},
        {"3.jpg", QSet<int>{2}, false},
        {"2.jpg", QSet<int>{}, false},
        {"99999999999999999999.jpg", std::nullopt, true},
        {"99999999999999999999.jpg", QSet<int>{1}, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(isFeedbackShot(QString::fromLatin1(row.name), row.allowed), row.shot);
    }
}

// Ordered as text, 10.jpg would come before 2.jpg. Without an events file every numbered
// screenshot is offered; once there is one, only the shots it shows remain, here shot 2, although
// 1.jpg and 10.jpg are still on disk.
TEST_F(FeedbackOverLoopback, ScreenshotsGoInNumberOrderAndOnlyThoseTheEventsShow)
{
    const QString folder = session(QStringLiteral("EF56"));
    for (const char* name : {"2.jpg", "10.jpg", "1.jpg"})
        write(folder, QString::fromLatin1(name), "shot");
    EXPECT_EQ(feedbackCandidates(folder, std::nullopt),
              (QStringList{QDir(folder).filePath(QStringLiteral("1.jpg")),
                           QDir(folder).filePath(QStringLiteral("2.jpg")),
                           QDir(folder).filePath(QStringLiteral("10.jpg"))}));
    write(folder, QStringLiteral("events.jsonl"),
          R"({"kind":"click","shot":2,"shown":true,"t":1,"x":1,"y":1})"
          "\n");
    EXPECT_EQ(feedbackCandidates(folder, std::nullopt),
              QStringList{QDir(folder).filePath(QStringLiteral("2.jpg"))});
}

// Text counts as empty only when it has no characters: the contact "" is left out, while a single
// space is kept, and the message of three spaces is carried unchanged.
TEST_F(FeedbackOverLoopback, TheReportCarriesWhatWasTypedAndLeavesOutWhatIsEmpty)
{
    const QString folder = session(QStringLiteral("GH78"));
    const JsonObject bare =
        parseJson(diagnosticsReport(QStringLiteral("   "), QString(), std::nullopt).toUtf8())
            ->toObject();
    EXPECT_EQ(bare.value(QStringLiteral("message")).toString(), QStringLiteral("   "));
    EXPECT_FALSE(bare.contains(QStringLiteral("contact")));
    EXPECT_FALSE(bare.contains(QStringLiteral("latest_session")));
    EXPECT_TRUE(bare.contains(QStringLiteral("version")));
    EXPECT_FALSE(bare.contains(QStringLiteral("attachments")));

    const QString full = diagnosticsReport(QStringLiteral("a/b"), QStringLiteral(" "), folder);
    // The escaped slash can be seen only in the raw text, since parsing turns it back into a plain
    // one; hence the check before the report is parsed.
    EXPECT_TRUE(full.contains(QStringLiteral("\"a\\/b\"")));
    const JsonObject parsed = parseJson(full.toUtf8())->toObject();
    EXPECT_EQ(parsed.value(QStringLiteral("contact")).toString(), QStringLiteral(" "));
    // Only the folder's own name goes into the report, not the path leading to it.
    EXPECT_EQ(parsed.value(QStringLiteral("latest_session")).toString(), QStringLiteral("GH78"));
}

} // namespace
