// The cases of "--contrib-check" on local files: sensitive sessions, markers and vanished folders.

#include "diagnostics/contribution/ContribCheckSupport.h"

#include "diagnostics/support/CaseLines.h"
#include "speech/TranscriptOutput.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QUuid>

#include <algorithm>

namespace quillon::diagnostics::contribcheck {

namespace {

// Works on its own copy. A QSet has no fixed order, so its values are sorted before they go into a
// case's text, which then reads the same on each run.
QStringList sorted(QStringList texts)
{
    texts.sort();
    return texts;
}

// Six hex digits, taken from the first group of the UUID and so without a hyphen: enough to keep
// folder names within one run apart.
QString shortUuid()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces).left(6);
}

// Whether a session whose whole events text is this line counts as sensitive.
bool isSensitive(ContribCheckRun& run, const QString& eventLine)
{
    // Every line gets a session folder with a new name, so no verdict can come from the events of
    // an earlier line. The newline ends the entry as a complete line of events.
    return hasSensitiveWindow(
        makeSession(QStringLiteral("pm-") + shortUuid(), eventLine + u'\n', run.folder));
}

// One line of events and the verdict expected for it. The lines expected to be false matter as
// much as the others: they catch a match that has become too wide.
struct SensitiveLine
{
    // A name alone can be enough (a line without a bundle), and so can a bundle alone (app "X").
    // For system settings the window title decides: "Passwords" is sensitive, "Wi-Fi" is not. Some
    // titles are joined from pieces around a QChar, so that a non-breaking hyphen, a right-to-left
    // mark or a no-break space stays visible in the source.
    QString event;
    bool sensitive;
};

// The lines are moved into the closure because the case runs after this function has returned.
// Checking stops at the first line whose verdict differs, so a failed case may hide further
// mismatches behind that one.
ContribCase sensitivityCase(QString label, std::vector<SensitiveLine> lines)
{
    return at(std::move(label), [lines = std::move(lines)](ContribCheckRun& run) {
        return std::all_of(lines.begin(), lines.end(), [&run](const SensitiveLine& line) {
            return isSensitive(run, line.event) == line.sensitive;
        });
    });
}

QString markerPath(const QString& session)
{
    return QDir(session).filePath(QString::fromLatin1(kMarkerName));
}

// Setting a file time needs an open file. The age is turned into negative milliseconds: 7200
// seconds become -7,200,000 added to the current time. ReadWrite would create a missing file, so
// callers write the file first.
bool setModifiedSecondsAgo(const QString& path, double secondsAgo)
{
    QFile file(path);
    return file.open(QIODevice::ReadWrite) &&
           file.setFileTime(QDateTime::currentDateTime().addMSecs(qint64(-secondsAgo * 1000)),
                            QFileDevice::FileModificationTime);
}

// Gives an empty optional when the file cannot be read within 64 KiB, is not JSON or holds
// something other than an object. Callers need a single check.
std::optional<JsonObject> jsonObjectIn(const QString& path)
{
    constexpr qint64 kFixtureLimitBytes = 64 * 1024;
    const Result<QByteArray> bytes = readRegularFile(path, kFixtureLimitBytes, Links::Refuse);
    if (!bytes)
        return std::nullopt;
    const Result<JsonValue> parsed = parseJson(*bytes);
    if (!parsed || !parsed->isObject())
        return std::nullopt;
    return parsed->toObject();
}

// The hand-over from the entry cases: two rows whose finish went out and whose folders (one)
// vanished, one started row whose folder vanished; the start of the one left is unknown.
Task<void> queueFinishedAndVanishedRows(ContribCheckRun& run)
{
    // Read once, so that the three rows share the current id and account and differ only in
    // folder, session and finishing flag.
    const QString id = contributorID();
    const QString account = currentAccount().value_or(QString());
    const auto row = [&](const QString& dir,
                         std::initializer_list<std::pair<QString, JsonValue>> more) {
        JsonObject made = queueRow(dir, id, account, {{"terms", basisText()}});
        for (const auto& [key, value] : more)
            made.insert(key, value);
        return made;
    };
    const QDir tmp(run.folder);
    // The folders gone-1 and gone-2 are not created here, so those rows point at nothing. Two rows
    // are marked as finishing and must go without an abort; s-plain-skip is not and must be
    // aborted.
    writeQueueFile(run,
                   {row(tmp.filePath(QStringLiteral("gone-1")),
                        {{"session", "s-fin-skip"}, {"finishing", true}}),
                    row(run.sessionA, {{"session", "s-fin-404"}, {"finishing", true}}),
                    row(tmp.filePath(QStringLiteral("gone-2")), {{"session", "s-plain-skip"}})});
    // Meant for the row of sessionA, whose folder exists: its start is answered with an unknown
    // session, so this row too has to be dropped, but by another route than the vanished folders.
    resetStub(
        run, {{kStartPath, {failingWith(404, QStringLiteral("{\"error\":\"unknown_session\"}"))}}});
    co_await drain();
    // The finish for the aborted session may arrive after drain() has returned, so wait for it.
    // Should it not come, the caller's comparison of aborted sessions fails.
    co_await pollUntil([&run] { return hasFinish(run, QStringLiteral("s-plain-skip")); });
}

} // namespace

