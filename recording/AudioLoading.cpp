/*
 * Turns a media file into one run of 16 kHz mono float samples. loadAudioSamples() uses a fresh
 * Decoder for each call: open() sets up demuxer, decoder and resampler, hasAudio() tells a file
 * without sound from a failure, and readAll() passes packets through decode() and append() into
 * m_samples. The calls must come in that order, since readAll() works on what open() made and
 * moves the samples out at its end.
 */
#include "recording/AudioLoading.h"

#include "core/Files.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libswresample/swresample.h>
}

#include <memory>

namespace quillon {

namespace {

constexpr int kRate = 16000;
// A recording of several hours at the recorder's rates, with room to spare.
constexpr qint64 kMediaLimitBytes = qint64(16) << 30;

struct FormatCloser
{
    // The library takes the pointer's address in order to null it; the by-value parameter serves
    // for that, here and in the freers below.
    void operator()(AVFormatContext* context) const { avformat_close_input(&context); }
};
struct CodecFreer
{
    void operator()(AVCodecContext* context) const { avcodec_free_context(&context); }
};
struct PacketFreer
{
    void operator()(AVPacket* packet) const { av_packet_free(&packet); }
};
struct FrameFreer
{
    void operator()(AVFrame* frame) const { av_frame_free(&frame); }
};
struct ResamplerFreer
{
    void operator()(SwrContext* resampler) const { swr_free(&resampler); }
};

QString describe(int code)
{
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return QString::fromUtf8(text);
}

RecordingError trackFailure(const QString& detail)
{
    return RecordingError(RecordingError::AudioTrack, QStringLiteral("error.audioTrack"), detail);
}

class Decoder
{
public:
    RecordingStatus open(const QString& path)
    {
        Result<FileDescriptor> file = openRegularFile(path, kMediaLimitBytes);
        if (!file)
            return trackFailure(file.error().message);
        m_file = std::move(*file);
        AVFormatContext* raw = nullptr;
        // Read through the descriptor checked above; "file:" so that nothing in the name is
        // taken for another protocol.
        const QByteArray name = QStringLiteral("file:").append(m_file.procPath()).toUtf8();
        const int opened = avformat_open_input(&raw, name.constData(), nullptr, nullptr);
        if (opened < 0)
            return trackFailure(describe(opened));
        // Owned only from here: when opening fails, the library has already freed the context and
        // raw is null.
        m_format.reset(raw);
        if (const int found = avformat_find_stream_info(raw, nullptr); found < 0)
            return trackFailure(describe(found));
        const AVCodec* codec = nullptr;
        m_stream = av_find_best_stream(raw, AVMEDIA_TYPE_AUDIO, -1, -1, &codec, 0);
        // Having no audio is a success that leaves m_stream negative and the codec and resampler
        // unset, so hasAudio() must be asked before readAll().
        if (m_stream < 0)
            return {};
        if (!codec)
            return trackFailure(QStringLiteral("no decoder for the audio track"));
        m_codec.reset(avcodec_alloc_context3(codec));
        avcodec_parameters_to_context(m_codec.get(), raw->streams[m_stream]->codecpar);
        if (const int ready = avcodec_open2(m_codec.get(), codec, nullptr); ready < 0)
            return trackFailure(describe(ready));
        AVChannelLayout mono = AV_CHANNEL_LAYOUT_MONO;
        SwrContext* resampler = nullptr;
        // The input side is read from the decoder context, so this has to follow avcodec_open2().
        if (swr_alloc_set_opts2(&resampler, &mono, AV_SAMPLE_FMT_FLT, kRate,
                                &m_codec->ch_layout, m_codec->sample_fmt, m_codec->sample_rate, 0,
                                nullptr)
                < 0
            || swr_init(resampler) < 0) {
            swr_free(&resampler);
            return trackFailure(QStringLiteral("the audio track's format cannot be converted"));
        }
        m_resampler.reset(resampler);
        return {};
    }

    bool hasAudio() const { return m_stream >= 0; }

    AudioSamples readAll()
    {
        std::unique_ptr<AVPacket, PacketFreer> packet(av_packet_alloc());
        std::unique_ptr<AVFrame, FrameFreer> frame(av_frame_alloc());
        int read = 0;
        while ((read = av_read_frame(m_format.get(), packet.get())) >= 0) {
            // Packets of other streams are dropped. Each packet is released before the next read,
            // which fills the same AVPacket with a new reference.
            if (packet->stream_index == m_stream)
                decode(packet.get(), frame.get());
            av_packet_unref(packet.get());
        }
        // The loop stops on any negative code, but only the end of the file counts as success; for
        // another code the samples decoded so far are given up.
        if (read != AVERROR_EOF)
            return RecordingError(RecordingError::AudioRead, QString(), describe(read));
        // The null packet makes the decoder hand out its delayed frames. They must reach the
        // resampler before it is flushed, or the end of the track would be lost.
        decode(nullptr, frame.get());
        append(nullptr, 0); // what the resampler still holds
        return std::move(m_samples);
    }

private:
    void decode(const AVPacket* packet, AVFrame* frame)
    {
        // With a null packet the result is passed over, so the loop below runs and drains the
        // decoder.
        if (avcodec_send_packet(m_codec.get(), packet) < 0 && packet)
            return; // a damaged packet: the decoder goes on with the next
        while (avcodec_receive_frame(m_codec.get(), frame) >= 0) {
            append(const_cast<const uint8_t**>(frame->extended_data), frame->nb_samples);
            av_frame_unref(frame);
        }
    }

    // Grows m_samples by the resampler's upper bound, converts straight into the new space, then
    // shrinks it to what was made. For 1024 frames at 48 kHz about 341 samples remain; a failed
    // conversion counts as 0 and leaves the earlier samples as they were.
    void append(const uint8_t** input, int frames)
    {
        const int room = swr_get_out_samples(m_resampler.get(), frames);
        if (room <= 0)
            return;
        const std::size_t before = m_samples.size();
        m_samples.resize(before + std::size_t(room));
        auto* out = reinterpret_cast<uint8_t*>(m_samples.data() + before);
        const int made = swr_convert(m_resampler.get(), &out, room, input, frames);
        m_samples.resize(before + std::size_t(std::max(made, 0)));
    }

    FileDescriptor m_file;
    std::unique_ptr<AVFormatContext, FormatCloser> m_format;
    std::unique_ptr<AVCodecContext, CodecFreer> m_codec;
    std::unique_ptr<SwrContext, ResamplerFreer> m_resampler;
    int m_stream = -1;
    std::vector<float> m_samples;
};

} // namespace

AudioSamples loadAudioSamples(const QString& path)
{
    Decoder decoder;
    if (RecordingStatus opened = decoder.open(path); !opened)
        return opened.error();
    if (!decoder.hasAudio())
        return std::vector<float>();
    return decoder.readAll();
}

} // namespace quillon
