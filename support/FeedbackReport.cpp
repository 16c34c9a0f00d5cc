// The reading half of feedback: the latest recordings' diagnostics, the operating system, the
// copied report and the newest session.
#include "support/Feedback.h"

#include "core/Files.h"
#include "history/HistoryItem.h"
#include "services/AppVersion.h"
#include "services/SessionFileReads.h"
#include "services/SessionFiles.h"
#include "services/SessionRetention.h"
#include "services/SessionStore.h"
#include "services/SessionText.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/utsname.h>

#include <algorithm>
#include <limits>

namespace quillon::support {

namespace {

// A diagnostics file is a few kilobytes; anything far larger is not one.
constexpr qint64 kMaxDiagnosticsBytes = 1024 * 1024;
constexpr qint64 kMaxOsReleaseBytes = 64 * 1024;

// The first PRETTY_NAME line decides. An unreadable file, or one without that line, gives plain
// "Linux".
QString prettyName()
{
    const Result<QString> text =
        readUtf8File(QStringLiteral("/etc/os-release"), kMaxOsReleaseBytes);
    if (!text)
        return QStringLiteral("Linux");
    for (const QString& line : text->split(QLatin1Char('\n'))) {
        if (!line.startsWith(u"PRETTY_NAME="))
            continue;
        QString value = line.mid(int(qstrlen("PRETTY_NAME="))).trimmed();
        // A quoted value loses its first and last characters: "Some Linux" with its quotes is 12
        // characters and becomes 10. The size test leaves a lone quote character as it is.
        if (value.size() >= 2 && (value.front() == u'"' || value.front() == u'\''))
            value = value.mid(1, value.size() - 2);
        return value;
    }
    return QStringLiteral("Linux");
}

std::optional<JsonObject> readDiagnostics(const QString& folder)
{
    // The size limit keeps an oversized file from being loaded into the report; such a file is
    // treated like an unreadable one.
    const Result<QByteArray> bytes = SessionFiles::readSessionPart(
        QDir(folder).filePath(SessionFiles::kDiagnostics), kMaxDiagnosticsBytes);
    if (!bytes)
        return std::nullopt;
    Result<JsonValue> parsed = parseJson(*bytes);
    if (!parsed || !parsed->isObject())
        return std::nullopt;
    return parsed->toObject();
}

} // namespace

QString operatingSystemText()
{
    utsname system{};
    // If uname fails the release reads "?", so the text keeps its form, as in "Some Linux (?)".
    const QString kernel =
        uname(&system) == 0 ? QString::fromUtf8(system.release) : QStringLiteral("?");
    return prettyName() + QStringLiteral(" (") + kernel + QLatin1Char(')');
}

JsonArray recentDiagnostics(int limit)
{
    struct Entry
    {
        QString name;
        // Nanoseconds since 1970; an entry whose date cannot be read counts as the distant past.
        std::int64_t modified;
    };
    // Straight system calls: with thousands of sessions the listing is most of the work.
    const QByteArray root = QFile::encodeName(sessionsRoot());
    std::vector<Entry> entries;
    // A data folder that cannot be opened leaves the list empty, and the result is then an empty
    // array.
    if (DIR* folder = opendir(root.constData())) {
        // Lets fstatat look up names relative to the open folder, without building full paths. The
        // descriptor belongs to `folder` and is closed by closedir, so it must not be closed on
        // its own.
        const int rootFd = dirfd(folder);
        while (const dirent* entry = readdir(folder)) {
            const QByteArray name(entry->d_name);
            if (name == "." || name == "..")
                continue;
            struct stat diagnostics
            {
            };
            const QByteArray diagnosticsPath =
                name + '/' + QFile::encodeName(SessionFiles::kDiagnostics);
            // Only sessions that have a diagnostics file are listed, so those without one do not
            // use up the limit. A link in the file's place is not followed here.
            if (fstatat(rootFd, diagnosticsPath.constData(), &diagnostics, AT_SYMLINK_NOFOLLOW) !=
                0)
                continue;
            struct stat status
            {
            };
            // The date is that of the session folder, not of its diagnostics file. 2 seconds and 5
            // nanoseconds become 2'000'000'005; the lowest possible value sorts an entry without a
            // date last.
            const std::int64_t modified =
                fstatat(rootFd, name.constData(), &status, AT_SYMLINK_NOFOLLOW) == 0
                    ? std::int64_t(status.st_mtim.tv_sec) * 1'000'000'000 + status.st_mtim.tv_nsec
                    : std::numeric_limits<std::int64_t>::min();
            entries.push_back({QFile::decodeName(name), modified});
        }
        closedir(folder);
    }
    // A negative limit counts as 0, and a limit above the number of entries is cut to it: 10 with
    // 4 entries keeps 4. This also keeps the middle iterator of the sort within the list.
    const std::size_t kept = std::min(entries.size(), std::size_t(std::max(limit, 0)));
    // Only the first `kept` places are put in order; the rest stay unsorted, as they are not read.
    std::partial_sort(entries.begin(), entries.begin() + std::ptrdiff_t(kept), entries.end(),
                      [](const Entry& a, const Entry& b) { return a.modified > b.modified; });
    JsonArray diagnostics;
    const QDir data(sessionsRoot());
    for (std::size_t i = 0; i < kept; ++i) {
        // Files are opened only now, after the choice, so at most `kept` of them are read and
        // parsed however many sessions there are.
        std::optional<JsonObject> object = readDiagnostics(data.filePath(entries[i].name));
        if (!object)
            continue;
        object->insert(QStringLiteral("session"), entries[i].name);
        diagnostics.push_back(std::move(*object));
    }
    return diagnostics;
}

QString diagnosticsReport(const QString& message, const QString& contact,
                          const std::optional<QString>& latestSession)
{
    JsonObject report{{QStringLiteral("message"), message},
                      {QStringLiteral("version"), appVersion()},
                      {QStringLiteral("os"), operatingSystemText()},
                      {QStringLiteral("diagnostics"), recentDiagnostics(kFeedbackDiagnostics)}};
    // An empty contact leaves the key out rather than writing an empty text.
    if (!contact.isEmpty())
        report.insert(QStringLiteral("contact"), contact);
    // Only the last part of the path is reported, so the folders above it, which may contain the
    // user's name, stay out.
    if (latestSession)
        report.insert(QStringLiteral("latest_session"), QFileInfo(*latestSession).fileName());
    return QString::fromUtf8(
        writeJson(report, {.sortedKeys = true, .pretty = true, .escapeSlashes = true}));
}

std::optional<NewestSession> newestSession()
{
    std::optional<NewestSession> newest;
    const QFileInfoList listed =
        QDir(sessionsRoot()).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Unsorted);
    for (const QFileInfo& entry : listed) {
        // The listing also returns links to folders; they are skipped, so a link is never taken
        // for a session.
        if (entry.isSymLink() || !entry.isDir())
            continue;
        // A folder without a readable date gets the earliest possible one. It loses to any dated
        // folder, but is still the result when there is nothing better.
        const WallTime date = folderCreationDate(entry.filePath()).value_or(WallTime::min());
        if (!newest || date > newest->date)
            newest = NewestSession{entry.filePath(), date, std::nullopt};
    }
    if (!newest)
        return std::nullopt;
    // Loaded once, for the folder that won, not for each candidate. If it does not load or has no
    // speech, the session is still returned, without a preview.
    const std::optional<HistoryItem> item = HistoryItem::load(newest->dir);
    if (item && !item->speech.isEmpty())
        newest->preview = joinParagraphs(item->speech.split(QLatin1Char('\n')));
    return newest;
}

} // namespace quillon::support
