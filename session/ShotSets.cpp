// Screenshot sets: for each listed event a crop around the pointer and the full screen with the
// event drawn on it, and the text recognised on the unmarked screen; made under temporary names
// while the transcript is finished, numbered in listing order once the pipeline is done.

#include "session/PostProcessor.h"

#include "core/Files.h"
#include "core/TaskGroup.h"
#include "core/Text.h"
#include "platform/JpegImage.h"
#include "platform/RecordedMedia.h"
#include "pointing/InputTracker.h"
#include "pointing/LiveShots.h"
#include "services/SessionFiles.h"
#include "session/ShotText.h"

#include <QDir>
#include <QImageReader>

#include <algorithm>
#include <cstdio>

namespace quillon {

namespace {

// Sets made at the same time.
constexpr std::size_t kShotsAtOnce = 4;
// Frames are taken this close to the asked moment rather than exactly at it.
constexpr double kFrameTolerance = 0.07;
// The last frame asked for lies this far before the end of the recording.
constexpr double kEndMargin = 0.1;
// An OCR selection keeps this many characters.
constexpr int kOCRSelectionLimit = 600;

QString tmpName(int index, const QString& suffix)
{
    return QStringLiteral(".tmp-") + QString::number(index) + suffix;
}

// The still the input tracker took of another display for the event.
std::optional<QImage> stillOf(const InputEvent& event, const QString& sessionFolder)
{
    const QString path = QDir(sessionFolder)
                             .filePath(SessionFiles::kStillScreens + u'/' +
                                       InputTracker::shotNameFor(event) + QStringLiteral(".jpg"));
    QImageReader reader(path);
    QImage image = reader.read();
    if (image.isNull())
        return std::nullopt;
    return image;
}

std::optional<QString> ocrSelection(const std::vector<ShotText::Line>& underDrag)
{
    const QString joined = ShotText::joined(underDrag);
    if (joined.isEmpty())
        return std::nullopt;
    return text::cutGraphemes(joined, kOCRSelectionLimit);
}

void selectText(PostProcessor::Shot& shot, const InputEvent& event,
                const std::vector<ShotText::Line>& underDrag)
{
    const bool drag = event.kind == InputEvent::Kind::drag;
    const auto fromOCR = [&] {
        if (const std::optional<QString> selection = ocrSelection(underDrag)) {
            shot.selectedText = selection;
            shot.selectionFromOCR = true;
        }
    };
    if (event.selectionStale == true) {
        fromOCR();
    } else if (!event.selectedText) {
        if (drag)
            fromOCR();
    } else if (!event.selectedText->isEmpty()) {
        shot.selectedText = drag ? ShotText::restoreLineBreaks(*event.selectedText, underDrag)
                                 : *event.selectedText;
    }
}

using Made = std::pair<int, std::optional<PostProcessor::Shot>>;

// The set is made on the pool, since recognition blocks; its inputs are the task's own copies.
Task<Made> makeShot(int index, InputEvent event, PostProcessor::ShotSource source)
{
    co_await on(pool());
    co_return Made{index, PostProcessor::saveShot(index, event, source)};
}

} // namespace

std::vector<platform::RecognizedLine> PostProcessor::recognizeText(const QImage& image)
{
    return platform::recognizeTextLines(image);
}

std::optional<PostProcessor::Shot> PostProcessor::saveShot(int index, const InputEvent& event,
                                                           const ShotSource& source)
{
    const double moment = LiveShots::captureTime(event);
    std::optional<QImage> image;
    std::optional<std::vector<platform::RecognizedLine>> lines;
    double width = source.videoWidth;
    double height = source.videoHeight;
    if (event.screen) {
        // The recording shows another display: only that display's still will do.
        image = stillOf(event, source.sessionFolder);
        if (image) {
            width = image->width();
            height = image->height();
        }
    } else {
        std::optional<LiveShots::Recognized> live;
        if (source.liveShots)
            live = source.liveShots->recognizeText(event);
        if (live && !live->image.isNull()) {
            image = live->image;
            lines = std::move(live->lines);
        } else {
            const double at = std::max(0.0, std::min(source.duration - kEndMargin, moment));
            image = platform::recordedMedia().frameAt(source.video, at, kFrameTolerance);
        }
    }
    if (!image || image->isNull())
        return std::nullopt;

    const QImage trail = drawTrail(*image, event);
    const QRect cropRect = shotCrop(event, trail.width(), trail.height()).toAlignedRect();
    QImage crop = trail.copy(cropRect);
    if (crop.isNull())
        crop = trail;

    const QDir dir(source.sessionFolder);
    Shot shot;
    shot.crop = dir.filePath(tmpName(index, QStringLiteral(".jpg")));
    shot.full = dir.filePath(tmpName(index, QStringLiteral("-full.jpg")));
    // A set keeps its names even when a write fails; the session file then names no shot.
    writeJpeg(crop, *shot.crop);
    writeJpeg(trail, *shot.full);

    if (!lines)
        lines = recognizeText(*image);
    if (!lines->empty()) {
        shot.ocr = dir.filePath(tmpName(index, QStringLiteral(".txt")));
        writeAtomically(*shot.ocr, ShotText::joined(*lines).toUtf8());
    }
    std::vector<ShotText::Line> underDrag;
    if (event.kind == InputEvent::Kind::drag)
        underDrag = ShotText::linesUnderDrag(*lines, event, width, height);
    selectText(shot, event, underDrag);
    return shot;
}

Task<QHash<int, PostProcessor::Shot>>
PostProcessor::saveShots(ShotSource source, std::vector<InputEvent> events, std::vector<int> listed)
{
    QHash<int, Shot> shots;
    listed.resize(std::min(listed.size(), kMostShotSets));
    TaskGroup<Made> group = co_await TaskGroup<Made>::begin();
    std::size_t next = 0;
    for (; next < std::min(kShotsAtOnce, listed.size()); ++next)
        group.add(makeShot(listed[next], events[size_t(listed[next])], source));
    for (;;) {
        GroupOutcome<Made> outcome = co_await group.next();
        if (outcome.kind == GroupOutcome<Made>::Kind::None)
            break;
        if (outcome.kind == GroupOutcome<Made>::Kind::Value && outcome.value->second)
            shots.insert(outcome.value->first, *outcome.value->second);
        if (next < listed.size()) {
            const int index = listed[next++];
            group.add(makeShot(index, events[size_t(index)], source));
        }
    }
    co_return shots;
}

void PostProcessor::removeNumberedShots(const QString& sessionFolder)
{
    static const text::Regex numbered(QStringLiteral("^\\d+(-full)?\\.(jpg|txt)$"));
    QDir dir(sessionFolder);
    for (const QString& name : dir.entryList(QDir::Files | QDir::Hidden | QDir::System)) {
        if (numbered.contains(name))
            dir.remove(name);
    }
}

PostProcessor::NumberedShots PostProcessor::numberShots(const QString& sessionFolder,
                                                        const std::vector<int>& listed,
                                                        const QHash<int, Shot>& shots)
{
    const QDir dir(sessionFolder);
    NumberedShots numbered;
    int number = 0;
    for (const int index : listed) {
        const auto shot = shots.constFind(index);
        if (shot == shots.constEnd())
            continue;
        ++number;
        const QString n = QString::number(number);
        const QString crop = dir.filePath(n + QStringLiteral(".jpg"));
        const auto move = [](const std::optional<QString>& from, const QString& to) {
            // A failed move leaves the temporary file; the set keeps its number.
            if (from)
                std::rename(QFile::encodeName(*from).constData(),
                            QFile::encodeName(to).constData());
        };
        move(shot->crop, crop);
        move(shot->full, dir.filePath(n + QStringLiteral("-full.jpg")));
        move(shot->ocr, dir.filePath(n + QStringLiteral(".txt")));
        numbered.numbers.insert(index, number);
        numbered.keyFrames.insert(index, KeyFrame{index, QUrl::fromLocalFile(crop),
                                                  shot->selectedText, shot->selectionFromOCR});
    }
    return numbered;
}

} // namespace quillon
