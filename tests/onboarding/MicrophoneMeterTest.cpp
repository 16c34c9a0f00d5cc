// The microphone step's meter over a capture in virtual time: how often it reads whatever size
// the capture's buffers have, and that a stopped meter stays at 0.
#include "onboarding/MeterLevel.h"
#include "onboarding/MicrophoneMeter.h"

#include "core/VirtualTime.h"
#include "platform/sim/SimMicrophone.h"
#include "tests/recording/AudioSignals.h"

#include <gtest/gtest.h>

#include <vector>

using namespace quillon;
using namespace quillon::onboarding;

namespace {

constexpr int kRate = 48000;

// A capture the test hands its buffers to, on the test thread.
class HandHeldCapture : public platform::MicrophoneCapture
{
public:
    explicit HandHeldCapture(BufferHandler* handler)
        : m_handler(handler)
    {
    }
    bool start(BufferHandler onBuffer, FailureHandler) override
    {
        *m_handler = std::move(onBuffer);
        return true;
    }
    void stop() override { *m_handler = nullptr; }
    platform::MicrophoneDevice device() const override { return {"hand", "Hand"}; }

private:
    BufferHandler* m_handler;
};

class HandHeldMicrophone : public platform::Microphone
{
public:
    std::vector<platform::MicrophoneDevice> devices() override { return {{"hand", "Hand"}}; }
    std::optional<platform::MicrophoneDevice> defaultDevice() override
    {
        return platform::MicrophoneDevice{"hand", "Hand"};
    }
    std::unique_ptr<platform::MicrophoneCapture> open(const QString&) override
    {
        return std::make_unique<HandHeldCapture>(&handler);
    }
    int addDevicesObserver(DevicesObserver) override { return 1; }
    void removeDevicesObserver(int) override {}

    // The running capture's handler; none once it stopped.
    platform::MicrophoneCapture::BufferHandler handler;
};

// A mono float buffer of one meter buffer's length of a 440 Hz sine at that amplitude.
platform::AudioBuffer tone(float amplitude)
{
    return quillon::testing::bufferOf(
        quillon::testing::tone(double(MeterLevel::kBufferFrames) / kRate, 440, amplitude, kRate),
        {kRate, 1, platform::SampleType::Float32});
}

} // namespace

// The floor's creep and the smoothing are per buffer of 1024 frames: a capture that delivers
// 10 ms buffers (480 frames) is read once per 1024 frames, not once per buffer.
TEST(MicrophoneMeter, ReadsTheCaptureInBuffersOf1024FramesWhateverItsOwnBuffers)
{
    VirtualTime time;
    platform::sim::SimMicrophone microphone;
    platform::ScopedMicrophone useMicrophone{microphone};
    int readings = 0;
    MicrophoneMeter meter({.level = [&](double) { ++readings; }, .factsChanged = [] {}});
    meter.start();
    time.runPending();
    ASSERT_TRUE(meter.running());
    time.advance(2.0);
    ASSERT_TRUE(meter.facts().delivered);
    const int expected = 2 * kRate / MeterLevel::kBufferFrames; // 93 whole buffers
    EXPECT_GE(readings, expected - 1);
    EXPECT_LE(readings, expected + 1);
}

TEST(MicrophoneMeter, AReadingThatArrivesAfterTheStopLeavesTheLevelAt0)
{
    struct Case
    {
        const char* name;
        bool stopBeforeTheMainTurn;
    };
    for (const Case& each : {Case{"running", false}, Case{"stopped", true}}) {
        SCOPED_TRACE(each.name);
        VirtualTime time;
        HandHeldMicrophone microphone;
        platform::ScopedMicrophone useMicrophone{microphone};
        std::vector<double> heard;
        MicrophoneMeter meter(
            {.level = [&](double level) { heard.push_back(level); }, .factsChanged = [] {}});
        meter.start();
        time.runPending();
        ASSERT_TRUE(microphone.handler);
        // The capture's thread reads a voice over a quiet room and hands it to the main
        // executor...
        microphone.handler(tone(0.001f));
        microphone.handler(tone(0.5f));
        // ...whose turn comes after the step was left.
        if (each.stopBeforeTheMainTurn)
            meter.stop();
        time.runPending();
        if (each.stopBeforeTheMainTurn) {
            EXPECT_TRUE(heard.empty()) << "a level of " << heard.back() << " after the stop";
        } else {
            ASSERT_EQ(heard.size(), 2u);
            EXPECT_GT(heard.back(), 0);
        }
    }
}
