#include "recording/RecordingRebuild.h"

#include "core/Files.h"
#include "recording/Mp4Layout.h"
#include "recording/Mp4Writer.h"
#include "recording/RecordedFrames.h"
#include "recording/ScreenRecorder.h"
#include "recording/SoundJournal.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <chrono>
#include <cstdio>

namespace quillon {

namespace {

// Decoding the picture of an hour-long recording anew takes a fraction of this.
constexpr auto kReadLimit = std::chrono::minutes(10);

Error rebuildFailure(const QString& path, const QString& what)
{
    return Error{ErrorKind::Unwritable,
                 QStringLiteral("cannot rebuild ") + path + QStringLiteral(": ") + what};
}

// The picture where the cut file holds none: dark, as a screen that showed nothing.
QImage darkFrame(QSize size)
{
    QImage frame(size, QImage::Format_RGB32);
    frame.fill(Qt::black);
    return frame;
}

// The journal's sound and the cut file's frames into the writer, in time order, so the muxer
// never holds more than a moment of either.
RecordingStatus writeRecording(Mp4Writer& writer, const SoundJournal& journal,
                               const QString& cutVideo)
{
    RecordedFrames frames(cutVideo, kReadLimit);
    std::optional<RecordedFrame> frame = frames.next();
    if (!frame)
        writer.appendVideo(darkFrame(journal.videoSize), journal.t0);
    for (const platform::AudioBuffer& buffer : journal.buffers) {
        for (; frame && journal.t0 + frame->seconds <= buffer.hostTime; frame = frames.next())
            writer.appendVideo(frame->image, journal.t0 + frame->seconds);
        writer.appendAudio(buffer);
    }
    for (; frame; frame = frames.next())
        writer.appendVideo(frame->image, journal.t0 + frame->seconds);
    return writer.finish(std::max(journal.endTime(), journal.t0 + writer.lastVideoTime().value_or(0)));
}

} // namespace

bool hasSoundJournal(const QString& videoPath)
{
    return QFileInfo::exists(soundJournalPath(videoPath));
}

Status rebuildFromJournal(const QString& videoPath)
{
    const QString journalPath = soundJournalPath(videoPath);
    if (mp4layout::isComplete(videoPath))
        return removeTree(journalPath);
    const Result<SoundJournal> journal = SoundJournal::read(journalPath);
    if (!journal)
        return rebuildFailure(videoPath, journal.error().message);
    if (journal->buffers.empty())
        return rebuildFailure(videoPath, QStringLiteral("the journal holds no sound"));
    // Only a size the recorder makes: a damaged journal's would be refused by the encoder or
    // exhaust its memory.
    if (journal->videoSize.isEmpty() ||
        ScreenRecorder::videoSizeFor(journal->videoSize) != journal->videoSize)
        return rebuildFailure(videoPath, QStringLiteral("the journal names no picture size"));
    const QFileInfo file(videoPath);
    // Hidden, so that no reader of the folder takes it for the recording while it is written.
    const QString copy = file.dir().filePath(u'.' + file.fileName() + QStringLiteral(".rebuild"));
    auto opened = Mp4Writer::open(copy, Mp4WriterSettings{.videoSize = journal->videoSize},
                                  journal->t0);
    if (!opened) {
        (void)removeTree(copy);
        return rebuildFailure(videoPath, opened.error().description());
    }
    const RecordingStatus written = writeRecording(**opened, *journal, videoPath);
    opened->reset();
    if (!written) {
        (void)removeTree(copy);
        return rebuildFailure(videoPath, written.error().description());
    }
    if (std::rename(QFile::encodeName(copy).constData(),
                    QFile::encodeName(videoPath).constData()) != 0) {
        (void)removeTree(copy);
        return rebuildFailure(videoPath, QStringLiteral("the rebuilt copy cannot take its place"));
    }
    return removeTree(journalPath);
}

} // namespace quillon
