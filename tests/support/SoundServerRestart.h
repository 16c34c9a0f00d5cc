#pragma once
// The headless desktop's sound server ended as a crash ends it (SIGKILL), and later started again
// on the same socket with the same sink and microphone, as tests/support/desktop-session starts
// it (a null sink whose monitor, remapped into an ordinary source, is the default microphone;
// a low-latency reader of the monitor keeps the sink rendering in short blocks). What it started
// ends with it.

#include <QProcess>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <csignal>
#include <sys/types.h>
#include <unistd.h>

namespace quillon::testing {

class SoundServerRestart
{
public:
    static constexpr int kToolLimitMs = 10'000;
    static constexpr int kStartLimitMs = 20'000;

    SoundServerRestart() = default;
    ~SoundServerRestart()
    {
        for (QProcess* process : {&m_monitorReader, &m_server}) {
            if (process->state() == QProcess::NotRunning)
                continue;
            process->kill();
            process->waitForFinished(kToolLimitMs);
        }
    }
    SoundServerRestart(const SoundServerRestart&) = delete;
    SoundServerRestart& operator=(const SoundServerRestart&) = delete;

    // Ends the desktop's server; false when the desktop names none or it would not end.
    bool kill()
    {
        bool ok = false;
        const pid_t pid = pid_t(qEnvironmentVariableIntValue("QUILLON_TEST_SOUND_SERVER_PID", &ok));
        if (!ok || pid <= 0 || ::kill(pid, SIGKILL) != 0)
            return false;
        for (int waited = 0; waited < kToolLimitMs; waited += 50) {
            if (::kill(pid, 0) != 0 || !serverAnswers())
                return true;
            ::usleep(50'000);
        }
        return false;
    }

    // A server like the desktop's on its socket; false when it did not come up.
    bool start()
    {
        const QString socket = qEnvironmentVariable("PULSE_SERVER").section(u':', 1);
        const QString sink = qEnvironmentVariable("QUILLON_TEST_SINK");
        const QString microphone = qEnvironmentVariable("QUILLON_TEST_MIC");
        if (socket.isEmpty() || sink.isEmpty() || microphone.isEmpty())
            return false;
        m_server.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_server.start(QStringLiteral("pulseaudio"),
                       {"-n", "--daemonize=no", "--exit-idle-time=-1", "--use-pid-file=no",
                        "--disallow-exit=false", "-L",
                        "module-native-protocol-unix socket=" + socket, "-L",
                        "module-null-sink sink_name=" + sink});
        if (!m_server.waitForStarted(kToolLimitMs))
            return false;
        bool up = false;
        for (int waited = 0; waited < kStartLimitMs && !up; waited += 50) {
            up = serverAnswers();
            if (!up)
                ::usleep(50'000);
        }
        if (!up)
            return false;
        // Set before the start, which takes the channels as they are then: the reader's samples
        // would otherwise fill a pipe nobody reads, and it would stop reading the monitor.
        m_monitorReader.setStandardOutputFile(QProcess::nullDevice());
        m_monitorReader.start(QStringLiteral("parec"),
                              {"-d", sink + ".monitor", "--raw", "--latency-msec=10"});
        return m_monitorReader.waitForStarted(kToolLimitMs) &&
               pactl({"suspend-sink", sink, "1"}) && pactl({"suspend-sink", sink, "0"}) &&
               pactl({"load-module", "module-remap-source", "master=" + sink + ".monitor",
                      "source_name=" + microphone}) &&
               pactl({"set-default-source", microphone}) && pactl({"set-default-sink", sink});
    }

private:
    static bool pactl(const QStringList& arguments)
    {
        QProcess tool;
        tool.setStandardOutputFile(QProcess::nullDevice());
        tool.start(QStringLiteral("pactl"), arguments);
        return tool.waitForFinished(kToolLimitMs) && tool.exitStatus() == QProcess::NormalExit &&
               tool.exitCode() == 0;
    }
    static bool serverAnswers() { return pactl({QStringLiteral("info")}); }

    QProcess m_server;
    QProcess m_monitorReader;
};

} // namespace quillon::testing
