// The report files an earlier run left, read back as payloads: whole reports, reports cut short
// by a crash that ended the writing (or by a full disk), and files in the folder that are not
// reports at all.
#include "platform/linux/LeftCrashReports.h"

#include "core/Files.h"
#include "tests/support/SpecialFiles.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <unistd.h>

using namespace quillon;
using namespace quillon::platform;

namespace {

// The launched line comes last, so its presence in a payload tells that the header was read to its
// end. The tests expect version back as appVersion and launched as launchedAt.
const QByteArray kHeader = "pid 4242\n"
                           "executable /opt/quillon/bin/quillon\n"
                           "version 3.1.4\n"
                           "launched 2026-12-30T18:00:00Z\n";
const QByteArray kFrames = "frames\n"
                           "/opt/quillon/bin/quillon(+0x1234) [0x5555]\n"
                           "/lib/x86_64-linux-gnu/libc.so.6(+0x42520) [0x7f00]\n";

// Uses EXPECT since gtest's ASSERT needs a function returning void. Bytes that do not parse give
// an empty object, so the caller's later checks fail instead of crashing.
QJsonObject jsonOf(const DiagnosticPayload& payload)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(payload.jsonRepresentation, &error);
    EXPECT_EQ(error.error, QJsonParseError::NoError) << payload.jsonRepresentation.toStdString();
    EXPECT_TRUE(document.isObject()) << payload.jsonRepresentation.toStdString();
    return document.object();
}

// The name matters as much as the bytes: payloadOfReport() takes the kind of report from it.
// Writing again under the same name replaces the earlier file, which lets the tests reuse one
// path.
std::optional<DiagnosticPayload> payloadOfFile(const QTemporaryDir& dir, const QString& name,
                                               const QByteArray& bytes)
{
    const QString path = dir.filePath(name);
    EXPECT_TRUE(writeAtomically(path, bytes));
    return payloadOfReport(path);
}

struct CrashCase
{
    const char* name;
    QByteArray bytes;
    // Absent when the payload holds no crash (the reporter skips it).
    std::optional<QString> signalName;
    // Lines counted after the frames line, a half-written last one included: the report that ends
    // in "/opt/quil" has 1.
    qsizetype frames;
    // Whether the whole header survived.
    bool hasHeader;
};

// The number on the signal line becomes a name by Linux's usual numbering, where 7 is SIGBUS; one
// without a name, such as 99, stays as its digits. In "signal 8\npid 42" the signal line is whole,
// so the crash counts as SIGFPE although the header is cut. With "sig" there is no signal to read
// and so no crash.
const CrashCase kCrashCases[] = {
    {"a whole report of a bad access", "signal 11\n" + kHeader + kFrames, "SIGSEGV", 2, true},
    {"a whole report of an abort", "signal 6\n" + kHeader + kFrames, "SIGABRT", 2, true},
    {"a report cut before its stack", "signal 7\n" + kHeader, "SIGBUS", 0, true},
    {"a report cut inside its stack", "signal 4\n" + kHeader + "frames\n/opt/quil", "SIGILL", 1,
     true},
    {"a report cut inside its header", "signal 8\npid 42", "SIGFPE", 0, false},
    {"a signal without a name", "signal 99\n" + kHeader + kFrames, "99", 2, true},
    {"a report cut inside its signal line", "sig", std::nullopt, 0, false},
    {"an empty report", "", std::nullopt, 0, false},
    {"a file of something else", "{\"settings\": true}\n", std::nullopt, 0, false},
};

