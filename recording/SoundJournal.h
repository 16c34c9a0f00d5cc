#pragma once
// The sound of a recording kept as it is captured, beside the session's video file, so that a
// program killed mid-recording loses only the last moment: the video file takes its sound in
// fragments of half a second and its header only with the first one, the journal takes each
// microphone buffer as it arrives. Once the video file is complete the journal goes; one found
// later belongs to a recording that was never finished, and the recording is rebuilt from it.
//
// The file: a header (magic, version, the video's size, the recording's origin t0 on the host
// clock), then one record per buffer (its host time, rate, channels, frame count) followed by
// its samples as 16-bit integers. Each record goes to the file in one write, so a kill leaves at
// most the last one cut, and a reader keeps its whole frames.

#include "core/Result.h"
#include "platform/AudioBuffer.h"

#include <QSize>
#include <QString>

#include <memory>
#include <vector>

namespace quillon {

// The journal of the video file in the same folder.
QString soundJournalPath(const QString& videoPath);

class SoundJournalWriter
{
public:
    // Creates the journal (replacing a stale one); none when it cannot be made (a full disk).
    static std::unique_ptr<SoundJournalWriter> create(const QString& videoPath, QSize videoSize,
                                                      double t0);
    ~SoundJournalWriter();
    SoundJournalWriter(const SoundJournalWriter&) = delete;
    SoundJournalWriter& operator=(const SoundJournalWriter&) = delete;

    // Writes the buffer through to the file system. After a failed write (a full disk) nothing
    // more is written: what is there stays readable.
    void append(const platform::AudioBuffer& buffer);
    // The recording's file is complete: the journal goes.
    void remove();

private:
    SoundJournalWriter(QString path, int fd);

    QString m_path;
    int m_fd;
    bool m_failed = false;
};

struct SoundJournal
{
    QSize videoSize;
    double t0 = 0;
    // 16-bit samples stamped with their host time, in capture order.
    std::vector<platform::AudioBuffer> buffers;

    // The host time at which the last buffer ends; t0 when there is none.
    double endTime() const;
    // NotFound without a journal, Malformed when it is none; a cut last record keeps its whole
    // frames, and the records end at the first that is not whole.
    static Result<SoundJournal> read(const QString& path);
};

} // namespace quillon
