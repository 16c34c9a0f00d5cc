/*
 * Checks from outside that diagnostic runs keep away from the real vocabulary and clean up after
 * themselves. The run fingerprints the vocabulary files, tries the sweep on two folders of its
 * own, runs the child commands one after another and fingerprints the files again. The children's
 * process ids then tie leftover settings files and temporary folders to this run, so leftovers of
 * other runs do not count. Results go through one tally, which decides the summary and the exit
 * status.
 */
#include "diagnostics/vocabulary/VocabIsolationCheck.h"

#include "core/Files.h"
#include "core/StandardOutput.h"
#include "diagnostics/support/CaseLines.h"
#include "platform/Identity.h"
#include "platform/Paths.h"
#include "platform/Process.h"
#include "vocabulary/Vocabulary.h"
#include "vocabulary/VocabularyIsolation.h"
#include "vocabulary/VocabularyStore.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QProcess>

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <thread>

namespace quillon::diagnostics {

namespace {

// A leftover is looked at further only if its name starts with one of these, so a diagnostic run
// that names its settings domain differently goes unnoticed until its prefix is added.
const QStringList kPreferencePrefixes = {"Quillon.vocab-selftest.", "Quillon.learn-test.",
                                         "Quillon.contrib-check.", "Quillon.selftest.",
                                         "Quillon.vocab-store-test"};
const QStringList kFolderPrefixes = {"Quillon-vocab-selftest-", "Quillon-vocab-store-test-",
                                     "quillon-contrib-check-"};
const QStringList kChildSwitches = {"--learn-check", "--contrib-check", "--vocab-store-test"};

// 64 << 20 is 67,108,864 bytes, the most a fingerprint reads of one file.
constexpr qint64 kFingerprintLimitBytes = 64 << 20;
// Applies to each child separately. The timeout message spells out the four minutes, so the two
// have to change together.
constexpr int kChildLimitMs = 240 * 1000;
// Two hours, which the label of the sweep case also states in words.
constexpr double kStaleFolderSeconds = 7200;
// The children's last removals (deferred work at exit) land within this.
constexpr auto kSettleAfterChildren = std::chrono::milliseconds(3000);

// Prints a case as soon as it is reported and counts the failures, so a long run shows its
// progress.
class Tally
{
public:
    void report(bool passed, const QString& label)
    {
        printLine(caseLine(passed, label));
        m_failed += passed ? 0 : 1;
    }
    int failed() const { return m_failed; }

private:
    int m_failed = 0;
};

QString listText(const QStringList& names)
{
    return quotedList(names);
}

bool startsWithAny(const QString& name, const QStringList& prefixes)
{
    return std::any_of(prefixes.begin(), prefixes.end(),
                       [&](const QString& prefix) { return name.startsWith(prefix); });
}

// Sets a folder's own modification time (links are not followed); failures are ignored.
void setModifiedSecondsAgo(const QString& path, double seconds)
{
    const auto at = std::chrono::system_clock::now() -
                    std::chrono::duration_cast<std::chrono::system_clock::duration>(
                        std::chrono::duration<double>(seconds));
    const auto since = at.time_since_epoch();
    // Zero-initialised, so the nanoseconds stay 0 and the time is exact to the second. The same
    // moment serves as access and modification time.
    timespec moment{};
    moment.tv_sec = std::chrono::duration_cast<std::chrono::seconds>(since).count();
    const timespec times[2] = {moment, moment};
    (void)::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, AT_SYMLINK_NOFOLLOW);
}

// The id of a process that has certainly ended; 0 when none could be started.
qint64 finishedChildPID()
{
    QProcess process;
    process.start(QStringLiteral("/usr/bin/true"), {});
    if (!process.waitForStarted())
        return 0;
    // Read before waiting, because QProcess reports 0 as the id once the process has ended.
    const qint64 pid = process.processId();
    process.waitForFinished();
    return pid;
}

bool usesIsolatedVocabulary()
{
    const QString file = Vocabulary::store()->file();
    // The slash keeps a sibling folder whose name merely begins like the temporary root from
    // matching. The second test matters when QUILLON_VOCAB_DIR itself points below that root.
    return file.startsWith(privateTempRoot() + u'/') && !vocabularyFiles().contains(file);
}

// The two folders differ in their owner alone: this process for one, an ended process for the
// other. Both look two hours old, so age cannot explain why one stays and the other goes.
void checkTheSweep(Tally& tally)
{
    const QString own = QString::number(platform::process::currentPid());
    const QDir temporary(privateTempRoot());
    const QString live = temporary.filePath(kIsolatedFolderPrefix + "isolation-live-" + own);
    const QString dead = temporary.filePath(kIsolatedFolderPrefix + "isolation-dead-" + own);
    writeOwnerPID(live);
    writeOwnerPID(dead);
    (void)writeAtomically(QDir(dead).filePath(kOwnerFileName),
                          QByteArray::number(finishedChildPID()));
    // Comes after the owner files are written, since creating or replacing a file in a folder
    // renews the folder's modification time.
    for (const QString& folder : {live, dead})
        setModifiedSecondsAgo(folder, kStaleFolderSeconds);
    removeStaleSelfCheckFiles();
    tally.report(
        QFileInfo::exists(live) && !QFileInfo::exists(dead),
        QStringLiteral("收拾临时文件夹：进程还在的留着（两小时没动也留着），不在了的删掉"));
    (void)removeTree(live);
    (void)removeTree(dead);
}

QString ownExecutable()
{
    return platform::process::executablePath(platform::process::currentPid())
        .value_or(QStringLiteral("/proc/self/exe"));
}

// Runs each child with its output thrown away; the ids of those that started.
std::vector<qint64> runChildren(Tally& tally)
{
    std::vector<qint64> children;
    for (const QString& command : kChildSwitches) {
        QProcess child;
        child.setStandardOutputFile(QProcess::nullDevice());
        child.setStandardErrorFile(QProcess::nullDevice());
        child.start(ownExecutable(), {command});
        if (!child.waitForStarted()) {
            tally.report(false, command + QStringLiteral(" 起不来：") + child.errorString());
            continue;
        }
        // Recorded before the wait, while QProcess still knows the id. A child that is later
        // stopped or fails stays in the list, so its leftovers are still looked for.
        children.push_back(child.processId());
        // waitForFinished also returns false for a process that has already ended, so the state is
        // what tells a real timeout.
        if (!child.waitForFinished(kChildLimitMs) && child.state() != QProcess::NotRunning) {
            child.kill();
            tally.report(false, command + QStringLiteral(" 超过 4 分钟，停掉了"));
            continue;
        }
        // An exit code means nothing after a crash, so a crash counts as -1 and fails the case.
        const int status = child.exitStatus() == QProcess::NormalExit ? child.exitCode() : -1;
        tally.report(status == 0, command + QStringLiteral(" 跑完（退出码 %1）").arg(status));
    }
    return children;
}

// Keeps the order of vocabularyFiles(), which lets the lists from before and after be compared as
// a whole.
QStringList fingerprints()
{
    QStringList prints;
    for (const QString& file : vocabularyFiles())
        prints.append(fileFingerprint(file));
    return prints;
}

// Hidden and system entries are included, so a leftover whose name starts with a dot is listed
// too.
QStringList entriesOf(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System |
                                  QDir::NoDotAndDotDot);
}

} // namespace

