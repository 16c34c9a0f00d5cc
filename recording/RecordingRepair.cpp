#include "recording/RecordingRepair.h"

#include "core/Files.h"
#include "platform/linux/FfmpegHandles.h"
#include "platform/linux/FfmpegInput.h"
#include "recording/Mp4Layout.h"

extern "C" {
#include <libavformat/avformat.h>
}

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <chrono>
#include <cstdio>
#include <vector>

namespace quillon {

namespace {

using platform::FfmpegInput;
using platform::FfmpegOutput;
using platform::FfmpegPacket;

// Reading the streams of a damaged file gives up after this long.
constexpr auto kProbeLimit = std::chrono::seconds(10);
// Copying the fragments of an hour-long recording takes a fraction of this.
constexpr auto kCopyLimit = std::chrono::minutes(5);

QString describe(int code)
{
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return QString::fromUtf8(text);
}

Error repairFailure(const QString& path, const QString& what)
{
    return Error{ErrorKind::Unwritable,
                 QStringLiteral("cannot repair ") + path + QStringLiteral(": ") + what};
}

// Copies every packet the cut file still gives, up to the cut, into `destination`.
Status copyFragments(const FfmpegInput& input, const QString& destination)
{
    FfmpegOutput output;
    const QByteArray path = QFile::encodeName(destination);
    if (const int made =
            avformat_alloc_output_context2(&output.context, nullptr, "mp4", path.constData());
        made < 0)
        return Error{ErrorKind::Unwritable, describe(made)};
    std::vector<AVStream*> streams(input->nb_streams, nullptr);
    for (unsigned index = 0; index < input->nb_streams; ++index) {
        const AVCodecParameters* source = input->streams[index]->codecpar;
        if (source->codec_type != AVMEDIA_TYPE_VIDEO && source->codec_type != AVMEDIA_TYPE_AUDIO)
            continue;
        AVStream* stream = avformat_new_stream(output.context, nullptr);
        if (!stream || avcodec_parameters_copy(stream->codecpar, source) < 0)
            return Error{ErrorKind::Unwritable, QStringLiteral("no memory for a stream")};
        stream->codecpar->codec_tag = 0;
        stream->time_base = input->streams[index]->time_base;
        streams[index] = stream;
    }
    if (const int opened = avio_open(&output.context->pb, path.constData(), AVIO_FLAG_WRITE);
        opened < 0)
        return Error{ErrorKind::Unwritable, describe(opened)};
    // Unfragmented: the copy needs no protection from a cut of its own (a cut copy never takes
    // the cut file's place), and every reader takes its length from its index.
    const int header = avformat_write_header(output.context, nullptr);
    if (header < 0)
        return Error{ErrorKind::Unwritable, describe(header)};
    FfmpegPacket packet;
    if (!packet.packet)
        return Error{ErrorKind::Unwritable, QStringLiteral("no memory for a packet")};
    // The reads end at the cut: the end of the file, or a fragment that breaks off.
    while (av_read_frame(input.get(), packet.packet) >= 0) {
        AVStream* stream = streams[size_t(packet.packet->stream_index)];
        const bool whole = !(packet.packet->flags & AV_PKT_FLAG_CORRUPT);
        if (stream && whole) {
            av_packet_rescale_ts(packet.packet, input->streams[packet.packet->stream_index]->time_base,
                                 stream->time_base);
            packet.packet->stream_index = stream->index;
            packet.packet->pos = -1;
            if (const int written = av_interleaved_write_frame(output.context, packet.packet);
                written < 0)
                return Error{ErrorKind::Unwritable, describe(written)};
        }
        av_packet_unref(packet.packet);
    }
    if (const int trailer = av_write_trailer(output.context); trailer < 0)
        return Error{ErrorKind::Unwritable, describe(trailer)};
    if (const int closed = avio_closep(&output.context->pb); closed < 0)
        return Error{ErrorKind::Unwritable, describe(closed)};
    return {};
}

} // namespace

std::optional<QSize> recordedVideoSize(const QString& path)
{
    const FfmpegInput input(path, kProbeLimit);
    if (!input)
        return std::nullopt;
    const int video = av_find_best_stream(input.get(), AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    if (video < 0)
        return std::nullopt;
    const AVCodecParameters* stream = input->streams[video]->codecpar;
    return QSize(stream->width, stream->height);
}

Status repairRecording(const QString& path)
{
    if (mp4layout::isComplete(path))
        return {};
    const FfmpegInput input(path, kCopyLimit);
    if (!input)
        return repairFailure(path, QStringLiteral("nothing readable was captured"));
    const QFileInfo file(path);
    // Hidden, so that no reader of the folder takes it for the recording while it is written.
    const QString copy = file.dir().filePath(u'.' + file.fileName() + QStringLiteral(".repair"));
    const Status copied = copyFragments(input, copy);
    if (!copied) {
        (void)removeTree(copy);
        return repairFailure(path, copied.error().message);
    }
    if (std::rename(QFile::encodeName(copy).constData(), QFile::encodeName(path).constData()) !=
        0) {
        (void)removeTree(copy);
        return repairFailure(path, QStringLiteral("the repaired copy cannot take its place"));
    }
    return {};
}

} // namespace quillon
