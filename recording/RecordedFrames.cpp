/*
 * Demuxes a video file with FFmpeg, decodes its best video stream and hands out one converted
 * picture per call. The constructor opens the input and the decoder. Each next() asks the decoder
 * for a frame, feeds it a packet when it wants more, and converts what comes out. A set-up that
 * fails leaves the decoder null, and next() then yields nothing.
 */
#include "recording/RecordedFrames.h"

#include "platform/linux/FfmpegHandles.h"
#include "platform/linux/FfmpegInput.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswscale/swscale.h>
}

namespace quillon {

using platform::FfmpegInput;
using platform::FfmpegPacket;

struct RecordedFrames::Decoding
{
    FfmpegInput input;
    int stream = -1;
    AVCodecContext* decoder = nullptr;
    AVFrame* frame = av_frame_alloc();
    SwsContext* scaler = nullptr;
    FfmpegPacket packet;
    bool draining = false;
    bool ended = false;

    Decoding(const QString& path, std::chrono::steady_clock::duration limit)
        : input(path, limit)
    {
        if (!input || !frame || !packet.packet)
            return;
        const AVCodec* codec = nullptr;
        stream = av_find_best_stream(input.get(), AVMEDIA_TYPE_VIDEO, -1, -1, &codec, 0);
        if (stream < 0 || !codec)
            return;
        decoder = avcodec_alloc_context3(codec);
        // Freeing also nulls the pointer, so next() never meets a decoder that failed to open.
        if (!decoder ||
            avcodec_parameters_to_context(decoder, input->streams[stream]->codecpar) < 0 ||
            avcodec_open2(decoder, codec, nullptr) < 0)
            avcodec_free_context(&decoder);
    }

    ~Decoding()
    {
        sws_freeContext(scaler);
        av_frame_free(&frame);
        avcodec_free_context(&decoder);
    }

    std::optional<QImage> image()
    {
        // RGB32 keeps its bytes as B, G, R, A on a little-endian machine, which is why the scaler
        // writes BGRA.
        QImage picture(frame->width, frame->height, QImage::Format_RGB32);
        // Reused while size and pixel format stay the same, and rebuilt if the stream changes them
        // midway.
        scaler = sws_getCachedContext(scaler, frame->width, frame->height,
                                      AVPixelFormat(frame->format), frame->width, frame->height,
                                      AV_PIX_FMT_BGRA, SWS_BILINEAR, nullptr, nullptr, nullptr);
        if (picture.isNull() || !scaler)
            return std::nullopt;
        uint8_t* planes[1] = {picture.bits()};
        const int strides[1] = {int(picture.bytesPerLine())};
        sws_scale(scaler, frame->data, frame->linesize, 0, frame->height, planes, strides);
        return picture;
    }

    // Feeds the decoder the next packet of the stream, or its end.
    void feed()
    {
        while (!draining) {
            if (av_read_frame(input.get(), packet.packet) < 0) {
                // A read error, such as a cut, counts as the end too. The null packet makes the
                // decoder release the frames it still holds back for reordering.
                draining = true;
                avcodec_send_packet(decoder, nullptr);
                return;
            }
            const bool ours = packet.packet->stream_index == stream &&
                              !(packet.packet->flags & AV_PKT_FLAG_CORRUPT);
            if (ours)
                avcodec_send_packet(decoder, packet.packet);
            // Needed for skipped packets as well, since each read hands over a new reference.
            av_packet_unref(packet.packet);
            if (ours)
                return;
        }
    }

    std::optional<RecordedFrame> next()
    {
        if (!decoder)
            return std::nullopt;
        const double timeBase = av_q2d(input->streams[stream]->time_base);
        while (!ended && std::chrono::steady_clock::now() < input.deadline()) {
            const int received = avcodec_receive_frame(decoder, frame);
            if (received == 0) {
                // Taken before the unref, which resets the frame's fields. In a time base of
                // 1/90000, a pts of 45000 becomes 0.5 seconds.
                const int64_t pts = frame->best_effort_timestamp;
                std::optional<QImage> picture = image();
                av_frame_unref(frame);
                if (picture && pts != AV_NOPTS_VALUE)
                    return RecordedFrame{std::move(*picture), double(pts) * timeBase};
                continue;
            }
            // EAGAIN before draining only asks for input. After it, or with another code, the
            // decoder has no more to give.
            if (received != AVERROR(EAGAIN) || draining) {
                ended = true;
                break;
            }
            feed();
        }
        return std::nullopt;
    }
};

RecordedFrames::RecordedFrames(const QString& path, std::chrono::steady_clock::duration limit)
    : m_decoding(std::make_unique<Decoding>(path, limit))
{
}

RecordedFrames::~RecordedFrames() = default;

std::optional<RecordedFrame> RecordedFrames::next()
{
    return m_decoding->next();
}

} // namespace quillon
