// From setting a dictation's content to its paste keystroke: the content built from a
// 2,000-character session text with 4 screenshots, the combined item written, the rich payloads
// prepared, the text around the caret read and the paste shaped to it, the keystroke sent. The
// deliberate waits of a paste (modifier release, read waits) are not part of it. Simulated
// pasteboard and keystroke, so only our own work is timed.
#include "core/GeneralPool.h"
#include "paste/ClipContents.h"
#include "paste/PasteController.h"
#include "tests/support/SimPasteDesktop.h"

#include <QCoreApplication>
#include <QImage>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

using namespace quillon;

namespace {

constexpr int kShots = 4;
constexpr int kCharacters = 2000;

QString sessionText(const QTemporaryDir& folder)
{
    QString text;
    const QString sentence =
        QStringLiteral("This is what I said about the screen in front of me. ");
    for (int shot = 1; shot <= kShots; ++shot) {
        const QString path = folder.filePath(QString::number(shot) + QStringLiteral(".jpg"));
        QImage image(1600, 1000, QImage::Format_RGB32);
        image.fill(QColor(20 * shot, 80, 160));
        image.save(path, "JPEG");
        while (text.size() < kCharacters * shot / kShots)
            text += sentence;
        text += QStringLiteral("\n\n> Clicked Save (00:0%1, Finder, %2)\n\n").arg(shot).arg(path);
    }
    return text;
}

void SetToKeystroke(benchmark::State& state)
{
    quillon::testing::SimPasteDesktop desktop;
    platform::sim::SimPasteboard& board = desktop.board;
    desktop.front(QStringLiteral("org.example.notes"), 7);
    // The focused field the paste reads around its caret.
    auto& accessibility = desktop.accessibility;
    const auto window =
        accessibility.addWindow(accessibility.addApplication(7), QRectF(0, 0, 800, 600));
    const QString before = QStringLiteral("Notes so far, with a line the result goes after.");
    accessibility.setFocus(accessibility.addChild(
        window, QStringLiteral("AXTextArea"),
        {{QStringLiteral("AXValue"), before},
         {QStringLiteral("AXSelectedTextRange"), platform::AXRange{before.size(), 0}}}));
    QTemporaryDir folder;
    const QString text = sessionText(folder);
    const auto controller = PasteController::make(board);
    for (auto _ : state) {
        const Clipboard::Contents contents = Clipboard::contents(text, folder.path());
        controller->set(contents);
        // No modifier is held, so the paste step and its keystroke run before this returns.
        bool sent = false;
        controller->autoPaste(PasteController::Blindness::normal, 7, std::nullopt, nullptr,
                              [&sent](bool pasted) { sent = pasted; });
        if (!sent)
            state.SkipWithError("the keystroke was not sent");
        benchmark::DoNotOptimize(board.readAs(platform::PasteboardType::kString, 7));
    }
    state.counters["shots"] = kShots;
    state.counters["characters"] = double(text.size());
}
BENCHMARK(SetToKeystroke)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    ScopedGeneralPool pool;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
