// Reading a session's input events from a large ".raw-events.json": the event list is decoded one
// element at a time, so the peak is the file and the events, not the file's whole JSON tree.
// Prints one JSON line with the file's size, the read's time and the process's peak resident
// memory; `--tree` reads through the whole tree instead, for comparison (run each in a process
// of its own, since the peak is the process's).
//
//     build/default/bench/raw-events-bench [megabytes] [--tree]

#include "bench/ProcessMemory.h"
#include "core/Json.h"
#include "pointing/InputEvent.h"
#include "services/SessionFileReads.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <chrono>
#include <cstdio>
#include <cstdlib>

using namespace quillon;

namespace {

constexpr int kDefaultMegabytes = 43;

// Clicks with element and window names, as the tracker writes them, up to about `bytes`.
QByteArray eventsFile(qint64 bytes)
{
    QByteArray text = "[";
    for (int i = 0; text.size() < bytes; ++i) {
        InputEvent click;
        click.kind = InputEvent::Kind::click;
        click.t = i * 0.01;
        click.x = (i % 97) / 97.0;
        click.y = (i % 89) / 89.0;
        click.button = QStringLiteral("left");
        click.clickCount = 1;
        click.app = QStringLiteral("Files");
        click.window = QStringLiteral("Files — Documents");
        click.element = QStringLiteral("button「Item %1」").arg(i);
        if (i > 0)
            text += ',';
        text += writeJson(JsonValue(click.toJson()));
    }
    return text + "]";
}

std::size_t readThroughTheTree(const QString& folder)
{
    const Result<QByteArray> bytes =
        SessionFiles::readSessionFile(folder, SessionFiles::kRawEvents);
    const Result<JsonValue> tree = parseJson(bytes.valueOr({}));
    std::size_t count = 0;
    if (tree && tree->isArray())
        for (const JsonValue& item : tree->toArray())
            count += InputEvent::fromJson(item).has_value();
    return count;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    const bool throughTheTree = arguments.contains(QStringLiteral("--tree"));
    const int megabytes =
        argc > 1 && argv[1][0] != '-' ? std::max(1, std::atoi(argv[1])) : kDefaultMegabytes;
    QTemporaryDir folder;
    {
        QFile file(QDir(folder.path()).filePath(SessionFiles::kRawEvents));
        if (!file.open(QIODevice::WriteOnly) || file.write(eventsFile(qint64(megabytes) << 20)) < 0)
            return 1;
    }
    bench::resetPeakResidentMemory(); // writing the file is not the reader's memory
    const auto start = std::chrono::steady_clock::now();
    const std::size_t events =
        throughTheTree ? readThroughTheTree(folder.path())
                       : InputEvent::readSessionEvents(folder.path()).valueOr({}).size();
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("{\"file_mib\": %d, \"reader\": \"%s\", \"events\": %zu, \"seconds\": %.2f, "
                "\"peak_rss_mib\": %.0f}\n",
                megabytes, throughTheTree ? "tree" : "element by element", events, seconds,
                bench::peakResidentMiB());
    return 0;
}
