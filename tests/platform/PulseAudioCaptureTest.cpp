// A capture with a sound server connection of its own, against a PulseAudio server the test
// starts on a socket of its own, with a sine source as its microphone: the samples arrive, the
// server going away mid-capture is told once, a start without a server fails and succeeds once
// the server is back, and a stalled server holds no start or stop beyond its bound.
#include "platform/linux/PulseAudioCapture.h"

#include "tests/support/DebugLogRecord.h"
#include "tests/support/EventLoopWaits.h"
#include "tests/support/ScopedEnvironment.h"
#include "tests/support/SoundServerStall.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <future>
#include <memory>
#include <mutex>
#include <thread>

#include <csignal>

using namespace quillon;
using namespace quillon::platform;
using quillon::testing::ScopedEnvironment;
using quillon::testing::waitUntil;

namespace {

const QByteArray kSine = "quillon_sine";
// module-sine-source's wave: amplitude one half.
constexpr double kSineRms = 0.5 / std::sqrt(2.0);

// A PulseAudio server of the test's own, with its socket, runtime and configuration in a folder
// of its own; the sine source plays a steady tone. Ends with the scope.
class OwnSoundServer
{
public:
    static constexpr int kToolLimitMs = 10'000;
    static constexpr int kStartLimitMs = 20'000;

    ~OwnSoundServer() { kill(); }

    QByteArray address() const { return "unix:" + QFile::encodeName(m_dir.filePath("native")); }
    qint64 pid() const { return m_server.processId(); }

    bool start()
    {
        const QString runtime = m_dir.filePath("runtime");
        if (!QDir().mkpath(runtime) ||
            !QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner))
            return false;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("HOME", m_dir.path());
        environment.insert("XDG_RUNTIME_DIR", runtime);
        environment.insert("XDG_CONFIG_HOME", m_dir.filePath("config"));
        environment.remove("DISPLAY");
        environment.remove("DBUS_SESSION_BUS_ADDRESS");
        m_server.setProcessEnvironment(environment);
        m_server.setProcessChannelMode(QProcess::MergedChannels);
        m_server.setStandardOutputFile(m_dir.filePath("server.log"), QIODevice::Append);
        m_server.start("pulseaudio", {"-n", "--daemonize=no", "--exit-idle-time=-1",
                                      "--use-pid-file=no", "--disallow-exit=false", "-L",
                                      "module-native-protocol-unix auth-anonymous=1 socket=" +
                                          m_dir.filePath("native"),
                                      "-L", "module-null-sink sink_name=quillon_silence", "-L",
                                      "module-sine-source rate=48000 frequency=440 source_name=" +
                                          QString::fromLatin1(kSine)});
        if (!m_server.waitForStarted(kToolLimitMs))
            return false;
        return waitUntil([this] { return answers(); }, kStartLimitMs);
    }

    // Ends the server as a crash ends it.
    void kill()
    {
        if (m_server.state() == QProcess::NotRunning)
            return;
        m_server.kill();
        m_server.waitForFinished(kToolLimitMs);
    }

private:
    bool answers() const
    {
        QProcess tool;
        tool.setStandardOutputFile(QProcess::nullDevice());
        tool.setStandardErrorFile(QProcess::nullDevice());
        tool.start("pactl", {"-s", QString::fromUtf8(address()), "info"});
        return tool.waitForFinished(kToolLimitMs) && tool.exitStatus() == QProcess::NormalExit &&
               tool.exitCode() == 0;
    }

    QTemporaryDir m_dir;
    QProcess m_server;
};

// What a capture delivered and told, gathered on its thread.
struct Captured
{
    mutable std::mutex lock; // guards every member below
    double seconds = 0;
    double squares = 0;
    std::int64_t samples = 0;
    bool formatKept = true;
    QStringList failures;

    double heardSeconds() const
    {
        std::lock_guard guard(lock);
        return seconds;
    }
    QStringList told() const
    {
        std::lock_guard guard(lock);
        return failures;
    }
};

bool startInto(PulseAudioCapture& capture, const std::shared_ptr<Captured>& captured)
{
    return capture.start(
        [captured](AudioBuffer buffer) {
            std::lock_guard guard(captured->lock);
            captured->formatKept =
                captured->formatKept && buffer.format == AudioFormat{48000, 1, SampleType::Float32};
            const auto* values = reinterpret_cast<const float*>(buffer.data.constData());
            for (std::int64_t i = 0; i < buffer.frameCount(); ++i)
                captured->squares += double(values[i]) * values[i];
            captured->samples += buffer.frameCount();
            captured->seconds += buffer.duration();
        },
        [captured](const QString& reason) {
            std::lock_guard guard(captured->lock);
            captured->failures << reason;
        });
}

bool hears(const Captured& captured, double seconds)
{
    return waitUntil([&] { return captured.heardSeconds() >= seconds; });
}

class PulseAudioCaptureTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(m_server.start()) << "no sound server of the test's own"; }

    OwnSoundServer m_server;
    ScopedEnvironment m_address{"PULSE_SERVER", m_server.address()};
};

