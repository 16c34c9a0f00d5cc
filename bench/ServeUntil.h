#pragma once
// Serving the event loop of a benchmark until what it waits for has happened.

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>

#include <functional>

namespace quillon::bench {

// A run that stalls longer than this is reported as failed rather than timed.
constexpr int kWaitLimitMs = 10000;

// Serves the event loop until the condition holds; false once the wait limit has passed.
inline bool serveUntil(const std::function<bool()>& condition)
{
    QElapsedTimer waited;
    waited.start();
    while (!condition()) {
        if (waited.elapsed() > kWaitLimitMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    }
    return true;
}

} // namespace quillon::bench
