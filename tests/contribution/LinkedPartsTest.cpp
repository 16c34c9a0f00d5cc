// A session part that is a symbolic link is never followed when a contribution is packed: what
// it points to stays on the machine, whatever kind of part the link stands in for, and the
// session's other parts still go.
#include "UploadFixture.h"

#include "contribution/QueueDrain.h"

#include <set>

using namespace quillon;
using namespace quillon::Contribute;
using quillon::testing::MockBackend;
using quillon::testing::UploadTest;

namespace {

struct LinkedPart
{
    const char* file;     // in the session folder
    const char* sentName; // the part it would be sent as
    const char* target;   // what the link points to, outside every session
};

const QByteArray kSecret = "the user's private notes, never a session's";

// A transcript with a tone note: its share copy is written anew, so a followed link would leave
// as a fresh file rather than as the link the upload refuses to open.
const QByteArray kTranscriptTarget =
    R"({"segments":[{"text":")" + kSecret + R"("}],"toneNote":"private"})";

const LinkedPart kLinkedParts[] = {
    {"transcript.json", "transcript.json", "transcript"},
    {"session.md", "session.md", "text"},
    {"events.jsonl", "events.jsonl", "events"},
    {".meta.json", "meta.json", "json"},
    {".diag.json", "diag.json", "json"},
    {".screen-filter.json", "screen-filter.json", "json"},
    {"1.txt", "1.txt", "text"},
    {"1.jpg", "1.jpg", "image"},
    {"1-full.jpg", "1-full.jpg", "image"},
};

class LinkedParts : public UploadTest, public ::testing::WithParamInterface<LinkedPart>
{
protected:
    // The target of the link, written outside the data folder.
    QString writeTarget(const LinkedPart& part)
    {
        const QString path = QDir(outside.path()).filePath(QString::fromLatin1(part.file));
        const QByteArray kind(part.target);
        if (kind == "image")
            writeShot(path);
        else if (kind == "transcript")
            write(outside.path(), part.file, kTranscriptTarget);
        else if (kind == "events")
            write(outside.path(), part.file, "{\"kind\":\"click\",\"note\":\"" + kSecret + "\"}\n");
        else if (kind == "json")
            write(outside.path(), part.file, "{\"note\":\"" + kSecret + "\"}");
        else
            write(outside.path(), part.file, kSecret);
        return path;
    }

    QTemporaryDir outside;
};

TEST_P(LinkedParts, WhatALinkPointsToIsNotSent)
{
    environment.heic = false; // screenshots keep their names
    const LinkedPart& part = GetParam();
    const QString session = makeSession("abcd");
    write(session, "transcript.json", R"({"segments":[{"text":"hello world"}]})");
    write(session, ".diag.json", R"({"paste":"ok"})");
    const QString linkPath = QDir(session).filePath(QString::fromLatin1(part.file));
    QFile::remove(linkPath);
    ASSERT_TRUE(QFile::link(writeTarget(part), linkPath));
    enqueueDue(session);
    runToEnd(drainQueue(RunAbortsFirst::no));

    std::set<std::string> sent;
    for (const MockBackend::StoredPart& stored : mock.storedParts())
        sent.insert(stored.name);
    EXPECT_FALSE(sent.count(part.sentName));
    EXPECT_FALSE(sent.empty()); // the session's own parts still go
    for (const MockBackend::Received& request : mock.received())
        EXPECT_EQ(request.body.find(kSecret.toStdString()), std::string::npos) << request.path;
}

INSTANTIATE_TEST_SUITE_P(EveryKindOfPart, LinkedParts, ::testing::ValuesIn(kLinkedParts),
                         [](const ::testing::TestParamInfo<LinkedPart>& info) {
                             std::string name;
                             for (const char c : std::string(info.param.sentName))
                                 if (std::isalnum(static_cast<unsigned char>(c)))
                                     name += c;
                             return name;
                         });

} // namespace
