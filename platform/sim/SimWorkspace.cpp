/*
 * Keeps an application table in memory and turns changes to it into events. launch, terminate and
 * setFront change the state under m_lock, release it, then call announce, which posts to the main
 * executor. Installed applications are a separate record: bundle ids lead to locations, and
 * locations to names, categories and icons. The mutex isn't recursive, so no method may call
 * another locking one while holding it.
 */
#include "platform/sim/SimWorkspace.h"

#include "core/Executor.h"

#include <QFileInfo>

#include <algorithm>

namespace quillon::platform::sim {

void SimWorkspace::launch(RunningApplication application)
{
    {
        std::lock_guard lock(m_lock);
        m_running.push_back(application);
    }
    // announce takes m_lock itself, so the block above has to end first.
    announce(Event::Launched, application);
}

void SimWorkspace::terminate(qint64 pid)
{
    std::optional<RunningApplication> ended;
    {
        std::lock_guard lock(m_lock);
        auto found = std::find_if(m_running.begin(), m_running.end(),
                                  [pid](const RunningApplication& app) { return app.pid == pid; });
        if (found == m_running.end())
            return;
        // Copied before the erase, which invalidates found; the event needs the whole record.
        ended = *found;
        m_running.erase(found);
        // With no front application left, frontApplication returns nothing until the next
        // setFront.
        if (m_front == pid)
            m_front.reset();
    }
    announce(Event::Terminated, *ended);
}

void SimWorkspace::setFront(qint64 pid)
{
    {
        std::lock_guard lock(m_lock);
        m_front = pid;
        m_focusInNotification = false;
    }
    // A pid that isn't running is remembered as front but announces nothing; frontApplication
    // finds it once it is launched.
    if (const auto front = frontApplication())
        announce(Event::Activated, *front);
}

void SimWorkspace::setFocusInNotification(bool inNotification)
{
    std::lock_guard lock(m_lock);
    m_focusInNotification = inNotification;
}

bool SimWorkspace::focusInNotification() const
{
    std::lock_guard lock(m_lock);
    return m_focusInNotification;
}

std::vector<qint64> SimWorkspace::terminateRequests() const
{
    std::lock_guard lock(m_lock);
    return m_terminateRequests;
}

std::vector<RunningApplication> SimWorkspace::runningApplications() const
{
    std::lock_guard lock(m_lock);
    return m_running;
}

std::optional<RunningApplication> SimWorkspace::frontApplication() const
{
    std::lock_guard lock(m_lock);
    for (const auto& app : m_running) {
        if (m_front && app.pid == *m_front)
            return app;
    }
    return std::nullopt;
}

bool SimWorkspace::requestTerminate(qint64 pid)
{
    std::lock_guard lock(m_lock);
    // Each request is recorded, even for an unknown pid, but the application stays in m_running:
    // only terminate removes it. The result tells whether the pid was running.
    m_terminateRequests.push_back(pid);
    return std::any_of(m_running.begin(), m_running.end(),
                       [pid](const RunningApplication& app) { return app.pid == pid; });
}

int SimWorkspace::addObserver(Observer observer)
{
    std::lock_guard lock(m_lock);
    m_observers.emplace_back(m_nextObserver, std::move(observer));
    // Tokens count up from 1 and aren't handed out twice, so an old token can't remove a newer
    // observer.
    return m_nextObserver++;
}

void SimWorkspace::removeObserver(int token)
{
    std::lock_guard lock(m_lock);
    std::erase_if(m_observers, [token](const auto& entry) { return entry.first == token; });
}

void SimWorkspace::install(const QString& bundleId, const QString& location,
                           std::optional<ApplicationNames> names)
{
    std::lock_guard lock(m_lock);
    m_locations[bundleId] = location;
    // Without names, those set earlier for this location stay in force.
    if (names)
        m_names[location] = std::move(*names);
}

void SimWorkspace::uninstall(const QString& bundleId)
{
    std::lock_guard lock(m_lock);
    // Only the bundle id's location goes; names, category and icon are keyed by location and stay.
    m_locations.erase(bundleId);
}

void SimWorkspace::setProvidesSystemApplications(bool provides)
{
    std::lock_guard lock(m_lock);
    m_providesSystemApplications = provides;
}

std::optional<QString> SimWorkspace::applicationLocation(const QString& bundleId) const
{
    std::lock_guard lock(m_lock);
    const auto found = m_locations.find(bundleId);
    if (found == m_locations.end())
        return std::nullopt;
    return found->second;
}

ApplicationNames SimWorkspace::applicationNames(const QString& location) const
{
    std::lock_guard lock(m_lock);
    const auto found = m_names.find(location);
    if (found != m_names.end())
        return found->second;
    // /Applications/Editor.app gives Editor.app as fileDisplayName; the path needn't exist.
    return {.fileDisplayName = QFileInfo(location).fileName()};
}

std::optional<QString> SimWorkspace::applicationCategory(const QString& location) const
{
    std::lock_guard lock(m_lock);
    const auto found = m_categories.find(location);
    if (found == m_categories.end())
        return std::nullopt;
    return found->second;
}

std::optional<QString> SimWorkspace::applicationIcon(const QString& location) const
{
    std::lock_guard lock(m_lock);
    const auto found = m_icons.find(location);
    if (found == m_icons.end())
        return std::nullopt;
    return found->second;
}

void SimWorkspace::setIcon(const QString& location, const QString& icon)
{
    std::lock_guard lock(m_lock);
    m_icons[location] = icon;
}

void SimWorkspace::setDefaultBrowser(std::optional<QString> bundleId)
{
    std::lock_guard lock(m_lock);
    m_defaultBrowser = std::move(bundleId);
}

void SimWorkspace::findDefaultBrowser(BrowserAnswer done) const
{
    std::optional<QString> browser;
    {
        std::lock_guard lock(m_lock);
        browser = m_defaultBrowser;
    }
    // The lock is released before this because applicationLocation takes it again. A browser that
    // isn't installed is answered as none.
    if (browser && !applicationLocation(*browser))
        browser.reset();
    mainExecutor().post([done = std::move(done), browser] { done(browser); });
}

void SimWorkspace::setCategory(const QString& location, const QString& category)
{
    std::lock_guard lock(m_lock);
    m_categories[location] = category;
}

SystemApplications SimWorkspace::systemApplications() const
{
    std::lock_guard lock(m_lock);
    // One switch governs all three, independently of whether they are installed.
    const bool provided = m_providesSystemApplications;
    return {.messaging = provided, .mail = provided, .terminal = provided};
}

void SimWorkspace::installSystemApplications()
{
    setProvidesSystemApplications(true);
    install(QStringLiteral("com.apple.MobileSMS"),
            QStringLiteral("/System/Applications/Messages.app"));
    install(QStringLiteral("com.apple.mail"), QStringLiteral("/System/Applications/Mail.app"));
    install(QStringLiteral("com.apple.Terminal"),
            QStringLiteral("/System/Applications/Utilities/Terminal.app"));
}

void SimWorkspace::announce(Event event, const RunningApplication& application)
{
    std::vector<Observer> observers;
    {
        std::lock_guard lock(m_lock);
        for (const auto& entry : m_observers)
            observers.push_back(entry.second);
    }
    // One task tells all observers in the order they were added. They work on the copied list, so
    // an observer may add or remove observers while it runs, and one removed meanwhile still hears
    // this event.
    mainExecutor().post([observers, event, application] {
        for (const auto& observer : observers)
            observer(event, application);
    });
}

} // namespace quillon::platform::sim
