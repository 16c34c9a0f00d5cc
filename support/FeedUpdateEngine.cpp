/*
 * Asks the feed for its latest entry and takes the user from there to the desktop's own way of
 * installing. check() starts fetchFeed(), whose result comes back to answered(); that reports an
 * error, no update or a found update to the driver, and the driver's callbacks lead on to
 * install(). start() must come before any check, because it sets the driver that the other steps
 * call. m_checking allows one request at a time, and m_alive stops an answer from reaching an
 * engine that is gone. The programs that do the installing run on the pool, since each call waits
 * for its child.
 */
#include "support/FeedUpdateEngine.h"

#include "core/Executor.h"
#include "core/Task.h"
#include "platform/Process.h"
#include "services/Backend.h"
#include "services/L.h"
#include "services/ProductSite.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QRegularExpression>
#include <QVersionNumber>

namespace quillon::support {

namespace {

constexpr double kFeedTimeout = 15;
// Seconds for each child, not for a whole install. An install can run four children one after
// another, so it may take up to about 40 seconds.
constexpr double kChildSeconds = 10;
const QString kNoError;

// A version of dotted whole numbers ("0.2.0"); anything else is no version to compare.
std::optional<QVersionNumber> dottedVersion(const QString& text)
{
    // Accepts "3" and "0.2.0", but not "0.2-beta", "v1.0" or "1.". Being static, the pattern is
    // built once.
    static const QRegularExpression dotted(QStringLiteral("^\\d+(\\.\\d+)*$"));
    if (!dotted.match(text).hasMatch())
        return std::nullopt;
    return QVersionNumber::fromString(text);
}

// Text for showCommand; it is not run here.
QString packageCommand()
{
    return QStringLiteral("sudo apt update && sudo apt install --only-upgrade quillon");
}

// The path is taken by value because the coroutine may still use it after the caller has returned.
// `done` gets either an entry or an error text.
Task<void> fetchFeed(QString path, std::function<void(std::optional<FeedEntry>, QString)> done)
{
    std::optional<FeedEntry> entry;
    QString error;
    Backend::RequestOptions options;
    options.timeout = kFeedTimeout;
    const Backend::Reply<JsonObject> answer =
        co_await Backend::request(path, QStringLiteral("GET"), options);
    if (!answer) {
        error = answer.error().description();
    } else {
        entry = readFeedEntry(*answer);
        if (!entry)
            error = QStringLiteral("the update feed's answer is not an update");
    }
    done(std::move(entry), error);
}

// Waits for the child to end, so it belongs on a thread that may block. Any exit status other than
// 0 counts as a no.
bool succeeded(const QString& program, const QStringList& args)
{
    const platform::process::ChildResult result =
        platform::process::runChild(program, args, {.timeLimitSeconds = kChildSeconds});
    return result.exitStatus == 0;
}

} // namespace

std::optional<FeedEntry> readFeedEntry(const JsonObject& answer)
{
    const std::optional<QString> version = answer.value(QStringLiteral("version")).stringValue();
    const std::optional<std::int64_t> build = exactInteger(answer.value(QStringLiteral("build")));
    const std::optional<QString> page = answer.value(QStringLiteral("page")).stringValue();
    if (!version || !dottedVersion(*version) || !build || !page)
        return std::nullopt;
    // Strict mode rejects a malformed address where the default mode would try to repair it.
    const QUrl address(*page, QUrl::StrictMode);
    if (!address.isValid() || address.scheme() != u"https" || !address.userInfo().isEmpty() ||
        address.host().compare(productHost(), Qt::CaseInsensitive) != 0)
        return std::nullopt;
    // "information_only" plays no part in accepting the entry, unlike the three fields above.
    return FeedEntry{*version, *build, address,
                     answer.value(QStringLiteral("information_only")).toBool()};
}

bool isNewerVersion(const QString& offered, const QString& running)
{
    const auto offeredVersion = dottedVersion(offered);
    const auto runningVersion = dottedVersion(running);
    return offeredVersion && runningVersion && *offeredVersion > *runningVersion;
}

bool isNewerThanRunning(const FeedEntry& entry)
{
    // The version is compiled in, so a program whose package was updated while it runs still
    // compares its old version until it is restarted.
    return isNewerVersion(entry.version, QStringLiteral(QUILLON_VERSION));
}

UpdateInstaller desktopInstaller(std::function<void(const QString& command)> showCommand)
{
    return {
        .fromPackageRepository =
            [] {
                const QString program = QCoreApplication::applicationFilePath();
                // The second program runs only if the first succeeds, so a program that no package
                // owns costs one child.
                return succeeded(QStringLiteral("dpkg"), {QStringLiteral("-S"), program}) &&
                       succeeded(QStringLiteral("apt-cache"),
                                 {QStringLiteral("show"), QStringLiteral("quillon")});
            },
        .openSoftwareUpdates =
            [] {
                // The second view is tried only when the first does not report success; if neither
                // does, install() falls back to the command.
                return succeeded(QStringLiteral("gnome-software"),
                                 {QStringLiteral("--mode=updates")}) ||
                       succeeded(QStringLiteral("plasma-discover"),
                                 {QStringLiteral("--mode"), QStringLiteral("Update")});
            },
        .openAddress =
            [](const QUrl& address) {
                (void)platform::process::runChild(QStringLiteral("xdg-open"), {address.toString()},
                                                  {.timeLimitSeconds = kChildSeconds});
            },
        .showCommand = std::move(showCommand),
    };
}

FeedUpdateEngine::FeedUpdateEngine(QString feedPath, std::unique_ptr<StandardUpdateDriver> standard,
                                   UpdateInstaller installer)
    : m_feedPath(std::move(feedPath))
    , m_standard(std::move(standard))
    , m_installer(std::move(installer))
{
}

FeedUpdateEngine::~FeedUpdateEngine() = default;

std::optional<QString> FeedUpdateEngine::start(UpdateDriver& driver)
{
    // Set first, because check() below uses it. The engine keeps only a pointer, so the driver
    // must stay alive as long as the engine calls it.
    m_driver = &driver;
    driver.canCheckChanged(true);
    m_daily = Timer::repeating(mainExecutor(), Seconds(kCheckIntervalSeconds),
                               [this] { check(Check::background); });
    check(Check::background);
    return std::nullopt;
}

void FeedUpdateEngine::check(Check kind)
{
    // A request made while another is under way is dropped, not queued; the driver has been told
    // by canCheckChanged(false).
    if (m_checking)
        return;
    m_checking = true;
    m_driver->canCheckChanged(false);
    if (kind == Check::user)
        m_driver->showUserInitiatedUpdateCheck();
    // The callback holds a weak reference to m_alive. If the engine is destroyed before the answer
    // arrives, lock() gives null and `this` is not touched.
    spawn(mainExecutor(), fetchFeed(m_feedPath, [this, kind, alive = std::weak_ptr<bool>(m_alive)](
                                                    std::optional<FeedEntry> entry, QString error) {
              if (alive.lock())
                  answered(kind, std::move(entry), error);
          }));
}

void FeedUpdateEngine::answered(Check kind, std::optional<FeedEntry> entry, const QString& error)
{
    // Cleared before any driver call, so a driver that asks for a new check from one of them is
    // not turned away.
    m_checking = false;
    m_driver->canCheckChanged(true);
    const bool byUser = kind == Check::user;
    if (!entry) {
        m_driver->showUpdaterError(error, [] {});
        m_driver->didFinishUpdateCycle();
        return;
    }
    // An equal or older version ends the cycle; only a check the user asked for says so, a
    // background one stays silent.
    if (!isNewerThanRunning(*entry)) {
        if (byUser)
            m_driver->showUpdateNotFound(kNoError, [] {});
        m_driver->didFinishUpdateCycle();
        return;
    }
    const UpdateItem item{entry->version, entry->informationOnly};
    // A copy for the callbacks, which may run after this method has returned.
    const FeedEntry found = *entry;
    // Nothing to fetch: "install" hands over at once the step that lets the desktop install.
    m_driver->showUpdateFound(item, {.userInitiated = byUser}, [this, found] {
        m_driver->showReadyToInstallAndRelaunch([this, found] { install(found); });
    });
}

void FeedUpdateEngine::install(const FeedEntry& entry)
{
    // The pool task works on copies of the installer and the page and does not use the engine, so
    // it can finish even if the engine is destroyed first. showCommand goes back to the main
    // executor.
    const UpdateInstaller installer = m_installer;
    pool().post([installer, page = entry.page] {
        if (!installer.fromPackageRepository())
            installer.openAddress(page);
        else if (!installer.openSoftwareUpdates())
            mainExecutor().post([show = installer.showCommand] { show(packageCommand()); });
    });
    // The program is not ended by the install: the retry lets the user ask again.
    m_driver->showInstallingUpdate(false, [this, entry] { install(entry); });
}

std::unique_ptr<UpdateEngine> feedEngine(std::unique_ptr<StandardUpdateDriver> standard,
                                         UpdateInstaller installer)
{
    // Fixed when the program is built. With no feed the standard driver passed in is destroyed on
    // return.
    const QString feed = QStringLiteral(QUILLON_UPDATE_FEED);
    if (feed.isEmpty())
        return nullptr;
    return std::make_unique<FeedUpdateEngine>(feed, std::move(standard), std::move(installer));
}

} // namespace quillon::support
