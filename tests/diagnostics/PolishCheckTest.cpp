/*
 * Hands single cases to the polish judge and compares its verdicts as JSON text, then runs the
 * check on whole files and compares exit status and standard output. Verdicts and complaints about
 * a file both go to standard output, so the file tests capture it around each call.
 */
#include "diagnostics/speech/PolishCheck.h"

#include "core/Files.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace quillon;
using namespace quillon::diagnostics;

namespace {

// Sorted keys put "ok" before "why", which lets verdicts be compared byte for byte with the
// literals below.
QByteArray verdict(const JsonObject& polishCase)
{
    return writeJson(judgePolishCase(polishCase), {.sortedKeys = true});
}

const QByteArray kOk = R"({"ok":true})";

// The reason is pasted in unescaped, so it must not contain quotes or backslashes.
QByteArray refused(const char* why)
{
    return QByteArray(R"({"ok":false,"why":")") + why + "\"}";
}

} // namespace

TEST(PolishCheck, Verdicts)
{
    const QString fourWords = "We should ship it";
    // The first four cases turn on the note: without that key an emptied sentence passes, while an
    // empty note already counts as one. With a note, the next sentence must take up the same
    // words, and the raw one must not end in a full stop. The placeholder is one NUL character,
    // not an empty string, so it is judged as rewritten. "Too long" sets 50 characters against 9.
    struct Case
    {
        const char* name;
        JsonObject polishCase;
        QByteArray expected;
    } cases[] = {
        {"emptied without a note", {{"raw", fourWords}, {"new", ""}}, kOk},
        {"emptied with a note",
         {{"raw", fourWords}, {"new", ""}, {"note", ""}},
         refused("emptied")},
        {"a restart with a note",
         {{"raw", fourWords}, {"new", ""}, {"note", "x"}, {"next", "We should ship it today."}},
         kOk},
        {"a finished sentence is no restart",
         {{"raw", QString(fourWords + ".")},
          {"new", ""},
          {"note", "x"},
          {"next", "We should ship it today."}},
         refused("emptied")},
        {"the missing-sentence placeholder",
         {{"raw", "one two three four five six"}, {"new", QString(QChar(0))}},
         refused("rewritten")},
        {"a reasoning tag",
         {{"raw", "Keep these words"}, {"new", "Keep these words</THINK>"}},
         refused("length_or_tags")},
        {"too long",
         {{"raw", "Short one"}, {"new", QString("Short one " + QString("one ").repeated(10))}},
         refused("length_or_tags")},
        {"translated",
         {{"raw", "我们今天就把它发出去吧"}, {"new", "We ship it today."}},
         refused("translated")},
        {"accepted", {{"raw", "i think we can ship it"}, {"new", "I think we can ship it."}}, kOk},
    };
    for (const auto& c : cases)
        EXPECT_EQ(verdict(c.polishCase), c.expected) << c.name;
}

TEST(PolishCheck, FileHandling)
{
    QTemporaryDir dir;
    const QString empty = dir.filePath("empty.json");
    const QString mixed = dir.filePath("mixed.json");
    ASSERT_TRUE(writeAtomically(empty, "[]"));
    // The second case has no "new" and a note that is not a string. It spoils the whole file: no
    // verdict is printed for the valid first case.
    ASSERT_TRUE(writeAtomically(mixed, R"([{"raw":"a","new":"a"},{"raw":"a","note":true}])"));

    testing::internal::CaptureStdout();
    EXPECT_EQ(runPolishCheck(empty), 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "[]");

    testing::internal::CaptureStdout();
    EXPECT_EQ(runPolishCheck(mixed), 1);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              QString("读不到 " + mixed + "\n").toStdString());

    testing::internal::CaptureStdout();
    EXPECT_EQ(runPolishCheck(dir.filePath("missing.json")), 1);
    // Ends the capture; the text itself is not checked.
    testing::internal::GetCapturedStdout();
}

TEST(PolishCheck, SpecialFilesAreRefusedWithoutWaitingOrFillingMemory)
{
    QTemporaryDir dir;
    const QString fifo = dir.filePath("cases.json");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    // Opening a FIFO for reading normally blocks until a writer appears, and /dev/zero never ends,
    // so the file's type has to be checked before its content is read.
    for (const QString& path : {fifo, QStringLiteral("/dev/zero")}) {
        SCOPED_TRACE(path.toStdString());
        testing::internal::CaptureStdout();
        EXPECT_EQ(runPolishCheck(path), 1);
        EXPECT_EQ(testing::internal::GetCapturedStdout(),
                  QString(path + " is not a regular file\n读不到 " + path + "\n").toStdString());
    }
}
