// The libpulse audio devices' change notifications without a server: what the server's thread
// tells is handed to the main thread once per burst, and never to an instance already gone.

#include "platform/linux/PulseAudioOutputs.h"

#include "tests/support/ScopedEnvironment.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

#include <thread>

namespace quillon::platform {
namespace {

void serveEventLoop()
{
    QEventLoop loop;
    QTimer::singleShot(100, &loop, &QEventLoop::quit);
    loop.exec();
}

// No server answers here, so the notifications come only from the test.
testing::ScopedEnvironment noServer()
{
    return {"PULSE_SERVER", QByteArray("unix:/nonexistent/quillon-test-pulse")};
}

// Calls devicesChanged on a thread of its own, as the server's thread would.
void tellFromAnotherThread(PulseAudioOutputs& outputs, int times)
{
    std::thread server([&outputs, times] {
        for (int i = 0; i < times; ++i)
            outputs.devicesChanged();
    });
    server.join();
}

TEST(PulseAudioOutputs, ABurstOfChangesIsToldOnceOnTheMainThread)
{
    const auto environment = noServer();
    PulseAudioOutputs outputs;
    int told = 0;
    outputs.addDevicesListener([&told] {
        EXPECT_EQ(QThread::currentThread(), qApp->thread());
        ++told;
    });
    tellFromAnotherThread(outputs, 3);
    serveEventLoop();
    EXPECT_EQ(told, 1);
    // A change after the burst was told is told again.
    tellFromAnotherThread(outputs, 1);
    serveEventLoop();
    EXPECT_EQ(told, 2);
}

TEST(PulseAudioOutputs, AChangePendingWhenTheInstanceIsDestroyedTellsNobody)
{
    const auto environment = noServer();
    auto told = std::make_shared<int>(0);
    auto outputs = std::make_unique<PulseAudioOutputs>();
    outputs->addDevicesListener([told] { ++*told; });
    tellFromAnotherThread(*outputs, 1);
    outputs.reset();
    serveEventLoop();
    EXPECT_EQ(*told, 0);
}

} // namespace
} // namespace quillon::platform
