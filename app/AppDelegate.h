#pragma once
// The application delegate: lives as long as the process, owns the dictation controller and the
// menu-bar item, and carries the launch sequence, reopening, URLs and termination.

#include "app/DictationController.h"
#include "services/Notifications.h"

#include <functional>
#include <memory>

namespace quillon::app {

// The menu-bar item as the delegate drives it.
class StatusItemView
{
public:
    virtual ~StatusItemView() = default;
    virtual void refresh() = 0;
};

// A launch within this many seconds of the system's start counts as a launch at login.
inline constexpr double kLoginLaunchUptime = 180.0;
inline constexpr double kWebAccessibilityRestoreLimit = 2.0;
// How long a quit waits for the other audio to be put back (a stalled sound server is left).
inline constexpr double kDuckerRestoreLimit = 3.0;
inline constexpr int kStatusItemPosition = 40;

class AppDelegate
{
public:
    struct Options
    {
        // True when a running copy took over and this launch must stop.
        std::function<bool()> handOverToRunningCopy = [] { return false; };
        // Listens for the requests of later copies (show the main window, quit, open a URL).
        std::function<void(AppDelegate&)> listenForOtherCopies = [](AppDelegate&) {};
        std::function<std::unique_ptr<StatusItemView>(DictationController&)> makeStatusItem;
        // Seconds since the system started.
        std::function<double()> systemUptime;
    };

    AppDelegate(ControllerPorts ports, Options options);
    ~AppDelegate();

    // False when the launch stopped early (another copy took over).
    bool applicationDidFinishLaunching();
    void applicationWillTerminate();
    void openUrls(const QStringList& urls);
    // The application was started again while it runs, or a later copy handed over: the main
    // window shows.
    void showMain();

    DictationController& controller() { return *m_controller; }
    StatusItemView* statusItem() { return m_statusItem.get(); }

private:
    void wireTalkKeys();

    std::shared_ptr<DictationController> m_controller;
    Options m_options;
    std::unique_ptr<StatusItemView> m_statusItem;
    int m_settingsObserver = 0;
    // Tells the user, in a note, that the vocabulary's key is kept in a file.
    NotificationObservation m_vocabularyKeyNotice;
};

} // namespace quillon::app
