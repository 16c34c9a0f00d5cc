#pragma once
// The session post-processing's pieces: the geometry that ties an input event to a screenshot
// (pixel coordinates, the points of a pointing gesture, the crop and the drawn trail), the choice
// of the events that become action lines, the events file and the screenshot sets. The pipeline
// that runs them after a recording is in session/PostProcessorRun.h.

#include "core/Result.h"
#include "core/Task.h"
#include "platform/TextRecognition.h"
#include "pointing/InputEvent.h"
#include "pointing/LiveShots.h"
#include "session/KeyFrame.h"

#include <QHash>
#include <QImage>
#include <QPointF>
#include <QRectF>
#include <QSet>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

namespace quillon {

class PostProcessor
{
public:
    // [t, x, y] with x and y fractions of the display; entries of fewer than three numbers are
    // skipped by the selections below.
    using PathEntry = std::vector<double>;

    // The event in pixels of a width × height image (or of its own `screenSize`), times to 0.01 s.
    static InputEvent scaleEvent(const InputEvent& event, double width, double height);
    // The path entries within the event's time span.
    static std::vector<PathEntry> spanPath(const InputEvent& event);
    // The path of a pointing gesture, without the straight move that brought the pointer there.
    static std::vector<PathEntry> gesturePath(const InputEvent& event, double width, double height);
    // The crop of the event's shot, in whole pixels: its points with a margin of
    // max(60, 1/5 of their extent), at least a third of the image on each side.
    static QRectF shotCrop(const InputEvent& event, int width, int height);
    // The entries drawn as the trail of the event's shot.
    static std::vector<PathEntry> trailPoints(const InputEvent& event, double width, double height);
    // The number of trailing entries after the last corner when they run straight for 50 px.
    static int straightTail(const std::vector<PathEntry>& entries, double width, double height);
    static double boxArea(const std::vector<QPointF>& points);
    // Total turning of a polyline in full turns.
    static double turnCount(const std::vector<QPointF>& points);

    // The ascending indices of the events the session file lists as action lines, for positions
    // measured on a width × height frame. Each candidate is weighed against the events of the
    // few seconds after it.
    static std::vector<int> listedEvents(const std::vector<InputEvent>& events, double width,
                                         double height);

    // ---- the events file ----

    // The events with `selectionStale` set where a drag's or multi-click's selection repeats the
    // selection before it.
    static std::vector<InputEvent> markStaleSelections(std::vector<InputEvent> events);
    // The text of "events.jsonl": every event but moves, scaled to the frame, with "shown" and
    // "shot", one compact line with sorted keys each; an event that cannot be encoded is left
    // out.
    static QByteArray eventsFileText(const std::vector<InputEvent>& events,
                                     const std::vector<int>& listed,
                                     const QHash<int, int>& shotNumbers, double width,
                                     double height);
    // The numbers of the shown screenshot sets of the folder's "events.jsonl"; none when the file
    // cannot be read or no event carries a number.
    static std::optional<QSet<int>> shownShots(const QString& sessionFolder);

    // ---- screenshot sets ----

    // One listed event's set under its temporary names, ".tmp-<index>…".
    struct Shot
    {
        std::optional<QString> crop;
        std::optional<QString> full;
        std::optional<QString> ocr; // absent when no line was recognised
        std::optional<QString> selectedText;
        bool selectionFromOCR = false;
    };

    struct ShotSource
    {
        QString sessionFolder;
        QString video;
        // The shots taken during the recording; none when reprocessing.
        std::shared_ptr<quillon::LiveShots> liveShots;
        double duration = 0;
        double videoWidth = 0;
        double videoHeight = 0;
    };

    // A recording's sets: each costs a frame, two JPEGs and a text recognition; listed events
    // past this many get none, like an event whose set failed.
    static constexpr std::size_t kMostShotSets = 100;
    // Makes the sets of the first kMostShotSets listed events, at most four at a time on the
    // pool; events without an image get no entry.
    static Task<QHash<int, Shot>> saveShots(ShotSource source, std::vector<InputEvent> events,
                                            std::vector<int> listed);
    // One set; none when no image could be had. Blocks for the text recognition.
    static std::optional<Shot> saveShot(int index, const InputEvent& event,
                                        const ShotSource& source);
    // Removes "<n>.jpg", "<n>-full.jpg" and "<n>.txt" of an earlier processing.
    static void removeNumberedShots(const QString& sessionFolder);
    struct NumberedShots
    {
        QHash<int, int> numbers;
        QHash<int, KeyFrame> keyFrames;
    };
    // Numbers the sets 1, 2, 3 … in listing order and moves them to their numbered names.
    static NumberedShots numberShots(const QString& sessionFolder, const std::vector<int>& listed,
                                     const QHash<int, Shot>& shots);
    // A copy of the image with the event drawn on it in the pointer colour.
    static QImage drawTrail(const QImage& image, const InputEvent& event);
    // The recognised lines of an image, in reading order.
    static std::vector<platform::RecognizedLine> recognizeText(const QImage& image);

    // ---- the pipeline after a recording (session/PostProcessorRun.h) ----
    class CloudSession;
    class LocalStream;
    struct Transcription;
    struct Transcribed;
    struct RunInput;
    struct UnsavedSession;
    // The path of "session.md", or the failure of the first session file that could not be
    // written (after RunInput::onUnsaved was told the session's text).
    static Task<Result<QString>> run(RunInput input);
};

} // namespace quillon
