/*
 * Carries a termination signal out of its handler, where few calls are permitted, to the Qt event
 * loop: the handler writes one byte into a socket pair, and a notifier at the other end reads it
 * and runs the callback.
 */
#include "app/QuitSignals.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace quillon::app {

namespace {

int g_signalPipe[2] = {-1, -1};

void writeSignalByte(int)
{
    const char byte = 1;
    [[maybe_unused]] const auto written = ::write(g_signalPipe[1], &byte, 1);
}

} // namespace

void onTerminationSignals(std::function<void()> onSignal)
{
    // Without the pair no handler is installed, and the signals keep the action they had.
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, g_signalPipe) != 0)
        return;
    auto* notifier =
        new QSocketNotifier(g_signalPipe[0], QSocketNotifier::Read, QCoreApplication::instance());
    QObject::connect(notifier, &QSocketNotifier::activated, QCoreApplication::instance(),
                     [onSignal = std::move(onSignal)] {
                         char byte = 0;
                         // Takes one byte per activation; bytes still waiting activate the
                         // notifier again.
                         [[maybe_unused]] const auto got = ::read(g_signalPipe[0], &byte, 1);
                         onSignal();
                     });
    struct sigaction action
    {
    };
    action.sa_handler = writeSignalByte;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGTERM, &action, nullptr);
    ::sigaction(SIGINT, &action, nullptr);
    ::sigaction(SIGHUP, &action, nullptr);
}

} // namespace quillon::app