// Order matters at the ends of the list. The first case has to leave the queue empty, and the last
// two count on that: the on-device recording must keep it at 0 before the final one brings it to
// 1.
std::vector<ContribCase> localFileCases()
{
    return {
        {QStringLiteral("发过 finish 的：自己拿掉时不丢；没发过的照旧丢"),
         [](ContribCheckRun& run) -> Task<ContribOutcome> {
             co_await queueFinishedAndVanishedRows(run);
             // Looks at both sides: the finish requests the stub received as aborts, and the
             // aborted sessions recorded locally. Either could be wrong while the other is right.
             const QSet<QString> aborted = abortedFinishSessions(run);
             const std::vector<JsonObject> records = abortedSessions();
             // The prefix covers both finishing rows, s-fin-skip and s-fin-404.
             const bool noFinishedRecord =
                 std::none_of(records.begin(), records.end(), [](const JsonObject& record) {
                     return record.value(QStringLiteral("session"))
                         .toString()
                         .startsWith(QStringLiteral("s-fin"));
                 });
             co_return ContribOutcome{
                 queuedCount() == 0 && aborted == QSet<QString>{QStringLiteral("s-plain-skip")} &&
                     noFinishedRecord,
                 QStringLiteral("发过 finish 的：自己拿掉时不丢；没发过的照旧丢（丢了 %1）")
                     .arg(quotedList(sorted(aborted.values())))};
         }},
        sensitivityCase(
            QStringLiteral("密码管理器：bundle id、各语言的 App 名都认得，别的 App 不算"),
            {{R"({"app":"1Password","bundle":"com.1password.1password"})", true},
             {R"({"app":"Schlüsselbundverwaltung"})", true},
             {R"({"app":"X","bundle":"com.apple.keychainaccess"})", true},
             {R"({"app":"キーチェーンアクセス"})", true},
             {R"({"app":"KeePassXC","bundle":"keepassxc"})", true},
             {R"({"app":"Passwords and Keys","bundle":"org.gnome.seahorse.Application","window":"Login"})",
              true},
             {R"({"app":"Notes","bundle":"com.apple.Notes"})", false},
             {R"({"app":"Text Editor","bundle":"org.gnome.TextEditor"})", false}}),
        sensitivityCase(
            QStringLiteral("密码管理器：系统设置、Safari 设置里的“密码”那一页（macOS 14 没有“密码” "
                           "App），Strongbox、MacPass"),
            {{R"({"app":"System Settings","bundle":"com.apple.systempreferences","window":"Passwords"})",
              true},
             {R"({"app":"Safari","bundle":"com.apple.Safari","window":"密码"})", true},
             {R"({"app":"System Settings","bundle":"com.apple.systempreferences","window":"Wi-Fi"})",
              false},
             {R"({"app":"Strongbox","bundle":"com.markmcguill.strongbox.mac"})", true},
             {R"({"app":"MacPass","bundle":"com.hicknhacksoftware.MacPass"})", true}}),
        sensitivityCase(
            QStringLiteral(
                "密码、钱包那一页：系统各语言的写法（不换行空格、连字符、方向符）、Safari "
                "技术预览版都认得"),
            {{R"({"app":"Sistem Ayarları","bundle":"com.apple.systempreferences","window":"Parolalar"})",
              true},
             {QStringLiteral(
                  R"({"app":"Definições","bundle":"com.apple.systempreferences","window":"Palavras)") +
                  QChar(0x2011) + QStringLiteral(R"(passe"})"),
              true},
             {QStringLiteral(R"({"app":"x","bundle":"com.apple.systempreferences","window":")") +
                  QChar(0x200F) + QStringLiteral("المحفظة و Apple") + QChar(0x00A0) +
                  QStringLiteral(R"(Pay"})"),
              true},
             {R"({"app":"System Settings","bundle":"com.apple.systempreferences","window":"Wallet & Apple Pay"})",
              true},
             {R"({"app":"Safari Technology Preview","bundle":"com.apple.SafariTechnologyPreview","window":"Passwords"})",
              true},
             {R"({"app":"Safari","bundle":"com.apple.Safari","window":"Wallet & Apple Pay"})",
              false}}),
        at(QStringLiteral(
               "归属记录：出错没走到 recorded() 的删掉，启动时删 1 天以前留下的，新的不动"),
           [](ContribCheckRun& run) {
               // Derived from the limit itself, so the old marker stays past it if the limit is
               // changed.
               constexpr double kTwoDays = 2 * kStaleMarkerSeconds;
               const QDir tmp(run.folder);
               // Three folders for three fates: a marker removed directly, one old enough for the
               // sweep and one that is too new for it.
               const QString failed = tmp.filePath(QStringLiteral("stamp-") + shortUuid());
               const QString old = tmp.filePath(QStringLiteral("stamp-old"));
               const QString fresh = tmp.filePath(QStringLiteral("stamp-new"));
               for (const QString& folder : {failed, old, fresh})
                   QDir().mkpath(folder);
               writeMarker(failed, Transcription::cloud);
               // Noted before the removal. Without it, a marker that was never written would pass
               // for one that was deleted.
               const bool written = QFileInfo::exists(markerPath(failed));
               removeMarker(failed);
               writeMarker(old, Transcription::cloud);
               writeMarker(fresh, Transcription::cloud);
               (void)setModifiedSecondsAgo(markerPath(old), kTwoDays);
               // Runs after the old marker has been given its earlier time; before that, both
               // remaining markers would look equally new and stay.
               removeStaleMarkers(run.folder, kStaleMarkerSeconds);
               const bool held = written && !QFileInfo::exists(markerPath(failed)) &&
                                 !QFileInfo::exists(markerPath(old)) &&
                                 QFileInfo::exists(markerPath(fresh));
               // Clears the marker that the sweep rightly left, after the result has been worked
               // out.
               removeMarker(fresh);
               return held;
           }),
        at(QStringLiteral("临时文件：一小时以前的清掉，刚写的不动"),
           [](ContribCheckRun&) {
               // Twice the one-hour limit, so the file is well past it however long the case
               // takes.
               constexpr double kTwoHours = 7200;
               // A new UUID on each call, so the two calls below give two files. They lie in the
               // private temp root and not in the run's folder, because the sweep takes no folder
               // to look in.
               const auto copyPath = [] {
                   return QDir(privateTempRoot())
                       .filePath(QStringLiteral("quillon-contrib-selfcheck-") +
                                 QUuid::createUuid().toString(QUuid::WithoutBraces) +
                                 QStringLiteral(".m4a"));
               };
               const QString stale = copyPath();
               const QString fresh = copyPath();
               // Both files are written alike and differ only in their modification time, which
               // makes age the one thing that can decide between them.
               for (const QString& copy : {stale, fresh})
                   (void)writeAtomically(copy, QByteArray(10, '\0'));
               (void)setModifiedSecondsAgo(stale, kTwoHours);
               TranscriptOutput::sweepShareCopies();
               // Worked out before the clean-up below, which deletes both files whatever the sweep
               // did.
               const bool held = !QFileInfo::exists(stale) && QFileInfo::exists(fresh);
               (void)QFile::remove(stale);
               (void)QFile::remove(fresh);
               return held;
           }),
        at(QStringLiteral("队列文件按 bundle id 分开"),
           [](ContribCheckRun&) {
               // The bundle id goes into the name unchanged, so a test build whose id extends the
               // normal one still gets a queue of its own. Without a bundle id the name falls back
               // to "debug".
               return queueFileName(QStringLiteral("quillon.mac")) ==
                          QStringLiteral("contribute-queue.quillon.mac.json") &&
                      queueFileName(QStringLiteral("quillon.mac.test")) ==
                          QStringLiteral("contribute-queue.quillon.mac.test.json") &&
                      queueFileName(std::nullopt) == QStringLiteral("contribute-queue.debug.json");
           }),
        at(QStringLiteral("本机转写的录制：记录里写着本机转写，不排队"),
           [](ContribCheckRun& run) {
               writeMarker(run.sessionA, Transcription::onDevice);
               // Read before enqueue(), since queuing can delete the marker, as the next case
               // checks.
               const std::optional<JsonObject> marker = jsonObjectIn(markerPath(run.sessionA));
               enqueue(run.sessionA, run.recordingDate);
               // An unreadable marker gives an empty optional and fails the case. The value must
               // be the JSON true, not merely present.
               return marker && marker->value(QStringLiteral("local")) == JsonValue(true) &&
                      queuedCount() == 0;
           }),
        at(QStringLiteral("开始录制时的记录（里面有账号 ID）排完队就删掉"),
           [](ContribCheckRun& run) {
               // Uses the same session as the case before, this time as an ordinary recording. The
               // count of 1 relies on the queue having been empty.
               markAndEnqueue(run, run.sessionA);
               return !QFileInfo::exists(markerPath(run.sessionA)) && queuedCount() == 1;
           }),
    };
}

} // namespace quillon::diagnostics::contribcheck
