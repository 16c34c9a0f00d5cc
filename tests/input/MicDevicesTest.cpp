// The microphone list on the real executors: scans run in the order they were asked for, so the
// list ends as the desktop's newest answer even when an earlier scan answers slowly.

#include "input/MicDevices.h"

#include "tests/support/EventLoopWaits.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>

namespace quillon::input {
namespace {

using testing::waitUntil;

const platform::MicrophoneDevice kBuiltIn{QStringLiteral("built-in"), QStringLiteral("Built-in")};
const platform::MicrophoneDevice kUsb{QStringLiteral("usb-1"), QStringLiteral("USB Mic")};

// A desktop whose first reading answers with the built-in microphone alone, slowly: it waits
// until a newer list has reached the main thread, or for the first reading's deadline. Every
// later reading answers at once with the USB microphone plugged in as well.
class SlowFirstReading : public platform::Microphone
{
public:
    std::vector<platform::MicrophoneDevice> devices() override
    {
        std::unique_lock lock(m_mutex);
        if (m_readings++ > 0)
            return {kBuiltIn, kUsb};
        m_newerShown.wait_for(
            lock, std::chrono::duration<double>(platform::kMicrophoneListDeadlineSeconds),
            [this] { return m_newerListShown; });
        return {kBuiltIn};
    }
    std::optional<platform::MicrophoneDevice> defaultDevice() override { return kBuiltIn; }
    std::unique_ptr<platform::MicrophoneCapture> open(const QString&) override { return nullptr; }
    int addDevicesObserver(DevicesObserver) override { return 1; }
    void removeDevicesObserver(int) override {}

    void newerListShown()
    {
        {
            const std::lock_guard lock(m_mutex);
            m_newerListShown = true;
        }
        m_newerShown.notify_all();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_newerShown;
    // Guarded by m_mutex.
    int m_readings = 0;
    bool m_newerListShown = false;
};

TEST(MicDevices, AnEarlierScanAnsweringLateNeverReplacesANewerList)
{
    SlowFirstReading desktop;
    MicDevices devices(desktop);
    int changes = 0;
    devices.onChanged = [&] {
        ++changes;
        if (devices.devices().size() == 2)
            desktop.newerListShown();
    };
    devices.observe();
    // A device came while the first scan was still reading.
    devices.reload();
    ASSERT_TRUE(waitUntil([&] { return changes == 2; }));
    const std::vector<MicDevices::Device> expected{{kBuiltIn.uniqueId, kBuiltIn.name},
                                                   {kUsb.uniqueId, kUsb.name}};
    EXPECT_EQ(devices.devices(), expected);
}

} // namespace
} // namespace quillon::input
