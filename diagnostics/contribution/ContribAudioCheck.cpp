/*
 * Has the contribution code copy the sound out of a recording, measures that copy beside the
 * original and prints the figures as one line. The figures are gathered in an ExtractedAudio
 * first, and the formatting works from that alone, without touching a file.
 */
#include "diagnostics/contribution/ContribAudioCheck.h"

#include "contribution/UploadParts.h"
#include "core/StandardOutput.h"
#include "platform/MediaDuration.h"
#include "platform/RecordedMedia.h"

#include <QFileInfo>

namespace quillon::diagnostics {

namespace {

constexpr qint64 kBytesPerKilobyte = 1024;

qint64 kilobytes(qint64 bytes)
{
    // Whole kilobytes, rounded down: 2047 bytes show as 1 KB.
    return bytes / kBytesPerKilobyte;
}

qint64 kilobitsPerSecond(const ExtractedAudio& audio)
{
    // An unreadable length arrives here as 0, so the guard avoids a division by zero and shows 0
    // kbps. Otherwise 240000 bytes over 30 seconds give 64.
    if (audio.seconds <= 0)
        return 0;
    return qint64(double(audio.audioBytes) * 8 / audio.seconds / 1000);
}

} // namespace

QString codecText(const std::optional<std::uint32_t>& code)
{
    if (!code)
        return QStringLiteral("?");
    QString text;
    for (int shift = 24; shift >= 0; shift -= 8) {
        // Takes the highest byte first, so 0x6D703461 reads "mp4a". A byte of 128 or more discards
        // the characters gathered so far in favour of the whole number.
        const std::uint32_t byte = *code >> shift & 0xff;
        if (byte >= 128)
            return QString::number(*code);
        text.append(QChar(char16_t(byte)));
    }
    return text;
}

QString audioCheckLine(const ExtractedAudio& audio)
{
    return QStringLiteral("rec.mp4 %1 KB → audio.m4a %2 KB，%3 秒， %4 kbps，音轨 %5 条，编码 %6")
        .arg(kilobytes(audio.recordingBytes))
        .arg(kilobytes(audio.audioBytes))
        .arg(audio.seconds, 0, 'f', 1)
        .arg(kilobitsPerSecond(audio))
        .arg(audio.tracks)
        .arg(codecText(audio.codec));
}

int runContribAudioCheck(const QString& recording)
{
    const QString path = QFileInfo(recording).absoluteFilePath();
    const std::optional<QString> copy = Contribute::extractAudio(path);
    if (!copy) {
        printLine(QStringLiteral("没拷出来"));
        return 1;
    }
    const platform::AudioTracks tracks = platform::recordedMedia().audioTracks(*copy);
    const ExtractedAudio audio{
        .recordingBytes = QFileInfo(path).size(),
        .audioBytes = QFileInfo(*copy).size(),
        .seconds = platform::mediaDuration().seconds(*copy).value_or(0),
        .tracks = tracks.count,
        .codec = tracks.firstCodec,
    };
    printLine(audioCheckLine(audio));
    // Comes after the measurements, which read the copy from disk. The failure path above has no
    // copy to remove.
    Contribute::removeFiles({*copy});
    return 0;
}

} // namespace quillon::diagnostics
