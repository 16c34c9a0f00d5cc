#pragma once
// The screenshots of one recording taken right after its input events end (and the frames of
// its mouse presses, which serve the clicks), each recognised and compressed to JPEG in the
// background on the serial queue "quillon.liveshots", and read back per event by the session
// post-processing. Captures, presses and the stop run on the main executor; reads on any thread.

#include "core/Executor.h"
#include "platform/TextRecognition.h"
#include "pointing/InputEvent.h"

#include <QByteArray>
#include <QHash>
#include <QImage>
#include <QString>

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace quillon {

class LiveShots : public std::enable_shared_from_this<LiveShots>
{
public:
    static constexpr double kLookBack = 20;
    static constexpr double kCaptureWindow = 0.4;
    static constexpr double kSameShot = 0.05;
    static constexpr double kDragSettle = 0.15;
    static constexpr int kPressLimit = 8;
    static constexpr int kJpegQuality = 92;

    struct Shot
    {
        double captureT = 0;
        std::optional<QByteArray> jpeg;
        std::optional<QImage> image;
        std::optional<std::vector<platform::RecognizedLine>> ocr;
    };

    struct Recognized
    {
        QImage image;
        std::vector<platform::RecognizedLine> lines;
    };

    // A frame for a capture time; a null image when there is none yet.
    using Capture = std::function<QImage(double t)>;

    static std::shared_ptr<LiveShots> make();
    ~LiveShots();

    void captureRecent(const std::vector<InputEvent>& events, const Capture& capture, double now);
    void notePress(const QImage& image, double t);
    // The owner's stop: no more captures; press frames are dropped; stored shots stay.
    void stop();
    std::optional<Recognized> recognizeText(const InputEvent& event);

    // "<kind>@<milliseconds>".
    static QString key(const InputEvent& event);
    // The event time a shot stands for: a point's end, a drag's end plus 0.15 s, else t.
    static double captureTime(const InputEvent& event);
    // t × 1000 rounded, halves away from zero.
    static std::int64_t milliseconds(double t);

    std::size_t pressCount() const;
    std::optional<Shot> shot(const QString& key) const;

private:
    LiveShots();
    void store(const QString& key, Shot shot);
    void finishShot(const QString& key, double captureT, const QImage& image);

    std::shared_ptr<SerialQueue> m_queue;
    mutable std::mutex m_lock; // guards m_shots, m_presses and m_stopped
    QHash<QString, Shot> m_shots;
    std::map<std::int64_t, Shot> m_presses;
    bool m_stopped = false;
};

} // namespace quillon
