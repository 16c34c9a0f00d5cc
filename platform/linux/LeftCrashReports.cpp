/*
 * Turns report files into JSON payloads and writes the header lines that such reports share. A
 * report is read as lines: first the signal or the hang time, then the header, then for a crash
 * the call stack. payloadOfReport picks the reader by file name, and both readers pass a line
 * index through headerFacts, which moves it past the header. reportHeader and headerFacts use the
 * same word constants, so the written and the read form stay in step.
 */
#include "platform/linux/LeftCrashReports.h"

#include "core/Files.h"
#include "platform/linux/CrashSignalHandler.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cstring>

#include <signal.h>
#include <unistd.h>

namespace quillon::platform {

namespace {

// A report is a few kilobytes; anything much larger is not one of ours.
constexpr qint64 kReportLimitBytes = 1024 * 1024;
const QByteArray kHangLine = "hang_ms ";

// The header's lines, by their first word.
const QByteArray kPidWord = "pid";
const QByteArray kExecutableWord = "executable";
const QByteArray kVersionWord = "version";
const QByteArray kLaunchedWord = "launched";

QString signalName(int number)
{
    // The abbreviation lacks its prefix: 11 gives "SEGV" and so "SIGSEGV". A number without a name
    // gives null and is shown as digits.
    if (const char* abbreviation = sigabbrev_np(number))
        return QStringLiteral("SIG") + QString::fromLatin1(abbreviation);
    return QString::number(number);
}

// The header's facts and where the lines after it begin.
QJsonObject headerFacts(const QList<QByteArray>& lines, qsizetype& at)
{
    QJsonObject facts;
    // The caller sets the index to the first header line; it is left on the first line that starts
    // with none of the four words, or at the end.
    for (; at < lines.size(); ++at) {
        const QByteArray& line = lines[at];
        const qsizetype blank = line.indexOf(' ');
        const QByteArray word = line.left(blank);
        // Only the first blank splits the line, so an executable path with blanks in it stays
        // whole.
        const QString value = QString::fromUtf8(line.mid(blank + 1));
        if (word == kPidWord)
            facts.insert(QStringLiteral("pid"), value.toLongLong());
        else if (word == kExecutableWord)
            facts.insert(QStringLiteral("executable"), value);
        else if (word == kVersionWord)
            facts.insert(QStringLiteral("appVersion"), value);
        else if (word == kLaunchedWord)
            facts.insert(QStringLiteral("launchedAt"), value);
        else
            break;
    }
    return facts;
}

DiagnosticPayload crashPayload(const QList<QByteArray>& lines)
{
    DiagnosticPayload payload;
    QJsonObject crash;
    qsizetype at = 0;
    if (!lines.isEmpty() && lines[0].startsWith(crash_report::kSignalLine)) {
        const int number = lines[0].mid(qsizetype(std::strlen(crash_report::kSignalLine))).toInt();
        crash.insert(QStringLiteral("signal"), number);
        crash.insert(QStringLiteral("signalName"), signalName(number));
        // Without a signal line the index stays 0, so the header is still read from the first
        // line.
        at = 1;
    }
    QJsonObject report = headerFacts(lines, at);
    QJsonArray frames;
    // Every line after the marker is taken as a frame, unparsed; without the marker the call stack
    // is an empty array.
    if (at < lines.size() && lines[at] == crash_report::kFramesLine) {
        for (++at; at < lines.size(); ++at)
            frames.append(QString::fromUtf8(lines[at]));
    }
    crash.insert(QStringLiteral("callStack"), frames);
    // A report cut before its signal line was written holds no crash.
    if (crash.contains(QStringLiteral("signal"))) {
        report.insert(QStringLiteral("crashDiagnostics"), QJsonArray{crash});
        payload.crashDiagnostics = 1;
    }
    payload.jsonRepresentation = QJsonDocument(report).toJson(QJsonDocument::Compact);
    return payload;
}

DiagnosticPayload hangPayload(const QList<QByteArray>& lines)
{
    DiagnosticPayload payload;
    // The first line is passed over even if it is no hang line. With one line or none the header
    // loop does not run.
    qsizetype at = 1;
    QJsonObject report = headerFacts(lines, at);
    if (!lines.isEmpty() && lines[0].startsWith(kHangLine)) {
        // "hang_ms 5200" becomes a hangDurationMs of 5200.
        report.insert(QStringLiteral("hangDiagnostics"),
                      QJsonArray{QJsonObject{
                          {QStringLiteral("hangDurationMs"),
                           lines[0].mid(kHangLine.size()).toLongLong()}}});
        payload.hangDiagnostics = 1;
    }
    payload.jsonRepresentation = QJsonDocument(report).toJson(QJsonDocument::Compact);
    return payload;
}

} // namespace

QStringList leftReportFiles(const QString& folder)
{
    const QDir dir(folder);
    // The prefixes start with a dot, so without QDir::Hidden no report would be listed.
    QStringList files;
    for (const QString& name :
         dir.entryList({QString::fromLatin1(kCrashReportPrefix) + u'*',
                        QString::fromLatin1(kHangReportPrefix) + u'*'},
                       QDir::Files | QDir::Hidden | QDir::System, QDir::Name))
        files << dir.filePath(name);
    return files;
}

std::optional<DiagnosticPayload> payloadOfReport(const QString& path)
{
    const Result<QByteArray> bytes = readRegularFile(path, kReportLimitBytes, Links::Refuse);
    if (!bytes)
        return std::nullopt;
    // Trimming drops the final line break, which would otherwise split off an empty line and add
    // an empty frame to the call stack.
    const QList<QByteArray> lines = bytes->trimmed().split('\n');
    if (QFileInfo(path).fileName().startsWith(QLatin1String(kHangReportPrefix)))
        return hangPayload(lines);
    return crashPayload(lines);
}

QByteArray reportHeader()
{
    // Needs the QCoreApplication to exist, for its path and version. The last line break lets the
    // report's next line start on its own.
    return kPidWord + ' ' + QByteArray::number(::getpid()) + '\n' + kExecutableWord + ' ' +
           QCoreApplication::applicationFilePath().toUtf8() + '\n' + kVersionWord + ' ' +
           QCoreApplication::applicationVersion().toUtf8() + '\n' + kLaunchedWord + ' ' +
           QDateTime::currentDateTimeUtc().toString(Qt::ISODate).toUtf8() + '\n';
}

} // namespace quillon::platform
