#pragma once
// Linux has no system service that collects an application's crashes and hangs, so the program
// collects its own: a crash signal handler and a watchdog of the main thread leave report files
// in the data folder, and the next launch's subscription delivers them (off the main thread)
// and removes each once delivered.

#include "platform/CrashReports.h"
#include "platform/linux/HangWatchdog.h"

#include <QObject>

#include <memory>
#include <thread>

namespace quillon::platform {

class LinuxCrashReports : public CrashReports
{
public:
    LinuxCrashReports() = default;
    ~LinuxCrashReports() override;

    // The first subscription installs the collectors and delivers what earlier runs left; the
    // main thread calls it, with the application's event loop about to run.
    void subscribe(Subscriber subscriber) override;

private:
    void deliverLeftReports(Subscriber subscriber, const QStringList& files);

    std::unique_ptr<HangWatchdog> m_watchdog;
    // Stops the watchdog when the application quits; lives on the main thread.
    std::unique_ptr<QObject> m_quitWatcher;
    std::thread m_delivery;
};

} // namespace quillon::platform
