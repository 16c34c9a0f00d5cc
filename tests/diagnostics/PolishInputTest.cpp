/*
 * Builds session folders file by file and checks what the polisher would be given from them. Some
 * tests run the command and compare its status and printed JSON; others call readPolishSession()
 * and look at the parts before they are joined. The transcript is required, while events and
 * screenshot texts only add to the screen text, so damage to them costs their own lines and not
 * the session.
 */
#include "diagnostics/speech/PolishInput.h"

#include "core/Files.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

using namespace quillon;
using namespace quillon::diagnostics;

namespace {

class PolishInputTest : public ::testing::Test
{
protected:
    QTemporaryDir m_folder;

    // A failed ASSERT leaves only this helper, not the test that called it.
    void write(const QString& name, const QByteArray& bytes)
    {
        ASSERT_TRUE(writeAtomically(m_folder.filePath(name), bytes));
    }

    // Returns what was printed and leaves the exit status in m_status, so check the status after
    // this call.
    std::string run()
    {
        ::testing::internal::CaptureStdout();
        m_status = runPolishInput(m_folder.path());
        return ::testing::internal::GetCapturedStdout();
    }

    // Starts at -1, a value no test expects, so a forgotten run() cannot pass for a result.
    int m_status = -1;
};

const QByteArray kTranscript = R"({"model": "cloud-c1", "segments": [
    {"start": 0, "end": 1.5, "text": "Hello there.", "raw": "hello there"},
    {"start": 1.5, "end": 3, "text": "See docs/guide."}]})";

} // namespace

TEST_F(PolishInputTest, OnlyTheTranscript)
{
    write("transcript.json", kTranscript);
    // The second segment has no "raw", so its text takes that place. An absent language or polish
    // model is written as null and not left out.
    EXPECT_EQ(run(), R"({"language":null,"model":"cloud-c1","polishModel":null,"screen":"",)"
                     R"("screenFull":"","segments":[{"end":1.5,"raw":"hello there","start":0,)"
                     R"("text":"Hello there."},{"end":3,"raw":"See docs/guide.","start":1.5,)"
                     R"("text":"See docs/guide."}]})");
    EXPECT_EQ(m_status, 0);
    const auto session = readPolishSession(m_folder.path());
    ASSERT_TRUE(session);
    EXPECT_EQ(session->sentences, QStringList({"hello there", "See docs/guide."}));
}

TEST_F(PolishInputTest, EventsAndShotTexts)
{
    write("transcript.json", R"({"language": "en", "model": "m", "polishModel": "p",
                                 "segments": []})");
    // Only the click counts: the hover's window appears nowhere below. Of the element's label,
    // just the part inside the brackets, "Save", is used.
    write(".raw-events.json", R"([{"kind": "click", "t": 1, "x": 0.5, "y": 0.5,
                                   "window": "Docs/Guide", "element": "按钮「Save」"},
                                  {"kind": "hover", "t": 2, "x": 0.5, "y": 0.5, "window": "Nope"}])");
    write("2.txt", "shot two");
    write("10.txt", "shot ten\nDocs/Guide");
    // These bytes are not valid UTF-8, and the file adds no line. Neither do the folder named like
    // a shot text and the file with another extension.
    write("1.txt", "\xff\xfe bad");
    ASSERT_TRUE(QDir(m_folder.path()).mkdir("3.txt"));
    write("notes.md", "not a shot");

    const auto session = readPolishSession(m_folder.path());
    ASSERT_TRUE(session);
    EXPECT_EQ(session->parts.structLines, QStringList({"Docs/Guide", "Save"}));
    // The second line of 10.txt is gone because the events already supplied "Docs/Guide". The
    // lines of 10.txt come before those of 2.txt.
    EXPECT_EQ(session->parts.ocrLines, QStringList({"shot ten", "shot two"}));
    const JsonObject input = polishInput(*session);
    EXPECT_EQ(input["language"].toString(), "en");
    EXPECT_EQ(input["polishModel"].toString(), "p");
    // Without transcript words no screenshot line shares a term: the filter drops them all.
    EXPECT_EQ(input["screen"].toString(), "Docs/Guide\nSave");
    EXPECT_EQ(input["screenFull"].toString(), "Docs/Guide\nSave\nshot ten\nshot two");
    EXPECT_TRUE(input["segments"].toArray().empty());
}

TEST_F(PolishInputTest, ABrokenEventTakesAllEventsAway)
{
    write("transcript.json", kTranscript);
    // The first event is valid, but the unknown kind of the second discards the whole list, so
    // "Kept?" must not show up.
    write(".raw-events.json", R"([{"kind": "click", "t": 1, "x": 0, "y": 0, "window": "Kept?"},
                                  {"kind": "wobble", "t": 2, "x": 0, "y": 0}])");
    write("1.txt", "shot line\nthere it is");
    const auto session = readPolishSession(m_folder.path());
    ASSERT_TRUE(session);
    EXPECT_TRUE(session->parts.structLines.isEmpty());
    // Only the line that shares a word with the transcript ("there") is kept.
    EXPECT_EQ(session->parts.text, "there it is");
}

TEST_F(PolishInputTest, ATranscriptThatIsNoRegularFileIsRefusedAtOnce)
{
    const QString path = m_folder.filePath("transcript.json");
    ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    EXPECT_EQ(run(),
              QString(path + " is not a regular file\n读不到 transcript.json\n").toStdString());
    EXPECT_EQ(m_status, 1);
    // The name must be free again, since symlink() fails on an existing one. The link shows that
    // the check looks at the target and not at the link.
    QFile::remove(path);
    ASSERT_EQ(::symlink("/dev/zero", QFile::encodeName(path).constData()), 0);
    EXPECT_EQ(run(),
              QString(path + " is not a regular file\n读不到 transcript.json\n").toStdString());
}

TEST_F(PolishInputTest, UnusableTranscript)
{
    EXPECT_EQ(run(), "读不到 transcript.json\n");
    EXPECT_EQ(m_status, 1);
    // Valid JSON, but without a model, which is enough to refuse it just like a file that is not
    // there.
    write("transcript.json", R"({"segments": []})");
    EXPECT_EQ(run(), "读不到 transcript.json\n");
    EXPECT_EQ(m_status, 1);
}