TEST(LeftCrashReports, ACrashReportIsReadAsFarAsItWasWritten)
{
    QTemporaryDir dir;
    for (const CrashCase& row : kCrashCases) {
        SCOPED_TRACE(row.name);
        const std::optional<DiagnosticPayload> payload =
            payloadOfFile(dir, QString::fromLatin1(kCrashReportPrefix) + "1-2", row.bytes);
        // Even an empty file or foreign text gives a payload; what it lacks is the crash.
        ASSERT_TRUE(payload);
        EXPECT_FALSE(payload->hangDiagnostics);
        const QJsonObject report = jsonOf(*payload);
        EXPECT_EQ(report.contains("launchedAt"), row.hasHeader)
            << payload->jsonRepresentation.toStdString();
        // No crash means an unset count and no key in the JSON, not a 0 or an empty array.
        if (!row.signalName) {
            EXPECT_FALSE(payload->crashDiagnostics);
            EXPECT_FALSE(report.contains("crashDiagnostics"));
            continue;
        }
        EXPECT_EQ(payload->crashDiagnostics, 1);
        const QJsonArray crashes = report.value("crashDiagnostics").toArray();
        ASSERT_EQ(crashes.size(), 1) << payload->jsonRepresentation.toStdString();
        const QJsonObject crash = crashes.at(0).toObject();
        EXPECT_EQ(crash.value("signalName").toString(), *row.signalName);
        EXPECT_EQ(crash.value("callStack").toArray().size(), row.frames)
            << payload->jsonRepresentation.toStdString();
        if (row.hasHeader) {
            EXPECT_EQ(report.value("pid").toInteger(), 4242);
            EXPECT_EQ(report.value("executable").toString(), "/opt/quillon/bin/quillon");
            EXPECT_EQ(report.value("appVersion").toString(), "3.1.4");
            EXPECT_EQ(report.value("launchedAt").toString(), "2026-12-30T18:00:00Z");
        }
    }
}

// Whatever bytes a report holds (a path with quotes, a frame that is not UTF-8, a signal line of
// junk), its payload is one JSON object that keeps them as text.
TEST(LeftCrashReports, HostileBytesStayTextInsideValidJson)
{
    QTemporaryDir dir;
    // The path and the last frame hold quotes and brackets that would end a JSON string early if
    // copied unescaped, and the first frame starts with bytes that are not valid UTF-8. In "\x80
    // frame" the space ends the hex escape; without it the f of frame would be read as a further
    // digit.
    const QByteArray hostile = "signal 11\n"
                               "pid 12; rm -rf ~\n"
                               "executable /tmp/\"}],\"x\":[{\\/quillon\n"
                               "frames\n"
                               "\xff\xfe\x80 frame\n"
                               "\"},{\"injected\":1}\n";
    const std::optional<DiagnosticPayload> payload =
        payloadOfFile(dir, QString::fromLatin1(kCrashReportPrefix) + "1-2", hostile);
    ASSERT_TRUE(payload);
    const QJsonObject report = jsonOf(*payload);
    EXPECT_EQ(report.value("executable").toString(), "/tmp/\"}],\"x\":[{\\/quillon");
    EXPECT_FALSE(report.contains("x"));
    // The pid line is not taken as 12 from its leading digits. toInteger() gives 0 both for a
    // missing member and for one that is not a number, so either form passes.
    EXPECT_EQ(report.value("pid").toInteger(), 0);
    const QJsonArray stack =
        report.value("crashDiagnostics").toArray().at(0).toObject().value("callStack").toArray();
    ASSERT_EQ(stack.size(), 2) << payload->jsonRepresentation.toStdString();
    // Only the end is compared, leaving open what text the invalid bytes become.
    EXPECT_TRUE(stack.at(0).toString().endsWith(" frame"));
    EXPECT_EQ(stack.at(1).toString(), "\"},{\"injected\":1}");
}

TEST(LeftCrashReports, AHangReportGivesItsLengthAndHeader)
{
    QTemporaryDir dir;
    const QString name = QString::fromLatin1(kHangReportPrefix) + "1-2-1";
    const std::optional<DiagnosticPayload> whole =
        payloadOfFile(dir, name, "hang_ms 5230\n" + kHeader);
    ASSERT_TRUE(whole);
    EXPECT_EQ(whole->hangDiagnostics, 1);
    EXPECT_FALSE(whole->crashDiagnostics);
    const QJsonObject report = jsonOf(*whole);
    EXPECT_EQ(report.value("hangDiagnostics")
                  .toArray()
                  .at(0)
                  .toObject()
                  .value("hangDurationMs")
                  .toInteger(),
              5230);
    EXPECT_EQ(report.value("pid").toInteger(), 4242);
    EXPECT_EQ(report.value("appVersion").toString(), "3.1.4");

    // A hang report is told by its name: a crash's lines in it make no crash.
    const std::optional<DiagnosticPayload> cut = payloadOfFile(dir, name, "hang_m");
    ASSERT_TRUE(cut);
    EXPECT_FALSE(cut->hangDiagnostics);
    const std::optional<DiagnosticPayload> crashLines =
        payloadOfFile(dir, name, "signal 11\n" + kHeader + kFrames);
    ASSERT_TRUE(crashLines);
    EXPECT_FALSE(crashLines->hangDiagnostics);
    EXPECT_FALSE(crashLines->crashDiagnostics);
}