// Size and hash show changed contents, and the modification time also shows a rewrite with the
// same bytes. An existing file that cannot be read within the limit is hashed as empty data and so
// still differs from a missing one.
QString fileFingerprint(const QString& path)
{
    const QFileInfo info(path);
    const QString name = info.fileName();
    if (!info.exists())
        return name + QStringLiteral(": 没有");
    const Result<QByteArray> bytes = readRegularFile(path, kFingerprintLimitBytes, Links::Refuse);
    const QByteArray read = bytes ? *bytes : QByteArray();
    const QString hash =
        QString::fromLatin1(QCryptographicHash::hash(read, QCryptographicHash::Sha256).toHex());
    return QStringLiteral("%1: %2 字节 %3 %4")
        .arg(name)
        .arg(read.size())
        .arg(hash)
        .arg(info.lastModified().toSecsSinceEpoch());
}

QStringList vocabularyFiles()
{
    const QString folder = qEnvironmentVariableIsSet("QUILLON_VOCAB_DIR")
                               ? qEnvironmentVariable("QUILLON_VOCAB_DIR")
                               : platform::paths::applicationSupport();
    // The application identifier is part of the name, so builds with different identifiers have
    // separate files in the same folder.
    const QString stem =
        QDir(folder).filePath(QStringLiteral("vocabulary.") + platform::applicationIdentifier());
    return {stem + QStringLiteral(".enc"), stem + QStringLiteral(".key")};
}

