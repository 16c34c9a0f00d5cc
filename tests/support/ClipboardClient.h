#pragma once
// Another X11 client on the test desktop's clipboard (xclip), run while this process keeps its
// event loop going so it can answer the selection requests itself.

#include <QEventLoop>
#include <QProcess>
#include <QTimer>

namespace quillon::testing {

constexpr int kClipboardClientDeadlineMs = 10000;

struct ClientRun
{
    bool finished = false;
    QByteArray output;
};

inline ClientRun runXclip(const QStringList& arguments)
{
    QProcess process;
    QEventLoop loop;
    QObject::connect(&process, &QProcess::finished, &loop, &QEventLoop::quit);
    QTimer::singleShot(kClipboardClientDeadlineMs, &loop, &QEventLoop::quit);
    process.start(QStringLiteral("xclip"), arguments);
    loop.exec();
    ClientRun run{.finished = process.state() == QProcess::NotRunning,
                  .output = process.readAllStandardOutput()};
    if (!run.finished) {
        process.kill();
        process.waitForFinished();
    }
    return run;
}

// A selection's ("clipboard", "primary") content in one target, as another client reads it;
// empty when it could not.
inline QByteArray readSelectionAs(const QString& selection, const QString& target)
{
    return runXclip({QStringLiteral("-selection"), selection, QStringLiteral("-o"),
                     QStringLiteral("-t"), target})
        .output;
}

inline QByteArray readClipboardAs(const QString& target)
{
    return readSelectionAs(QStringLiteral("clipboard"), target);
}

} // namespace quillon::testing