TEST(LeftCrashReports, OnlyReadableRegularFilesWithinTheLimitAreReports)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QString::fromLatin1(kCrashReportPrefix) + "1-2");
    quillon::testing::placeLargeFile(path, 2 * 1024 * 1024);
    EXPECT_FALSE(payloadOfReport(path)) << "a file far larger than any report";

    // QFile::link() does not replace an existing file, so the large one has to go first.
    QFile::remove(path);
    const QString elsewhere = dir.filePath("secret");
    // The target is a readable crash report, so being a link is the one reason left to refuse it.
    ASSERT_TRUE(writeAtomically(elsewhere, QByteArray("signal 11\n" + kHeader)));
    ASSERT_TRUE(QFile::link(elsewhere, path));
    EXPECT_FALSE(payloadOfReport(path)) << "a link to a file elsewhere";

    EXPECT_FALSE(payloadOfReport(dir.filePath("missing")));
}

TEST(LeftCrashReports, OnlyReportFilesAreFoundOldestNameFirst)
{
    QTemporaryDir dir;
    // The names are written out of order, so the order found cannot simply be that of creation.
    // Left out are a name without the leading dot, one with x where the prefix has its dash, the
    // temporary file with two dots and, though its name fits, a folder.
    for (const char* name :
         {".crash-report-300-9", ".crash-report-100-5", ".hang-report-100-5-2",
          ".hang-report-100-5-1", "crash-report-7", ".crash-reportx",
          // The temporary file of a report's atomic write, left by a run killed meanwhile.
          "..hang-report-100-5-1.AbC123", "settings.json"})
        ASSERT_TRUE(writeAtomically(dir.filePath(QString::fromLatin1(name)), "signal 11\n"));
    ASSERT_TRUE(QDir(dir.path()).mkdir(".crash-report-folder"));

    // Sorting goes by text: c before h puts crash reports ahead of hang reports, whatever the
    // numbers after the prefix.
    const QStringList expected{
        dir.filePath(".crash-report-100-5"), dir.filePath(".crash-report-300-9"),
        dir.filePath(".hang-report-100-5-1"), dir.filePath(".hang-report-100-5-2")};
    EXPECT_EQ(leftReportFiles(dir.path()), expected);
    EXPECT_TRUE(leftReportFiles(dir.filePath("missing")).isEmpty());
}

// The header this run writes into its reports reads back as this run's facts.
TEST(LeftCrashReports, ThisRunsHeaderReadsBackAsItsFacts)
{
    const QString versionBefore = QCoreApplication::applicationVersion();
    // reportHeader() takes the version as it is at the call. The old one is put back before any
    // check, so that a failing ASSERT, which returns at once, cannot leave 7.0.1 to the tests that
    // follow.
    QCoreApplication::setApplicationVersion("7.0.1");
    const QByteArray header = reportHeader();
    QCoreApplication::setApplicationVersion(versionBefore);

    QTemporaryDir dir;
    // The header has to end its last line itself, or the frames line would run on into it and the
    // two frames below would not be found.
    const std::optional<DiagnosticPayload> payload = payloadOfFile(
        dir, QString::fromLatin1(kCrashReportPrefix) + "1-2", "signal 6\n" + header + kFrames);
    ASSERT_TRUE(payload);
    const QJsonObject report = jsonOf(*payload);
    EXPECT_EQ(report.value("pid").toInteger(), ::getpid());
    EXPECT_EQ(report.value("executable").toString(), QCoreApplication::applicationFilePath());
    EXPECT_EQ(report.value("appVersion").toString(), "7.0.1");
    const QDateTime launched =
        QDateTime::fromString(report.value("launchedAt").toString(), Qt::ISODate);
    ASSERT_TRUE(launched.isValid()) << payload->jsonRepresentation.toStdString();
    EXPECT_LE(std::abs(launched.secsTo(QDateTime::currentDateTimeUtc())), 60);
    EXPECT_EQ(report.value("crashDiagnostics")
                  .toArray()
                  .at(0)
                  .toObject()
                  .value("callStack")
                  .toArray()
                  .size(),
              2);
}

} // namespace
