// The microphones through Qt Multimedia on the headless desktop's PulseAudio: the remapped
// monitor of the null sink is the default microphone, so what is played into the sink is heard.

#include "platform/linux/QtMicrophone.h"

#include "core/Clock.h"
#include "tests/support/DebugLogRecord.h"
#include "tests/support/EventLoopWaits.h"
#include "tests/support/SoundServerStall.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <functional>
#include <future>
#include <mutex>
#include <thread>

namespace quillon::platform {
namespace {

const QString kTestMicrophone = QStringLiteral("quillon_mic");

using testing::runEventLoopFor;

// What a capture delivered, gathered on its thread.
struct Captured
{
    std::mutex lock;
    std::vector<AudioBuffer> buffers;
    int afterStop = 0;
    bool stopped = false;
};

QByteArray pactl(const QStringList& arguments)
{
    QProcess process;
    process.start(QStringLiteral("pactl"), arguments);
    EXPECT_TRUE(process.waitForFinished(10000)) << arguments.join(u' ').toStdString();
    EXPECT_EQ(process.exitCode(), 0) << arguments.join(u' ').toStdString();
    return process.readAllStandardOutput().trimmed();
}

bool listed(QtMicrophone& microphone, const QString& uniqueId)
{
    const std::vector<MicrophoneDevice> devices = microphone.devices();
    return std::any_of(devices.begin(), devices.end(), [&uniqueId](const MicrophoneDevice& device) {
        return device.uniqueId == uniqueId;
    });
}

// Serves the main thread until told passes before, for at most ten seconds.
void awaitTold(const int& told, int before)
{
    QElapsedTimer waited;
    waited.start();
    while (told == before && waited.elapsed() < 10000)
        runEventLoopFor(50);
}

double rms(const AudioBuffer& buffer)
{
    const auto* samples = reinterpret_cast<const float*>(buffer.data.constData());
    const std::int64_t count = buffer.frameCount() * buffer.format.channels;
    double sum = 0;
    for (std::int64_t i = 0; i < count; ++i)
        sum += double(samples[i]) * samples[i];
    return count > 0 ? std::sqrt(sum / double(count)) : 0;
}

TEST(QtMicrophoneDesktop, AnUnknownIdCapturesTheDefaultMicrophone)
{
    QtMicrophone microphone;
    ASSERT_EQ(microphone.defaultDevice()->uniqueId, kTestMicrophone);
    const auto capture = microphone.open(QStringLiteral("no-such-microphone"));
    ASSERT_TRUE(capture);
    EXPECT_EQ(capture->device().uniqueId, kTestMicrophone);
}

// A microphone plugged in and out is told to the observers on the main thread, and the device
// list they read then has it, and then not.
TEST(QtMicrophoneDesktop, ObserversHearOfAMicrophoneThatComesAndGoes)
{
    QtMicrophone microphone;
    int told = 0;
    const int token = microphone.addDevicesObserver([&told] {
        EXPECT_EQ(QThread::currentThread(), qApp->thread());
        ++told;
    });
    const QString extra = QStringLiteral("quillon_extra_mic");
    // The first list is told too; Qt's engine misses an input that comes while it starts.
    awaitTold(told, 0);
    ASSERT_TRUE(listed(microphone, kTestMicrophone));
    ASSERT_FALSE(listed(microphone, extra));
    const int toldFirst = told;
    const QByteArray module = pactl(
        {QStringLiteral("load-module"), QStringLiteral("module-remap-source"),
         QStringLiteral("master=quillon_test.monitor"), QStringLiteral("source_name=") + extra});
    awaitTold(told, toldFirst);
    EXPECT_GT(told, toldFirst);
    EXPECT_TRUE(listed(microphone, extra));

    const int toldBefore = told;
    pactl({QStringLiteral("unload-module"), QString::fromUtf8(module)});
    awaitTold(told, toldBefore);
    EXPECT_GT(told, toldBefore);
    EXPECT_FALSE(listed(microphone, extra));

    microphone.removeDevicesObserver(token);
    const int toldAtRemoval = told;
    pactl({QStringLiteral("unload-module"),
           QString::fromUtf8(
               pactl({QStringLiteral("load-module"), QStringLiteral("module-remap-source"),
                      QStringLiteral("master=quillon_test.monitor"),
                      QStringLiteral("source_name=") + extra}))});
    runEventLoopFor(500);
    EXPECT_EQ(told, toldAtRemoval);
}

// Qt hears of a new input on a connection of its own, often after the sound server's notice has
// reached us: a microphone plugged in is listed all the same, and its removal too, round after
// round.
TEST(QtMicrophoneDesktop, AMicrophonePluggedInAndOutIsListedAndUnlistedEveryRound)
{
    const QString extra = QStringLiteral("quillon_extra_mic");
    QtMicrophone microphone;
    // Qt's engine misses an input that comes while it starts: plug in only once it has listed.
    ASSERT_TRUE(testing::waitUntil([&] { return listed(microphone, kTestMicrophone); }));
    ASSERT_FALSE(listed(microphone, extra));
    for (int round = 0; round < 8; ++round) {
        SCOPED_TRACE(round);
        const QByteArray module =
            pactl({QStringLiteral("load-module"), QStringLiteral("module-remap-source"),
                   QStringLiteral("master=quillon_test.monitor"),
                   QStringLiteral("source_name=") + extra});
        EXPECT_TRUE(testing::waitUntil([&] { return listed(microphone, extra); }))
            << "the plugged-in microphone never appeared";
        pactl({QStringLiteral("unload-module"), QString::fromUtf8(module)});
        EXPECT_TRUE(testing::waitUntil([&] { return !listed(microphone, extra); }))
            << "the unplugged microphone never went";
    }
}

// Speech played into the null sink reaches the capture: silence first, then the speech, in
// 48 kHz mono float buffers whose capture times follow their sample counts.
TEST(QtMicrophoneDesktop, SpeechPlayedIntoTheSinkIsCaptured)
{
    QTemporaryDir dir;
    const QString speech = dir.filePath(QStringLiteral("speech.wav"));
    ASSERT_EQ(QProcess::execute(QStringLiteral("espeak-ng"),
                                {QStringLiteral("-w"), speech,
                                 QStringLiteral("she sells sea shells by the sea shore")}),
              0);

    QtMicrophone microphone;
    const auto capture = microphone.open(kTestMicrophone);
    ASSERT_TRUE(capture);
    auto captured = std::make_shared<Captured>();
    const bool running = capture->start(
        [captured](AudioBuffer buffer) {
            std::lock_guard guard(captured->lock);
            if (captured->stopped)
                ++captured->afterStop;
            else
                captured->buffers.push_back(std::move(buffer));
        },
        [](const QString& reason) { ADD_FAILURE() << reason.toStdString(); });
    ASSERT_TRUE(running);
    const double started = currentClock().hostTime();
    runEventLoopFor(800);
    const double playedAt = currentClock().hostTime();
    ASSERT_EQ(QProcess::execute(
                  QStringLiteral("paplay"),
                  {QStringLiteral("-d"), qEnvironmentVariable("QUILLON_TEST_SINK"), speech}),
              0);
    runEventLoopFor(300);
    const double stoppedAt = currentClock().hostTime();
    capture->stop();
    {
        std::lock_guard guard(captured->lock);
        captured->stopped = true;
    }
    runEventLoopFor(300);

    std::lock_guard guard(captured->lock);
    EXPECT_EQ(captured->afterStop, 0);
    ASSERT_GT(captured->buffers.size(), 10u);
    double seconds = 0;
    std::optional<double> firstLoud;
    double loudSeconds = 0;
    for (std::size_t i = 0; i < captured->buffers.size(); ++i) {
        const AudioBuffer& buffer = captured->buffers[i];
        ASSERT_EQ(buffer.format, (AudioFormat{48000, 1, SampleType::Float32}));
        if (i > 0) {
            // Each buffer begins where the one before ended, give or take a polling period.
            const AudioBuffer& previous = captured->buffers[i - 1];
            EXPECT_NEAR(buffer.hostTime, previous.hostTime + previous.duration(), 0.06) << i;
        }
        seconds += buffer.duration();
        if (rms(buffer) > 0.02) {
            loudSeconds += buffer.duration();
            if (!firstLoud)
                firstLoud = buffer.hostTime;
        }
    }
    // Nothing of the stream was lost: the samples cover the time the capture ran.
    EXPECT_NEAR(seconds, stoppedAt - started, 0.15);
    ASSERT_TRUE(firstLoud);
    EXPECT_GT(*firstLoud, playedAt - 0.05);
    EXPECT_LT(*firstLoud, playedAt + 1.0);
    EXPECT_GT(loudSeconds, 1.0);
}

// What is let go of while the sound server stalls: the microphones and a capture of theirs, made
// before the stall, and what is made during it.
struct Held
{
    std::unique_ptr<QtMicrophone> microphone;
    std::unique_ptr<MicrophoneCapture> capture;
};

void openCapture(Held& held)
{
    held.microphone = std::make_unique<QtMicrophone>();
    held.capture = held.microphone->open(kTestMicrophone);
    ASSERT_TRUE(held.capture);
}

struct LettingGo
{
    const char* name;
    std::function<void(Held&)> before;
    std::function<void(Held&)> whileStalled;
    // Whether the microphone's thread is then waiting on the server, so the letting go runs out
    // of time: Qt closes a source without a word from the server.
    bool runsOutOfTime;
};

const LettingGo kLettingGo[] = {
    {"TheStopOfARunningCapture",
     [](Held& held) {
         openCapture(held);
         ASSERT_TRUE(held.capture->start([](AudioBuffer) {}, [](const QString&) {}));
     },
     [](Held& held) {
         held.capture->stop();
         held.capture.reset();
     },
     false},
    {"TheStartOfACapture", openCapture,
     [](Held& held) {
         EXPECT_FALSE(held.capture->start([](AudioBuffer) {}, [](const QString&) {}));
         held.capture.reset();
     },
     true},
    {"TheEndOfTheMicrophones", [](Held&) {},
     [](Held& held) {
         // Read once, so its thread has spoken to the server, or waits on it.
         held.microphone = std::make_unique<QtMicrophone>();
         held.microphone->devices();
         held.microphone.reset();
     },
     true},
};

// Longer than any wait of the microphones' on the sound server.
constexpr auto kStall = std::chrono::seconds(12);

class QtMicrophoneStall : public ::testing::TestWithParam<LettingGo>
{
};

// Whoever lets go of the microphone (the main thread at a dictation's end) waits for a stalled
// sound server only up to a bound; what still waits on the server is left to finish by itself,
// and a capture runs as before once the server answers again.
TEST_P(QtMicrophoneStall, LettingGoReturnsWhileTheServerStalls)
{
    const LettingGo& letting = GetParam();
    Held held;
    letting.before(held);
    if (HasFatalFailure())
        return;
    testing::DebugLogRecord log;
    bool returnedWhileStalled = false;
    {
        testing::SoundServerStall stall;
        ASSERT_TRUE(stall.stalled()) << "the desktop's sound server could not be stopped";
        std::promise<void> returned;
        std::thread resumer([&stall, waiting = returned.get_future()] {
            waiting.wait_for(kStall);
            stall.resume();
        });
        letting.whileStalled(held);
        returnedWhileStalled = !stall.resumed();
        returned.set_value();
        resumer.join();
    }
    EXPECT_TRUE(returnedWhileStalled) << "it waited for the stalled sound server";
    if (letting.runsOutOfTime) {
        EXPECT_TRUE(log.mentions(QStringLiteral("microphone: ")))
            << "the debug log does not say what was left to the stalled server";
    }

    QtMicrophone microphone;
    ASSERT_TRUE(testing::waitUntil([&] { return listed(microphone, kTestMicrophone); }));
    const auto capture = microphone.open(kTestMicrophone);
    ASSERT_TRUE(capture);
    auto captured = std::make_shared<Captured>();
    ASSERT_TRUE(capture->start(
        [captured](AudioBuffer buffer) {
            std::lock_guard guard(captured->lock);
            captured->buffers.push_back(std::move(buffer));
        },
        [](const QString&) {}));
    EXPECT_TRUE(testing::waitUntil([&] {
        std::lock_guard guard(captured->lock);
        return !captured->buffers.empty();
    })) << "no sound came once the server answered again";
    capture->stop();
}

INSTANTIATE_TEST_SUITE_P(WhileTheSoundServerStalls, QtMicrophoneStall,
                         ::testing::ValuesIn(kLettingGo),
                         [](const ::testing::TestParamInfo<LettingGo>& info) {
                             return std::string(info.param.name);
                         });

} // namespace
} // namespace quillon::platform