TEST_F(PulseAudioCaptureTest, TheSourcesSamplesArriveUntilTheStop)
{
    PulseAudioCapture capture(kSine, MicrophoneDevice{});
    auto captured = std::make_shared<Captured>();
    ASSERT_TRUE(startInto(capture, captured));
    EXPECT_FALSE(startInto(capture, std::make_shared<Captured>()))
        << "a second start of one capture";
    ASSERT_TRUE(hears(*captured, 0.5)) << "no samples came";
    capture.stop();
    const double atStop = captured->heardSeconds();
    quillon::testing::runEventLoopFor(300);

    std::lock_guard guard(captured->lock);
    EXPECT_TRUE(captured->formatKept);
    EXPECT_NEAR(std::sqrt(captured->squares / double(captured->samples)), kSineRms, 0.05)
        << "the samples are not the source's tone";
    EXPECT_TRUE(captured->failures.isEmpty()) << captured->failures.join(", ").toStdString();
    EXPECT_EQ(captured->seconds, atStop);
}

// The server ends mid-capture: the capture's owner hears of it once, and letting go of the
// capture then returns.
TEST_F(PulseAudioCaptureTest, TheServerGoingAwayMidCaptureIsToldOnce)
{
    PulseAudioCapture capture(kSine, MicrophoneDevice{});
    auto captured = std::make_shared<Captured>();
    ASSERT_TRUE(startInto(capture, captured));
    ASSERT_TRUE(hears(*captured, 0.1)) << "no samples came";

    m_server.kill();
    EXPECT_TRUE(waitUntil([&] { return !captured->told().isEmpty(); }))
        << "the end of the server was not told";
    capture.stop();
    const QStringList told = captured->told();
    ASSERT_EQ(told.size(), 1) << told.join(", ").toStdString();
    EXPECT_FALSE(told[0].isEmpty());
}

// A start while the server is down fails at once, told by its answer alone; the same capture
// opens once a server is there again.
TEST_F(PulseAudioCaptureTest, AStartWithoutAServerFailsAndSucceedsOnceItIsBack)
{
    m_server.kill();
    PulseAudioCapture capture(kSine, MicrophoneDevice{});
    auto refused = std::make_shared<Captured>();
    {
        quillon::testing::DebugLogRecord log;
        EXPECT_FALSE(startInto(capture, refused));
        EXPECT_TRUE(log.mentions("microphone: quillon_sine did not open"))
            << log.lines().join('\n').toStdString();
    }
    EXPECT_TRUE(refused->told().isEmpty()) << refused->told().join(", ").toStdString();

    ASSERT_TRUE(m_server.start());
    auto captured = std::make_shared<Captured>();
    ASSERT_TRUE(startInto(capture, captured));
    EXPECT_TRUE(hears(*captured, 0.1)) << "no samples came once the server was back";
    capture.stop();
}

TEST_F(PulseAudioCaptureTest, AnUnknownSourceDoesNotOpen)
{
    PulseAudioCapture capture("no_such_source", MicrophoneDevice{});
    auto captured = std::make_shared<Captured>();
    EXPECT_FALSE(startInto(capture, captured));
    EXPECT_TRUE(captured->told().isEmpty()) << captured->told().join(", ").toStdString();
    EXPECT_EQ(captured->heardSeconds(), 0);
}

// Longer than any wait of the capture's on the server.
constexpr auto kStall = std::chrono::seconds(20);

// While the server stalls, the stop of a running capture and the start of another return by
// themselves, the start failing; once the server answers, the capture opens.
TEST_F(PulseAudioCaptureTest, AStalledServerHoldsNoStartOrStopBeyondItsBound)
{
    PulseAudioCapture running(kSine, MicrophoneDevice{});
    ASSERT_TRUE(startInto(running, std::make_shared<Captured>()));
    PulseAudioCapture later(kSine, MicrophoneDevice{});
    auto refused = std::make_shared<Captured>();
    bool returnedWhileStalled = false;
    {
        const ScopedEnvironment serverPid("QUILLON_TEST_SOUND_SERVER_PID",
                                          QByteArray::number(m_server.pid()));
        quillon::testing::SoundServerStall stall;
        ASSERT_TRUE(stall.stalled());
        std::promise<void> returned;
        std::thread resumer([&stall, waiting = returned.get_future()] {
            waiting.wait_for(kStall);
            stall.resume();
        });
        running.stop();
        EXPECT_FALSE(startInto(later, refused));
        returnedWhileStalled = !stall.resumed();
        returned.set_value();
        resumer.join();
    }
    EXPECT_TRUE(returnedWhileStalled) << "the capture waited for the stalled server";
    EXPECT_TRUE(refused->told().isEmpty()) << refused->told().join(", ").toStdString();

    auto captured = std::make_shared<Captured>();
    ASSERT_TRUE(startInto(later, captured));
    EXPECT_TRUE(hears(*captured, 0.1)) << "no samples came once the server answered";
    later.stop();
}

} // namespace
