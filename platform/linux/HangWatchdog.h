#pragma once
// A thread that asks the main thread every second to answer; when an answer is more than a few
// seconds late, the main thread hangs: a report is left in the data folder (written again with
// the longer time while the hang lasts, so a process killed in the hang still leaves it).

#include <QObject>
#include <QString>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace quillon::platform {

class HangWatchdog
{
public:
    static constexpr std::chrono::seconds kPingInterval{1};
    // How late an answer must be to count as a hang.
    static constexpr std::chrono::seconds kHangAfter{5};

    // Reports go to `reportPrefix` followed by the hang's number. Made on the main thread, whose
    // event loop answers.
    HangWatchdog(QString reportPrefix, QByteArray header);
    ~HangWatchdog();
    HangWatchdog(const HangWatchdog&) = delete;
    HangWatchdog& operator=(const HangWatchdog&) = delete;

    // Ends the watching; the main thread may then stop answering (the program quits).
    void stop();

private:
    using Clock = std::chrono::steady_clock;

    void watch();
    void ping();
    void writeReport(int hang, Clock::duration late) const;

    const QString m_reportPrefix;
    const QByteArray m_header;
    // Lives on the main thread: the answers are run there.
    QObject m_answerer;
    std::mutex m_lock;
    std::condition_variable m_wake;
    // Guarded by m_lock.
    bool m_stopped = false;
    bool m_waitingForAnswer = false;
    Clock::time_point m_askedAt;
    std::thread m_thread;
};

} // namespace quillon::platform
