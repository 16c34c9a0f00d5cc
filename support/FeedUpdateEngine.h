#pragma once
// The Linux update engine: it reads the backend's update feed and, for a newer build, lets the
// desktop install it. Nothing is downloaded or replaced in place: a program installed from a
// package repository is updated by the desktop's software-update view (or the apt command the
// user is shown), any other by the download page the feed names, opened in the browser. Only an
// https page on the product's web host is ever opened; anything else in the feed is dropped.
//
// Checks: once a day, on request, and when the backend refuses an outdated client. The feed
// request carries the backend client's usual headers only.

#include "core/Json.h"
#include "core/Timer.h"
#include "support/UpdateEngine.h"

#include <QUrl>

#include <functional>
#include <memory>

namespace quillon::support {

// One answer of the feed.
struct FeedEntry
{
    QString version;
    qint64 build = 0;
    QUrl page;
    bool informationOnly = false;
};

// The entry of a feed answer, when it has a version of dotted whole numbers, a build number and a
// page that may be opened (https on the product's web host).
std::optional<FeedEntry> readFeedEntry(const JsonObject& answer);
// Whether `offered` is above `running`, both dotted whole numbers compared part by part ("0.10"
// is above "0.9", "1.0" equals "1"); false when either is no such version.
bool isNewerVersion(const QString& offered, const QString& running);
// Whether the entry's version is above the running program's. The feed's build number is not
// compared: it numbers the feed's builds, not this program's version.
bool isNewerThanRunning(const FeedEntry& entry);

// How the desktop installs the update, as the engine's installer runs it.
struct UpdateInstaller
{
    // Whether a package manager owns the running program ("dpkg -S", and APT knows a source).
    std::function<bool()> fromPackageRepository;
    // Opens the desktop's software-update view; false when there is none.
    std::function<bool()> openSoftwareUpdates;
    // Opens an address in the browser ("xdg-open").
    std::function<void(const QUrl&)> openAddress;
    // Tells the user the command that updates the package; on the main executor.
    std::function<void(const QString& command)> showCommand;
};
UpdateInstaller desktopInstaller(std::function<void(const QString& command)> showCommand);

class FeedUpdateEngine : public UpdateEngine
{
public:
    static constexpr double kCheckIntervalSeconds = 24 * 60 * 60;

    // `feedPath` is relative to the backend's base address.
    FeedUpdateEngine(QString feedPath, std::unique_ptr<StandardUpdateDriver> standard,
                     UpdateInstaller installer);
    ~FeedUpdateEngine() override;

    std::optional<QString> start(UpdateDriver& driver) override;
    void checkForUpdates() override { check(Check::user); }
    void checkForUpdatesInBackground() override { check(Check::background); }
    StandardUpdateDriver& standardDriver() override { return *m_standard; }

private:
    enum class Check { user, background };
    void check(Check kind);
    void answered(Check kind, std::optional<FeedEntry> entry, const QString& error);
    void install(const FeedEntry& entry);

    QString m_feedPath;
    std::unique_ptr<StandardUpdateDriver> m_standard;
    UpdateInstaller m_installer;
    UpdateDriver* m_driver = nullptr;
    bool m_checking = false;
    Timer m_daily;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

// The engine for this build: none when no feed address was configured, so the updater stays
// inert.
std::unique_ptr<UpdateEngine> feedEngine(std::unique_ptr<StandardUpdateDriver> standard,
                                         UpdateInstaller installer);

} // namespace quillon::support
