#pragma once
// The headless desktop's sound server stalled, as a server that stops answering does: stopped
// (SIGSTOP) from the start of the scope until `resume()` or the end of the scope, whichever is
// first. resume() may be called from any thread; resumed() tells whether it ran.

#include <QString>
#include <QtGlobal>

#include <atomic>
#include <csignal>
#include <optional>
#include <sys/types.h>

namespace quillon::testing {

class SoundServerStall
{
public:
    SoundServerStall()
    {
        bool ok = false;
        const pid_t pid = pid_t(qEnvironmentVariableIntValue("QUILLON_TEST_SOUND_SERVER_PID", &ok));
        if (ok && pid > 0 && ::kill(pid, SIGSTOP) == 0)
            m_pid = pid;
    }
    ~SoundServerStall() { resume(); }
    SoundServerStall(const SoundServerStall&) = delete;
    SoundServerStall& operator=(const SoundServerStall&) = delete;

    // False when the desktop names no sound server or it could not be stopped.
    bool stalled() const { return m_pid.has_value(); }
    void resume()
    {
        if (m_pid && !m_resumed.exchange(true))
            ::kill(*m_pid, SIGCONT);
    }
    bool resumed() const { return m_resumed; }

private:
    std::optional<pid_t> m_pid;
    std::atomic<bool> m_resumed = false;
};

} // namespace quillon::testing
