#include "platform/linux/FfmpegAudioTrackCopy.h"

#include "core/Files.h"
#include "platform/linux/FfmpegAacEncode.h"
#include "platform/linux/FfmpegHandles.h"
#include "platform/linux/FfmpegInput.h"

extern "C" {
#include <libavformat/avformat.h>
}

#include <QFile>

#include <chrono>
#include <memory>

namespace quillon::platform {

namespace {

// Copying the sound of an hour-long recording takes a fraction of this.
constexpr auto kCopyLimit = std::chrono::minutes(2);

const char* const kContainer = "ipod";

// Whether the M4A container takes the codec's samples as they are.
bool holdsAsItIs(AVCodecID codec)
{
    const AVOutputFormat* format = av_guess_format(kContainer, nullptr, nullptr);
    return format && avformat_query_codec(format, codec, FF_COMPLIANCE_NORMAL) == 1;
}

// The remux itself; the caller removes a partial file on failure.
bool remux(const FfmpegInput& input, int audio, const QString& destination)
{
    FfmpegOutput output;
    const QByteArray path = QFile::encodeName(destination);
    if (avformat_alloc_output_context2(&output.context, nullptr, kContainer, path.constData()) < 0)
        return false;
    AVStream* stream = avformat_new_stream(output.context, nullptr);
    if (!stream || avcodec_parameters_copy(stream->codecpar, input->streams[audio]->codecpar) < 0)
        return false;
    stream->codecpar->codec_tag = 0;
    if (avio_open(&output.context->pb, path.constData(), AVIO_FLAG_WRITE) < 0 ||
        avformat_write_header(output.context, nullptr) < 0)
        return false;
    FfmpegPacket packet;
    if (!packet.packet)
        return false;
    // A track without a sample (a fragmented recording names its sound before the first) gives
    // no copy.
    bool copied = false;
    while (av_read_frame(input.get(), packet.packet) >= 0) {
        if (packet.packet->stream_index == audio) {
            copied = true;
            av_packet_rescale_ts(packet.packet, input->streams[audio]->time_base,
                                 stream->time_base);
            packet.packet->stream_index = 0;
            packet.packet->pos = -1;
            if (av_interleaved_write_frame(output.context, packet.packet) < 0) {
                av_packet_unref(packet.packet);
                return false;
            }
        }
        av_packet_unref(packet.packet);
    }
    return av_write_trailer(output.context) == 0 && copied;
}

} // namespace

bool FfmpegAudioTrackCopy::copyFirstAudioTrack(const QString& source,
                                               const QString& destination) const
{
    const FfmpegInput input(source, kCopyLimit);
    if (!input)
        return false;
    int audio = -1;
    for (unsigned index = 0; index < input->nb_streams && audio < 0; ++index)
        if (input->streams[index]->codecpar->codec_type == AVMEDIA_TYPE_AUDIO)
            audio = int(index);
    if (audio < 0)
        return false;
    // A codec the container cannot hold (PCM, Opus, …) is encoded anew.
    const bool copied = holdsAsItIs(input->streams[audio]->codecpar->codec_id)
                            ? remux(input, audio, destination)
                            : encodeAsAac(input, audio, destination);
    if (!copied)
        (void)removeTree(destination);
    return copied;
}

} // namespace quillon::platform
