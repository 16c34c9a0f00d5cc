#pragma once
// The crash and hang reports that earlier runs left in the data folder, read back as the
// diagnostic payloads the crash reporter takes: one payload per report file, its JSON built
// from the file's lines.

#include "platform/CrashReports.h"

#include <QString>
#include <QStringList>

namespace quillon::platform {

inline constexpr char kCrashReportPrefix[] = ".crash-report-";
inline constexpr char kHangReportPrefix[] = ".hang-report-";

// The report files in the folder, oldest name first.
QStringList leftReportFiles(const QString& folder);

// The payload of one report file; none when it cannot be read.
std::optional<DiagnosticPayload> payloadOfReport(const QString& path);

// The lines every report of this run begins with: process, program, version and launch time.
QByteArray reportHeader();

} // namespace quillon::platform
