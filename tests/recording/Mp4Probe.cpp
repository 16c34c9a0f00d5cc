/*
 * Opens a media file with FFmpeg, copies the facts about its best video and audio streams into an
 * Mp4Probe, then reads the packets from start to end. Each packet of those two streams leaves its
 * time in the list for its kind, and video packets also go through a decoder, so that a test can
 * compare frames decoded with packets stored. A file that can't be opened or has no readable
 * stream information gives nullopt.
 */
#include "Mp4Probe.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

namespace quillon::testing {

std::optional<Mp4Probe> probeMp4(const QString& path)
{
    AVFormatContext* format = nullptr;
    if (avformat_open_input(&format, path.toUtf8().constData(), nullptr, nullptr) < 0)
        return std::nullopt;
    if (avformat_find_stream_info(format, nullptr) < 0) {
        avformat_close_input(&format);
        return std::nullopt;
    }
    Mp4Probe probe;
    probe.duration = format->duration > 0 ? double(format->duration) / AV_TIME_BASE : 0;
    // A missing stream gives a negative index, which matches no packet in the loop below, so its
    // list stays empty and the decoder stays null.
    const int video = av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    const int audio = av_find_best_stream(format, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
    AVCodecContext* decoder = nullptr;
    if (video >= 0) {
        const AVCodecParameters* p = format->streams[video]->codecpar;
        probe.videoCodec = QString::fromUtf8(avcodec_get_name(p->codec_id));
        probe.width = p->width;
        probe.height = p->height;
        probe.averageFrameRate = av_q2d(format->streams[video]->avg_frame_rate);
        const AVCodec* codec = avcodec_find_decoder(p->codec_id);
        decoder = avcodec_alloc_context3(codec);
        avcodec_parameters_to_context(decoder, p);
        avcodec_open2(decoder, codec, nullptr);
    }
    if (audio >= 0) {
        const AVCodecParameters* p = format->streams[audio]->codecpar;
        probe.audioCodec = QString::fromUtf8(avcodec_get_name(p->codec_id));
        probe.audioRate = p->sample_rate;
        probe.audioChannels = p->ch_layout.nb_channels;
    }
    AVPacket* packet = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    // One packet can yield no frame or several, so this takes frames until the decoder has none
    // ready.
    auto drain = [&] {
        while (avcodec_receive_frame(decoder, frame) >= 0) {
            ++probe.decodedVideoFrames;
            av_frame_unref(frame);
        }
    };
    while (av_read_frame(format, packet) >= 0) {
        const AVStream* stream = format->streams[packet->stream_index];
        // Packet times are counted in the stream's own time base; the product is in seconds.
        const double time = double(packet->pts) * av_q2d(stream->time_base);
        if (packet->stream_index == video) {
            probe.videoTimes.push_back(time);
            if (avcodec_send_packet(decoder, packet) >= 0)
                drain();
        } else if (packet->stream_index == audio) {
            probe.audioTimes.push_back(time);
        }
        av_packet_unref(packet);
    }
    if (decoder) {
        // A null packet tells the decoder that the input has ended, and it then gives out the
        // frames it still held back. Without this the frame count could fall short of the packet
        // count.
        avcodec_send_packet(decoder, nullptr);
        drain();
    }
    av_frame_free(&frame);
    av_packet_free(&packet);
    avcodec_free_context(&decoder);
    avformat_close_input(&format);
    return probe;
}

} // namespace quillon::testing
