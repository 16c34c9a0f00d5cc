/*
 * Answers questions about installed and running applications and reports their launches, ends and
 * activations. Lookups walk m_folders in precedence order and read the entries found there, while
 * questions about running applications go to the X11 helpers until close(). Reports travel from
 * the watcher through the shared Observers to the main executor. m_watchLock covers the watcher's
 * start and end and the lock in Observers covers the list; addObserver() and removeObserver()
 * release the second before taking the first. A watcher to be ended is moved out under m_watchLock
 * and destroyed after its release.
 */
#include "platform/linux/DesktopWorkspace.h"

#include "core/Executor.h"
#include "platform/Process.h"
#include "platform/linux/DefaultWebBrowser.h"
#include "platform/linux/DesktopEntry.h"
#include "platform/linux/X11ClientWatcher.h"
#include "platform/linux/X11Clients.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QStandardPaths>

#include <algorithm>

#include <signal.h>

namespace quillon::platform {

namespace {

const QString kDesktopSuffix = QStringLiteral(".desktop");

// A desktop-file id is a file name with "-" for folder separators; nothing else may reach a path.
bool isDesktopFileId(const QString& id)
{
    // The leading dot and the separators are refused because the id is joined to a folder path,
    // where an id like ../x would lead out of it.
    return !id.isEmpty() && !id.startsWith(u'.') && !id.contains(u'/') && !id.contains(u'\\') &&
           !id.contains(u'\0');
}

QStringList relativeCandidates(const QString& id)
{
    QStringList candidates{id + kDesktopSuffix};
    // Only the first dash is tried as a folder, with text needed on both sides: org-kde-okular
    // gives org-kde-okular.desktop and then org/kde-okular.desktop, while -x and x- give the flat
    // name alone.
    const qsizetype dash = id.indexOf(u'-');
    if (dash > 0 && dash + 1 < id.size())
        candidates.append(id.left(dash) + u'/' + id.mid(dash + 1) + kDesktopSuffix);
    return candidates;
}

// The first entry for the id in folder order; a deleted ("Hidden") one means none.
std::optional<QString> entryLocation(const QStringList& folders, const QString& bundleId)
{
    if (!isDesktopFileId(bundleId))
        return std::nullopt;
    for (const QString& folder : folders) {
        for (const QString& relative : relativeCandidates(bundleId)) {
            const QString path = folder + u'/' + relative;
            if (!QFileInfo(path).isFile())
                continue;
            const auto entry = DesktopEntry::read(path);
            // A hidden entry ends the search instead of passing on to the next folder, which is
            // how a user's deletion masks a system-wide entry. One that cannot be read still
            // counts as found.
            if (entry && entry->isHidden())
                return std::nullopt;
            return path;
        }
    }
    return std::nullopt;
}

} // namespace

// The observers, kept apart from the workspace so that a report still on its way finds them.
struct DesktopWorkspace::Observers
{
    std::mutex lock; // guards entries and next
    std::vector<std::pair<int, Observer>> entries;
    int next = 1;

