// Text recognition per 1920 × 1080 screenshot with tesseract (five languages loaded), several
// shots read at once on a given number of threads. Prints one JSON line.
//
//     build/default/bench/text-recognition-bench [threads] [shots]

#include "platform/linux/TesseractRecognizer.h"

#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>
#include <vector>

namespace {

// A screen of interface text: a title bar, a sidebar and a body of paragraphs.
QImage screenLikeImage()
{
    QImage image(1920, 1080, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(18);
    painter.setFont(font);
    painter.setPen(Qt::black);
    painter.drawText(20, 30, QStringLiteral("Quillon — Settings — Recording and audio"));
    const char* sidebar[] = {"General", "Talk keys", "Recording", "Transcription", "Polish",
                             "Vocabulary", "History", "Account", "About"};
    int y = 90;
    for (const char* item : sidebar) {
        painter.drawText(30, y, QString::fromLatin1(item));
        y += 40;
    }
    font.setPixelSize(16);
    painter.setFont(font);
    for (int row = 0; row < 40; ++row)
        painter.drawText(320, 80 + row * 24,
                         QStringLiteral("Line %1: lower other audio while recording, mute the "
                                        "speakers, keep the headphones at a quarter volume.")
                             .arg(row + 1));
    return image;
}

} // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    const int threads = argc > 1 ? std::atoi(argv[1]) : 4;
    const int shots = argc > 2 ? std::atoi(argv[2]) : 8;
    const QImage image = screenLikeImage();
    quillon::platform::TesseractRecognizer recognizer;
    // Engines start on first use; one warm-up read per thread keeps their start out of the figure.
    {
        std::vector<std::thread> warmUp;
        for (int t = 0; t < threads; ++t)
            warmUp.emplace_back([&] { recognizer.recognize(image); });
        for (auto& thread : warmUp)
            thread.join();
    }
    std::atomic<int> next{0};
    std::atomic<std::size_t> lines{0};
    const auto start = std::chrono::steady_clock::now();
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t)
        workers.emplace_back([&] {
            while (next.fetch_add(1) < shots)
                lines += recognizer.recognize(image).size();
        });
    for (auto& worker : workers)
        worker.join();
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("{\"threads\": %d, \"shots\": %d, \"seconds\": %.2f, \"seconds_per_shot\": %.3f, "
                "\"lines_per_shot\": %.1f}\n",
                threads, shots, seconds, seconds / shots, double(lines) / shots);
    return 0;
}
