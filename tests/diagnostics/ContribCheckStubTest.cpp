/*
 * Checks the stub that takes the backend's place in the contribution checks: it answers posts from
 * a queue per path, and records the bodies, tokens and uploads it was given. The helpers run each
 * of its tasks to the end on the main loop, so a call's record is complete before the next line
 * reads it. Each case builds its own stub, because queues, records and hooks live in the object;
 * reset() and queueAnswers() differ in how much of that they keep.
 */
#include "diagnostics/contribution/ContribCheckStub.h"

#include "core/Files.h"
#include "services/Backend.h"
#include "tests/support/RunTask.h"

#include <QDir>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

using namespace quillon;
using namespace quillon::diagnostics;

namespace {

using Answer = ContribCheckStub::Answer;

// Gives each queued answer a number, so a reply shows which place in the queue it came from.
JsonObject numbered(int n)
{
    JsonObject object;
    object.insert(QStringLiteral("n"), n);
    return object;
}

// Returns the reply whole, failure included, for cases that expect one; answered() is for those
// that do not.
Backend::Reply<JsonObject> post(ContribCheckStub& stub, const QString& path)
{
    return quillon::testing::runOnMainLoop(stub.post(path, {}, QStringLiteral("kiv-e")))->get();
}

// A failed reply is recorded against the test and becomes an empty object, so the case goes on. An
// empty object alone therefore does not show a failure.
JsonObject answered(ContribCheckStub& stub, const QString& path)
{
    Backend::Reply<JsonObject> reply = post(stub, path);
    if (!reply) {
        ADD_FAILURE() << path.toStdString() << " failed: " << reply.error().what();
        return {};
    }
    return std::move(*reply);
}

// Wraps the upload in a task that yields a value, for get() to return. The address ends in the
// file's own name, by which the stub tells uploads apart.
Task<int> putting(ContribCheckStub& stub, const QString& file)
{
    co_await stub.put(QUrl("https://storage.example.com/u/" + QFileInfo(file).fileName()), file);
    co_return 0;
}

TEST(ContribCheckStub, AnswersGoOutInQueueOrderPerPathThenEmptyAndFailuresFailOnce)
{
    ContribCheckStub stub;
    stub.reset({{"a",
                 {Answer::success(numbered(1)), Answer::failing(Backend::Failure::http(502, "{}")),
                  Answer::success(numbered(3))}}});
    std::vector<std::pair<QString, int>> told;
    stub.setOnCall([&](const QString& path, int earlier) { told.emplace_back(path, earlier); });
    EXPECT_EQ(answered(stub, "b"), JsonObject{});
    EXPECT_EQ(answered(stub, "a"), numbered(1));
    const Backend::Reply<JsonObject> failed = post(stub, "a");
    ASSERT_FALSE(failed);
    EXPECT_TRUE(failed.error().isHttp(502));
    EXPECT_EQ(answered(stub, "a"), numbered(3));
    EXPECT_EQ(answered(stub, "a"), JsonObject{});
    // The second number counts earlier posts to the same path, so the call to "b" does not raise
    // the count for "a". The failed post does count: the one after it is told 2. Posts beyond the
    // queue are told as well.
    EXPECT_EQ(told, (std::vector<std::pair<QString, int>>{
                        {"b", 0}, {"a", 0}, {"a", 1}, {"a", 2}, {"a", 3}}));
    EXPECT_EQ(stub.tokens("a").size(), 4u);
}

TEST(ContribCheckStub, AResetKeepsTheTokenAndDropsRecordsAndHooks)
{
    ContribCheckStub stub;
    stub.setToken(QStringLiteral("kiv-u"));
    int calls = 0;
    stub.setOnCall([&](const QString&, int) { ++calls; });
    (void)post(stub, "a");
    stub.reset({});
    (void)post(stub, "a");
    // The hook saw the first post only, as the reset removed it before the second. In the same
    // way, one body is left below, that of the second post.
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(stub.token(), QStringLiteral("kiv-u"));
    EXPECT_EQ(stub.bodies("a").size(), 1u);
}

TEST(ContribCheckStub, UploadsAreRecordedByNameWithTheirTextOrNone)
{
    QTemporaryDir folder;
    const QString events = folder.filePath("events.jsonl");
    const QString image = folder.filePath("1.jpg");
    ASSERT_TRUE(writeAtomically(events, "{\"t\":0}\n"));
    ASSERT_TRUE(writeAtomically(image, QByteArray("\xff\xd8\xff\xe0", 4)));
    ContribCheckStub stub;
    std::vector<int> held;
    // The hook is a coroutine that is told the upload's index, counted from 0 over all files,
    // images included.
    stub.setOnPut([&](int index) -> Task<void> {
        held.push_back(index);
        co_return;
    });
    // The image goes first, so the texts checked below show that an upload without event text is
    // not taken for the first events.
    for (const QString& file : {image, events})
        quillon::testing::runOnMainLoop(putting(stub, file))->get();
    EXPECT_EQ(stub.putCount(), 2);
    EXPECT_EQ(held, (std::vector<int>{0, 1}));
    EXPECT_EQ(stub.firstEventsPut(), QStringLiteral("{\"t\":0}\n"));
    EXPECT_EQ(stub.lastEventsPut(), QStringLiteral("{\"t\":0}\n"));
    // The same file is sent again with new content. The first text must stay as it was, so it has
    // to be read at the time of the upload and not when asked for.
    ASSERT_TRUE(writeAtomically(events, "{\"t\":1}\n"));
    quillon::testing::runOnMainLoop(putting(stub, events))->get();
    EXPECT_EQ(stub.firstEventsPut(), QStringLiteral("{\"t\":0}\n"));
    EXPECT_EQ(stub.lastEventsPut(), QStringLiteral("{\"t\":1}\n"));
    stub.reset({});
    EXPECT_EQ(stub.lastEventsPut(), QString());
}

TEST(ContribCheckStub, QueuedAnswersFollowThoseLeftAndKeepWhatWasRecorded)
{
    ContribCheckStub stub;
    stub.reset({{"a", {Answer::success(numbered(1))}}});
    (void)post(stub, "b");
    // Unlike reset(), this adds to what is there: "a" still gives 1 before 2, "c" gets a queue of
    // its own, and the body already posted to "b" stays recorded.
    stub.queueAnswers(
        {{"a", {Answer::success(numbered(2))}}, {"c", {Answer::success(numbered(3))}}});
    EXPECT_EQ(answered(stub, "a"), numbered(1));
    EXPECT_EQ(answered(stub, "a"), numbered(2));
    EXPECT_EQ(answered(stub, "c"), numbered(3));
    EXPECT_EQ(stub.bodies("b").size(), 1u);
}

TEST(ContribCheckStub, TheStartFileNamesAreThoseOfTheLastStart)
{
    ContribCheckStub stub;
    const auto start = [&](const QStringList& names) {
        JsonArray files;
        for (const QString& name : names)
            files.push_back(JsonObject{{"name", name}});
        // An entry without a name, which must not appear among the names, not even as an empty
        // string.
        files.push_back(JsonObject{{"size", 1}});
        (void)quillon::testing::runOnMainLoop(
            stub.post("api/contrib/start", JsonObject{{"files", files}}, std::nullopt))
            ->get();
    };
    EXPECT_TRUE(stub.startFileNames().isEmpty());
    start({"1.heic", "session.md"});
    start({"1.jpg", "session.md"});
    // The second start replaces the names of the first, so "1.heic" is gone and "session.md" is
    // listed once.
    EXPECT_EQ(stub.startFileNames(), (QStringList{"1.jpg", "session.md"}));
}

} // namespace