    void announce(Event event, const RunningApplication& application)
    {
        // The list is copied under the lock and called without it, so an observer may add or
        // remove observers from its own call. A report copied before a removal still reaches the
        // removed observer.
        std::vector<Observer> observers;
        {
            std::lock_guard held(lock);
            for (const auto& entry : entries)
                observers.push_back(entry.second);
        }
        mainExecutor().post([observers, event, application] {
            for (const Observer& observer : observers)
                observer(event, application);
        });
    }
};

DesktopWorkspace::DesktopWorkspace()
    : DesktopWorkspace(QStandardPaths::standardLocations(QStandardPaths::ApplicationsLocation))
{
}

DesktopWorkspace::DesktopWorkspace(QStringList applicationFolders)
    : m_folders(std::move(applicationFolders))
    , m_observers(std::make_shared<Observers>())
{
}

DesktopWorkspace::~DesktopWorkspace() = default;

std::vector<RunningApplication> DesktopWorkspace::runningApplications() const
{
    if (m_closed)
        return {};
    return x11RunningApplications();
}

std::optional<RunningApplication> DesktopWorkspace::frontApplication() const
{
    if (m_closed)
        return std::nullopt;
    return x11ActiveApplication();
}

bool DesktopWorkspace::focusInNotification() const
{
    return !m_closed && x11FocusInNotification();
}

// Zero and negative numbers are refused first, since kill() would take them for process groups.
// After close() the list of running applications is empty, so every request is refused.
bool DesktopWorkspace::requestTerminate(qint64 pid)
{
    // Only a process the desktop shows as an application: any other number may name a process
    // that no user asked to end.
    if (pid <= 0 || pid == process::currentPid())
        return false;
    const std::vector<RunningApplication> running = runningApplications();
    if (std::none_of(running.begin(), running.end(),
                     [pid](const RunningApplication& app) { return app.pid == pid; }))
        return false;
    return ::kill(pid_t(pid), SIGTERM) == 0;
}

int DesktopWorkspace::addObserver(Observer observer)
{
    int token = 0;
    bool first = false;
    {
        std::lock_guard held(m_observers->lock);
        token = m_observers->next++;
        m_observers->entries.emplace_back(token, std::move(observer));
        // True again for an observer that joins after all others have left, so the watch that
        // ended with them restarts.
        first = m_observers->entries.size() == 1;
    }
    if (first) {
        std::lock_guard held(m_watchLock);
        startWatchLocked();
    }
    return token;
}

void DesktopWorkspace::startWatching()
{
    std::lock_guard held(m_watchLock);
    // Set even when a watch already runs for the observers, so that the last one to leave no
    // longer ends it.
    m_watchForLife = true;
    startWatchLocked();
}

bool DesktopWorkspace::watching() const
{
    std::lock_guard held(m_watchLock);
    return m_watcher != nullptr;
}

// Observers stay registered but hear nothing until a watch starts again. While one of them
// remains, only startWatching() does that, as addObserver() starts a watch just for the first
// entry in the list.
void DesktopWorkspace::stopWatching()
{
    std::unique_ptr<X11ClientWatcher> ending;
    {
        std::lock_guard held(m_watchLock);
        m_watchForLife = false;
        ending = std::move(m_watcher);
    }
    // The watcher's destruction, as this returns, wakes and joins its thread outside the lock.
}

void DesktopWorkspace::close()
{
    {
        std::lock_guard held(m_watchLock);
        // The flag is set under the lock and before the watch is stopped: a start that got in
        // earlier has its watcher taken by stopWatching(), and a later one sees the flag and does
        // nothing. Nothing clears it again.
        m_closed = true;
    }
    stopWatching();
}

void DesktopWorkspace::startWatchLocked()
{
    if (m_watcher || m_closed)
        return;
    // The report holds the shared observers and not this, so one that comes late touches no
    // destroyed workspace. If start() returns null, m_watcher stays empty and the next call tries
    // again.
    m_watcher = X11ClientWatcher::start(
        [observers = m_observers](Event event, const RunningApplication& application) {
            observers->announce(event, application);
        });
}

void DesktopWorkspace::removeObserver(int token)
{
    bool none = false;
    {
        std::lock_guard held(m_observers->lock);
        std::erase_if(m_observers->entries,
                      [token](const auto& entry) { return entry.first == token; });
        none = m_observers->entries.empty();
    }
    if (none) {
        // Declared outside the inner block so that the watcher is destroyed, and its thread
        // joined, after m_watchLock is released.
        std::unique_ptr<X11ClientWatcher> ending;
        {
            std::lock_guard held(m_watchLock);
            if (!m_watchForLife)
                ending = std::move(m_watcher);
        }
    }
}

std::optional<QString> DesktopWorkspace::applicationLocation(const QString& bundleId) const
{
    return entryLocation(m_folders, bundleId);
}

void DesktopWorkspace::findDefaultBrowser(BrowserAnswer done) const
{
    // The answer may come after this workspace has gone: it keeps the folders to look in.
    askDefaultWebBrowser([folders = m_folders, done = std::move(done)](std::optional<QString> id) {
        done(id && entryLocation(folders, *id) ? id : std::nullopt);
    });
}

std::optional<QString> DesktopWorkspace::applicationCategory(const QString& location) const
{
    // The freedesktop main categories that have a counterpart among the declared categories.
    static const QMap<QString, QString> counterparts = {
        {QStringLiteral("Development"), QStringLiteral("public.app-category.developer-tools")},
        {QStringLiteral("Game"), QStringLiteral("public.app-category.games")},
        {QStringLiteral("Graphics"), QStringLiteral("public.app-category.graphics-design")},
        {QStringLiteral("Photography"), QStringLiteral("public.app-category.photography")},
        {QStringLiteral("Video"), QStringLiteral("public.app-category.video")},
        {QStringLiteral("Music"), QStringLiteral("public.app-category.music")},
    };
    const auto entry = DesktopEntry::read(location);
    if (!entry)
        return std::nullopt;
    // The entry's own order decides: Game;Development; gives the games category. Names must match
    // whole and in case, and the empty piece after the last semicolon matches nothing.
    for (const QString& category :
         entry->value(QStringLiteral("Categories")).value_or(QString()).split(u';')) {
        if (const auto found = counterparts.find(category); found != counterparts.end())
            return *found;
    }
    return std::nullopt;
}

std::optional<QString> DesktopWorkspace::applicationIcon(const QString& location) const
{
    const auto entry = DesktopEntry::read(location);
    if (!entry)
        return std::nullopt;
    const std::optional<QString> icon = entry->value(QStringLiteral("Icon"));
    if (!icon || icon->trimmed().isEmpty())
        return std::nullopt;
    return icon->trimmed();
}

ApplicationNames DesktopWorkspace::applicationNames(const QString& location) const
{
    QString fileName = QFileInfo(location).fileName();
    if (fileName.endsWith(kDesktopSuffix))
        fileName.chop(kDesktopSuffix.size());
    const auto entry = DesktopEntry::read(location);
    if (!entry)
        return {.fileDisplayName = fileName};
    ApplicationNames names{.fileDisplayName =
                               entry->value(QStringLiteral("Name")).value_or(fileName),
                           .readable = true};
    const QMap<QString, QString> localized = entry->localizedNames();
    for (auto it = localized.constBegin(); it != localized.constEnd(); ++it) {
        names.localizations.append(it.key());
        names.infoPlistStrings.insert(it.key(), {{QStringLiteral("CFBundleName"), it.value()}});
    }
    return names;
}

QStringList DesktopWorkspace::alsoKnownAs(const QString& bundleId) const
{
    QStringList names = x11NamesOf(bundleId);
    QStringList desktopIds;
    for (const QString& name : QStringList{bundleId} + names) {
        // The index is keyed by case-folded class, so the name must be folded the same way: XTerm
        // is looked up as xterm.
        const auto [first, last] = idsByWindowClass().equal_range(name.toCaseFolded());
        for (auto entry = first; entry != last; ++entry)
            desktopIds.append(entry->second);
        for (const QString& id : {name, name.toLower()}) {
            if (applicationLocation(id))
                desktopIds.append(id);
        }
    }
    for (const QString& id : desktopIds) {
        if (id != bundleId && !names.contains(id))
            names.append(id);
    }
    return names;
}

const std::multimap<QString, QString>& DesktopWorkspace::idsByWindowClass() const
{
    // The scan runs once for the life of the workspace, even with several callers at once, and the
    // map is not written afterwards, so the reference can be read without a lock. Entries
    // installed later are not seen.
    std::call_once(m_windowClassesRead, [this] {
        QSet<QString> seen; // an id of a folder of higher precedence hides the same id later
        for (const QString& folder : m_folders) {
            QDirIterator files(folder, {u'*' + kDesktopSuffix}, QDir::Files,
                               QDirIterator::Subdirectories);
            while (files.hasNext()) {
                const QString path = files.next();
                // The way back from relativeCandidates(): kde4/konsole.desktop becomes
                // kde4-konsole.
                QString id = QDir(folder).relativeFilePath(path);
                id.chop(kDesktopSuffix.size());
                id.replace(u'/', u'-');
                if (seen.contains(id))
                    continue;
                // Marked before the entry is read, so that a hidden or unreadable one still masks
                // the same id in later folders.
                seen.insert(id);
                const auto entry = DesktopEntry::read(path);
                if (!entry || entry->isHidden())
                    continue;
                const QString windowClass =
                    entry->value(QStringLiteral("StartupWMClass")).value_or(QString()).trimmed();
                if (!windowClass.isEmpty())
                    m_idsByWindowClass.emplace(windowClass.toCaseFolded(), id);
            }
        }
    });
    return m_idsByWindowClass;
}

// Each call reads the entries of all folders afresh. The flags only ever turn true, and a category
// counts only as a whole item: Network;Email; sets mail.
SystemApplications DesktopWorkspace::systemApplications() const
{
    // The desktop-entry categories of the three kinds.
    SystemApplications found;
    for (const QString& folder : m_folders) {
        QDirIterator files(folder, {u'*' + kDesktopSuffix}, QDir::Files,
                           QDirIterator::Subdirectories);
        while (files.hasNext()) {
            const auto entry = DesktopEntry::read(files.next());
            if (!entry || entry->isHidden())
                continue;
            const QStringList categories =
                entry->value(QStringLiteral("Categories")).value_or(QString()).split(u';');
            found.messaging = found.messaging || categories.contains(u"InstantMessaging");
            found.mail = found.mail || categories.contains(u"Email");
            found.terminal = found.terminal || categories.contains(u"TerminalEmulator");
        }
    }
    return found;
}

} // namespace quillon::platform