// The id must stand between dots: for child 412, "Quillon.learn-test.412.json" matches and
// "Quillon.learn-test.4123.json" does not.
bool isSelfCheckPreferenceFile(const QString& name, const std::vector<qint64>& children)
{
    if (!startsWithAny(name, kPreferencePrefixes))
        return false;
    return std::any_of(children.begin(), children.end(), [&](qint64 child) {
        const QString id = QString::number(child);
        return name.contains(u'.' + id + u'.') ||
               name.endsWith(u'.' + id + QStringLiteral(".json"));
    });
}

bool isChildSelfCheckFolder(const QString& name, const QString& temporaryFolder,
                            const std::vector<qint64>& children)
{
    if (!startsWithAny(name, kFolderPrefixes))
        return false;
    // A folder whose owner cannot be determined is not blamed on the children.
    const std::optional<qint32> owner = isolatedFolderOwner(QDir(temporaryFolder).filePath(name));
    return owner && std::find(children.begin(), children.end(), qint64(*owner)) != children.end();
}

QString isolationSummary(int failed)
{
    return failed == 0 ? QStringLiteral("全部通过") : QStringLiteral("%1 项没通过").arg(failed);
}

int runVocabIsolationCheck()
{
    Tally tally;
    tally.report(usesIsolatedVocabulary(),
                 QStringLiteral("调试命令用的是临时词表，不是 vocabulary.") +
                     platform::applicationIdentifier() + QStringLiteral(".enc"));
    // Taken before the sweep and the children, so a change made by either shows up in the
    // comparison.
    const QStringList before = fingerprints();
    checkTheSweep(tally);
    const std::vector<qint64> children = runChildren(tally);
    // Has to come before the second fingerprints and the search for leftovers, or removals still
    // under way would be reported as failures.
    std::this_thread::sleep_for(kSettleAfterChildren);
    const QStringList after = fingerprints();
    tally.report(
        after == before,
        QStringLiteral("跑完自检，调试版的词表没变（%1）").arg(after.join(QStringLiteral("；"))));
    QStringList domains;
    for (const QString& name : entriesOf(platform::paths::settingsFolder()))
        if (isSelfCheckPreferenceFile(name, children))
            domains.append(name);
    tally.report(domains.isEmpty(), QStringLiteral("自检的偏好域都删了 ") + listText(domains));
    QStringList folders;
    for (const QString& name : entriesOf(privateTempRoot()))
        if (isChildSelfCheckFolder(name, privateTempRoot(), children))
            folders.append(name);
    tally.report(folders.isEmpty(),
                 QStringLiteral("自检的临时词表文件夹都删了 ") + listText(folders));
    printLine(isolationSummary(tally.failed()));
    return tally.failed() == 0 ? 0 : 1;
}

} // namespace quillon::diagnostics
