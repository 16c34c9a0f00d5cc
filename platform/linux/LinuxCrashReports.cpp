/*
 * Sets up crash and hang collection on the first subscription and hands over earlier reports on a
 * thread of its own. The old files are listed before the collectors start, so the thread works
 * through a fixed list.
 */
#include "platform/linux/LinuxCrashReports.h"

#include "platform/Paths.h"
#include "platform/linux/CrashSignalHandler.h"
#include "platform/linux/LeftCrashReports.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>

#include <unistd.h>

namespace quillon::platform {

LinuxCrashReports::~LinuxCrashReports()
{
    if (m_watchdog)
        m_watchdog->stop();
    // Waits until the remaining reports are delivered: the thread uses this object, and destroying
    // a joinable std::thread ends the program.
    if (m_delivery.joinable())
        m_delivery.join();
}

void LinuxCrashReports::subscribe(Subscriber subscriber)
{
    // The watchdog doubles as the mark of a first subscription; a later subscriber is ignored.
    if (m_watchdog)
        return;
    const QString folder = paths::dataFolder();
    QDir().mkpath(folder);
    // Taken before this run can leave one of its own.
    const QStringList left = leftReportFiles(folder);

    // One name per run: the process and its launch.
    const QString run = QString::number(::getpid()) + u'-' +
                        QString::number(QDateTime::currentMSecsSinceEpoch());
    const QByteArray header = reportHeader();
    installCrashSignalHandler(folder + u'/' + QLatin1String(kCrashReportPrefix) + run, header);
    m_watchdog = std::make_unique<HangWatchdog>(
        folder + u'/' + QLatin1String(kHangReportPrefix) + run + u'-', header);
    if (QCoreApplication* application = QCoreApplication::instance()) {
        // As the connection's context it cuts the connection when destroyed, which happens before
        // m_watchdog goes, as it is declared after it.
        m_quitWatcher = std::make_unique<QObject>();
        QObject::connect(application, &QCoreApplication::aboutToQuit, m_quitWatcher.get(),
                         [watchdog = m_watchdog.get()] { watchdog->stop(); });
    }
    m_delivery = std::thread(
        [this, subscriber = std::move(subscriber), left] { deliverLeftReports(subscriber, left); });
}

void LinuxCrashReports::deliverLeftReports(Subscriber subscriber, const QStringList& files)
{
    for (const QString& file : files) {
        const std::optional<DiagnosticPayload> payload = payloadOfReport(file);
        // The file stays and is tried again at the next launch.
        if (!payload)
            continue;
        subscriber({*payload});
        // Removed only after the call returns, so a crash inside the subscriber leaves the report
        // for the next launch.
        QFile::remove(file);
    }
}

} // namespace quillon::platform
