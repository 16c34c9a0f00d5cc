/*
 * Tells whether a recording holds sound, counts its audio tracks and fetches the picture at a
 * given moment. Each call opens the file anew through FfmpegInput with its own time limit, so the
 * calls share no reading position. frameAt seeks back to a key frame, decodes forward until a
 * frame is late enough and has toImage convert it; failing that, it falls back on the last frame
 * decoded.
 */
#include "platform/linux/FfmpegRecordedMedia.h"

#include "platform/linux/FfmpegInput.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libswscale/swscale.h>
}

#include <chrono>
#include <memory>

namespace quillon::platform {

namespace {

// Opening or decoding a damaged file gives up after this long.
constexpr auto kReadLimit = std::chrono::seconds(10);

// libav's freeing functions take the address of the pointer, so unique_ptr needs these deleters in
// between.
struct CodecCloser
{
    void operator()(AVCodecContext* context) const { avcodec_free_context(&context); }
};
struct FrameFreer
{
    void operator()(AVFrame* frame) const { av_frame_free(&frame); }
};
struct PacketFreer
{
    void operator()(AVPacket* packet) const { av_packet_free(&packet); }
};
// Keeps the frame's size and changes only the pixel format; none when the image or the converter
// cannot be made.
std::optional<QImage> toImage(const AVFrame& frame)
{
    QImage image(frame.width, frame.height, QImage::Format_RGB32);
    if (image.isNull())
        return std::nullopt;
    // Format_RGB32 holds a pixel as one 32-bit number, whose bytes lie in memory as blue, green,
    // red and a filler on a little-endian machine, hence BGRA.
    SwsContext* scale =
        sws_getContext(frame.width, frame.height, AVPixelFormat(frame.format), frame.width,
                       frame.height, AV_PIX_FMT_BGRA, SWS_BILINEAR, nullptr, nullptr, nullptr);
    if (!scale)
        return std::nullopt;
    uint8_t* planes[1] = {image.bits()};
    // The image's own row length is passed rather than width times four, so that any padding is
    // respected.
    const int strides[1] = {int(image.bytesPerLine())};
    sws_scale(scale, frame.data, frame.linesize, 0, frame.height, planes, strides);
    sws_freeContext(scale);
    return image;
}

// Whether the stream holds a sample. A fragmented file names its streams before their first
// samples, so a recording whose microphone gave nothing still names its sound.
bool holdsSamples(AVFormatContext* format, int stream)
{
    std::unique_ptr<AVPacket, PacketFreer> packet(av_packet_alloc());
    if (!packet)
        return false;
    // Stops at the stream's first packet; without one it reads on until the reading fails or the
    // file ends. Either way the input's position has moved.
    while (av_read_frame(format, packet.get()) >= 0) {
        const bool found = packet->stream_index == stream;
        av_packet_unref(packet.get());
        if (found)
            return true;
    }
    return false;
}

} // namespace

bool FfmpegRecordedMedia::hasAudioTrack(const QString& path) const
{
    const FfmpegInput format(path, kReadLimit);
    if (!format)
        return false;
    const int audio = av_find_best_stream(format.get(), AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
    // A stream that is merely named is not enough: a packet of it has to turn up.
    return audio >= 0 && holdsSamples(format.get(), audio);
}

AudioTracks FfmpegRecordedMedia::audioTracks(const QString& path) const
{
    // What the stream's container tag would be read as: AAC's code, whatever the container calls
    // it.
    constexpr std::uint32_t kAacCode = 0x61616320; // "aac "
    const FfmpegInput format(path, kReadLimit);
    AudioTracks tracks;
    if (!format)
        return tracks;
    for (unsigned i = 0; i < format->nb_streams; ++i) {
        const AVCodecParameters* stream = format->streams[i]->codecpar;
        if (stream->codec_type != AVMEDIA_TYPE_AUDIO)
            continue;
        // Every audio stream is counted, but only the first, for which the old count is 0, goes on
        // to set the code.
        if (tracks.count++ > 0)
            continue;
        // Other codecs get their tag with the bytes turned round: "alac" is kept as 0x63616c61 and
        // becomes 0x616c6163. A tag of 0 leaves firstCodec untouched.
        if (stream->codec_id == AV_CODEC_ID_AAC)
            tracks.firstCodec = kAacCode;
        else if (const std::uint32_t tag = stream->codec_tag; tag != 0)
            // FFmpeg keeps the first character in the lowest byte.
            tracks.firstCodec =
                (tag & 0xff) << 24 | (tag >> 8 & 0xff) << 16 | (tag >> 16 & 0xff) << 8 | tag >> 24;
    }
    return tracks;
}

std::optional<QImage> FfmpegRecordedMedia::frameAt(const QString& path, double seconds,
                                                   double tolerance) const
{
    const FfmpegInput format(path, kReadLimit);
    if (!format)
        return std::nullopt;
    const AVCodec* codec = nullptr;
    const int index = av_find_best_stream(format.get(), AVMEDIA_TYPE_VIDEO, -1, -1, &codec, 0);
    if (index < 0 || !codec)
        return std::nullopt;
    const AVStream* stream = format->streams[index];
    std::unique_ptr<AVCodecContext, CodecCloser> decoder(avcodec_alloc_context3(codec));
    if (!decoder || avcodec_parameters_to_context(decoder.get(), stream->codecpar) < 0 ||
        avcodec_open2(decoder.get(), codec, nullptr) < 0)
        return std::nullopt;

    // Seconds per timestamp unit; it is a divisor below, so it must be positive.
    const double timeBase = av_q2d(stream->time_base);
    if (timeBase <= 0)
        return std::nullopt;
    // Any frame from `earliest` on is close enough; decoding starts at the key frame before it.
    const double earliest = std::max(0.0, seconds - tolerance);
    // For second 10 with a tolerance of 0.5 and a time base of 1/90000, `earliest` is 9.5 and the
    // target 855000.
    const auto target = static_cast<int64_t>(earliest / timeBase);
    // If the seek to the target fails, the start of the stream is tried, from where more frames
    // have to be decoded.
    if (av_seek_frame(format.get(), index, target, AVSEEK_FLAG_BACKWARD) < 0)
        av_seek_frame(format.get(), index, 0, AVSEEK_FLAG_BACKWARD);
    avcodec_flush_buffers(decoder.get());

    std::unique_ptr<AVPacket, PacketFreer> packet(av_packet_alloc());
    std::unique_ptr<AVFrame, FrameFreer> frame(av_frame_alloc());
    std::unique_ptr<AVFrame, FrameFreer> last(av_frame_alloc());
    if (!packet || !frame || !last)
        return std::nullopt;
    bool haveLast = false;
    bool draining = false;
    // Checked here as well, because the input's interrupt callback cuts short reads but not
    // decoding.
    while (std::chrono::steady_clock::now() < format.deadline()) {
        if (!draining) {
            const int read = av_read_frame(format.get(), packet.get());
            if (read < 0) {
                draining = true;
                // The null packet makes the decoder give out the frames it still holds back for
                // reordering.
                avcodec_send_packet(decoder.get(), nullptr);
            } else {
                // The result is not tested: a packet the decoder refuses is passed over, and later
                // ones can still give the frame.
                if (packet->stream_index == index)
                    avcodec_send_packet(decoder.get(), packet.get());
                av_packet_unref(packet.get());
            }
        }
        int received = 0;
        while ((received = avcodec_receive_frame(decoder.get(), frame.get())) == 0) {
            const int64_t pts = frame->best_effort_timestamp;
            // A frame without a timestamp counts as lying at `earliest` and is therefore returned
            // at once.
            const double at = pts == AV_NOPTS_VALUE ? earliest : pts * timeBase;
            if (at >= earliest)
                return toImage(*frame);
            // av_frame_move_ref does not release what its target holds, so that is done first.
            // Moving saves copying the picture and leaves `frame` empty for the next one.
            av_frame_unref(last.get());
            av_frame_move_ref(last.get(), frame.get());
            haveLast = true;
        }
        // Before the draining, an error or EAGAIN just leads on to the next packet. While draining
        // no packet follows, so anything but EAGAIN ends the loop.
        if (received == AVERROR_EOF || (draining && received != AVERROR(EAGAIN)))
            break;
    }
    // The recording ended before the moment: its last frame is what the screen showed.
    if (haveLast)
        return toImage(*last);
    return std::nullopt;
}

} // namespace quillon::platform
