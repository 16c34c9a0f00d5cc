/*
 * Runs another program beside the one under test and keeps hold of the window that takes the
 * keyboard. Launching records that window, refocusing brings it back by the recorded id, and
 * destruction ends the process, so a launch must come before a refocus.
 */
#include "tests/apps/OtherApplication.h"

#include "tests/apps/RealDictation.h"
#include "tests/support/EventLoopWaits.h"

#include <QFileInfo>

#include <gtest/gtest.h>

namespace quillon::testing {

OtherApplication::~OtherApplication()
{
    if (m_process.state() == QProcess::NotRunning)
        return;
    // Asked to close first; killed only if it outlasts the limit.
    m_process.terminate();
    if (!m_process.waitForFinished(kAppStartLimitMs)) {
        m_process.kill();
        m_process.waitForFinished(kAppStartLimitMs);
    }
}

QString OtherApplication::activeWindow()
{
    return toolOutput(QStringLiteral("xdotool"), {QStringLiteral("getactivewindow")}).trimmed();
}

void OtherApplication::launch(const QString& program, const QStringList& arguments)
{
    m_process.setProcessChannelMode(QProcess::ForwardedChannels);
    m_process.setProcessEnvironment(userEnvironment());
    m_process.start(program, arguments);
    ASSERT_TRUE(m_process.waitForStarted(kAppStartLimitMs)) << program.toStdString();
    const bool active = waitUntil(
        [&] {
            // The active window may still be another program's, so it counts only once it is among
            // this process's visible windows.
            m_window = activeWindow();
            return !m_window.isEmpty() && visibleWindowsOf(pid()).contains(m_window);
        },
        kAppStartLimitMs);
    ASSERT_TRUE(active) << program.toStdString() << " showed no active window";
}

void OtherApplication::launchCapturingTerminal(const QString& terminal,
                                               const QStringList& runOption, const QString& capture)
{
    // Raw mode passes each byte on unchanged and at once. The shell creates the capture file only
    // after stty succeeds, so the file's existence shows the terminal is ready for input.
    const QString keeper = QStringLiteral("stty raw -echo && exec cat > '%1'").arg(capture);
    launch(terminal, runOption + QStringList{QStringLiteral("sh"), QStringLiteral("-c"), keeper});
    EXPECT_TRUE(waitUntil([&] { return QFileInfo::exists(capture); }, kAppStartLimitMs))
        << "the program in the terminal did not start";
}

void OtherApplication::refocus()
{
    if (activeWindow() == m_window)
        return;
    toolOutput(QStringLiteral("xdotool"), {QStringLiteral("windowactivate"), m_window});
    // Without --sync xdotool does not wait for the activation, so the focus is polled.
    EXPECT_TRUE(waitUntil([&] { return activeWindow() == m_window; }, kFocusLimitMs))
        << "the application's window did not take the keyboard back";
}

} // namespace quillon::testing
