// The watchdog of the main thread against real hangs of the test's own main thread: it stops
// turning its event loop, as a main thread blocked in a call does, and the report must come
// within the watchdog's deadline, grow while the hang lasts and take a new number for the next.
#include "platform/linux/HangWatchdog.h"

#include "core/Files.h"
#include "tests/support/EventLoopWaits.h"

#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <optional>

#include <unistd.h>

using namespace quillon;
using namespace quillon::platform;

namespace {

using namespace std::chrono_literals;

const QByteArray kHeader = "pid 77\nexecutable /opt/quillon/bin/quillon\n";
// Past the hang's threshold, the watchdog looks once a second; a busy machine may be late.
constexpr auto kReportDeadline = HangWatchdog::kHangAfter + 15s;

qint64 milliseconds(std::chrono::milliseconds duration)
{
    return duration.count();
}

// The main thread hung: it turns no event loop while it waits, up to the deadline, for the
// condition; says how long it hung by then, or nothing when the deadline passed.
std::optional<qint64> hangUntil(const std::function<bool()>& done)
{
    QElapsedTimer hung;
    hung.start();
    while (!done()) {
        if (hung.elapsed() > milliseconds(kReportDeadline))
            return std::nullopt;
        ::usleep(20'000);
    }
    return hung.elapsed();
}

class HangWatchdogTest : public ::testing::Test
{
protected:
    QTemporaryDir m_dir;
    QString m_prefix = m_dir.filePath(".hang-report-run-");

    QStringList reports() const
    {
        return QDir(m_dir.path())
            .entryList({".hang-report-*"}, QDir::Files | QDir::Hidden, QDir::Name);
    }

    // The length a report gives, in milliseconds; none while there is no such report.
    std::optional<qint64> reportedLength(int hang) const
    {
        const Result<QByteArray> bytes =
            readRegularFile(m_prefix + QString::number(hang), 64 * 1024);
        if (!bytes || !bytes->startsWith("hang_ms "))
            return std::nullopt;
        EXPECT_TRUE(bytes->endsWith(QByteArray('\n' + kHeader))) << bytes->toStdString();
        return bytes->split('\n').value(0).mid(8).toLongLong();
    }
};

TEST_F(HangWatchdogTest, EachHangIsReportedInTimeAndRewrittenWhileItLasts)
{
    HangWatchdog watchdog(m_prefix, kHeader);
    // Answering for a while first: the watchdog has asked, and been answered, before the hang.
    quillon::testing::runEventLoopFor(int(milliseconds(HangWatchdog::kPingInterval * 2)));

    const std::optional<qint64> firstAfter =
        hangUntil([&] { return reportedLength(1).has_value(); });
    ASSERT_TRUE(firstAfter) << "no report of a hang of the main thread";
    const qint64 first = *reportedLength(1);
    // An answer asked for at most one interval before the hang began counts from its asking.
    EXPECT_GE(*firstAfter, milliseconds(HangWatchdog::kHangAfter - HangWatchdog::kPingInterval));
    EXPECT_GE(first, milliseconds(HangWatchdog::kHangAfter));
    EXPECT_LE(first, *firstAfter + milliseconds(HangWatchdog::kPingInterval) + 100)
        << "the report gives a hang longer than the main thread hung";

    // Still hung: the same report is written again with the longer time.
    ASSERT_TRUE(hangUntil([&] { return reportedLength(1).value_or(0) > first; }))
        << "the report was not rewritten while the hang lasted";
    EXPECT_EQ(reports(), QStringList{".hang-report-run-1"});

    // The main thread answers again, then hangs once more: that hang has a report of its own.
    quillon::testing::runEventLoopFor(int(milliseconds(HangWatchdog::kPingInterval * 2)));
    const qint64 firstHangWas = *reportedLength(1);
    ASSERT_TRUE(hangUntil([&] { return reportedLength(2).has_value(); }))
        << "no report of the second hang";
    EXPECT_EQ(reportedLength(1), firstHangWas) << "the second hang rewrote the first's report";
    watchdog.stop();
    EXPECT_EQ(reports(), (QStringList{".hang-report-run-1", ".hang-report-run-2"}));
}

// A main thread that keeps answering, however long it runs, leaves no report.
TEST_F(HangWatchdogTest, AnAnsweringMainThreadLeavesNoReport)
{
    HangWatchdog watchdog(m_prefix, kHeader);
    QElapsedTimer ran;
    ran.start();
    while (ran.elapsed() < milliseconds(HangWatchdog::kHangAfter + 2 * HangWatchdog::kPingInterval))
        quillon::testing::runEventLoopFor(100);
    watchdog.stop();
    EXPECT_TRUE(reports().isEmpty()) << reports().join(' ').toStdString();
}

} // namespace
