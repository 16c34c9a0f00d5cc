/*
 * Decodes one audio stream packet by packet and encodes it again as AAC with a bounded rate and
 * channel count. encodeAsAac reads the packets, decodeInto turns them into frames, and AacSink
 * resamples these into a sample queue from which whole encoder frames are cut and written. A null
 * packet or frame stands for the end, which is passed down in order: decoder, resampler, queue,
 * encoder, trailer. AacSink::open must succeed before add is called, and finish comes last.
 */
#include "platform/linux/FfmpegAacEncode.h"

#include "platform/linux/FfmpegHandles.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/audio_fifo.h>
#include <libavutil/channel_layout.h>
#include <libswresample/swresample.h>
}

#include <QFile>

#include <algorithm>

namespace quillon::platform {

namespace {

// Upper bounds only: a source with fewer channels or a lower rate keeps its own values.
constexpr int kMostChannels = 2;
constexpr int kMostRate = 48000;
// Bits per second for the whole stream, mono and stereo alike.
constexpr int kBitRate = 96'000;

struct Codec
{
    AVCodecContext* context = nullptr;
    ~Codec() { avcodec_free_context(&context); }
};

// The allocation can fail, so each user tests `frame` before touching it.
struct Frame
{
    AVFrame* frame = av_frame_alloc();
    ~Frame() { av_frame_free(&frame); }
};

struct Resampler
{
    SwrContext* context = nullptr;
    ~Resampler() { swr_free(&context); }
};

struct Fifo
{
    AVAudioFifo* fifo = nullptr;
    ~Fifo()
    {
        if (fifo)
            av_audio_fifo_free(fifo);
    }
};

// The encoder's side: the resampled samples wait in the queue until a whole frame is there.
class AacSink
{
public:
    bool open(AVCodecContext& decoder, const QString& destination);
    // Resamples the decoded frame (none: what the resampler still holds) into the queue and
    // encodes each whole frame.
    bool add(const AVFrame* decoded);
    // Encodes the last, partial frame, flushes the encoder and completes the file.
    bool finish();

private:
    bool encodeQueued(int samples);
    bool send(const AVFrame* frame);

    FfmpegOutput m_output;
    Codec m_encoder;
    Resampler m_resampler;
    Fifo m_queue;
    AVStream* m_stream = nullptr;
    // Samples handed to the encoder so far, which is also the next frame's pts because the
    // encoder's time base is one sample: frames of 1024 samples get 0, 1024, 2048.
    std::int64_t m_samplesSent = 0;
};

bool AacSink::open(AVCodecContext& decoder, const QString& destination)
{
    const QByteArray path = QFile::encodeName(destination);
    const AVCodec* aac = avcodec_find_encoder(AV_CODEC_ID_AAC);
    if (!aac ||
        avformat_alloc_output_context2(&m_output.context, nullptr, "ipod", path.constData()) < 0)
        return false;
    m_encoder.context = avcodec_alloc_context3(aac);
    if (!m_encoder.context)
        return false;
    AVCodecContext& encoder = *m_encoder.context;
    // A 96000 Hz source is brought down to 48000, while one at 44100 stays there.
    const int rate = decoder.sample_rate > 0 ? std::min(decoder.sample_rate, kMostRate) : kMostRate;
    encoder.sample_rate = rate;
    encoder.time_base = {1, rate};
    encoder.sample_fmt = AV_SAMPLE_FMT_FLTP;
    encoder.bit_rate = kBitRate;
    // Six source channels become two and one stays one; the resampler mixes down to the default
    // layout of that count.
    av_channel_layout_default(&encoder.ch_layout,
                              std::clamp(decoder.ch_layout.nb_channels, 1, kMostChannels));
    // Such a container keeps the codec's setup data in its header, and the encoder only prepares
    // it that way if the flag is set before avcodec_open2.
    if (m_output.context->oformat->flags & AVFMT_GLOBALHEADER)
        encoder.flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    if (avcodec_open2(&encoder, aac, nullptr) < 0)
        return false;
    m_stream = avformat_new_stream(m_output.context, nullptr);
    // Copied after avcodec_open2, since the setup data the header needs exists only once the
    // encoder is open.
    if (!m_stream || avcodec_parameters_from_context(m_stream->codecpar, &encoder) < 0)
        return false;
    m_stream->time_base = encoder.time_base;
    if (swr_alloc_set_opts2(&m_resampler.context, &encoder.ch_layout, encoder.sample_fmt, rate,
                            &decoder.ch_layout, decoder.sample_fmt, decoder.sample_rate, 0,
                            nullptr) < 0 ||
        swr_init(m_resampler.context) < 0)
        return false;
    // Room for one sample is enough to start with: av_audio_fifo_write enlarges the queue when
    // needed.
    m_queue.fifo = av_audio_fifo_alloc(encoder.sample_fmt, encoder.ch_layout.nb_channels, 1);
    // The file is created only now, so a failure in the codec or resampler setup leaves nothing on
    // disk.
    return m_queue.fifo &&
           avio_open(&m_output.context->pb, path.constData(), AVIO_FLAG_WRITE) >= 0 &&
           avformat_write_header(m_output.context, nullptr) >= 0;
}

bool AacSink::add(const AVFrame* decoded)
{
    const int in = decoded ? decoded->nb_samples : 0;
    Frame converted;
    AVFrame* out = converted.frame;
    if (!out)
        return false;
    // An upper bound that includes samples the resampler held back earlier; swr_convert then tells
    // the real number, and only that many are queued.
    out->nb_samples = swr_get_out_samples(m_resampler.context, in);
    if (out->nb_samples < 0)
        return false;
    if (out->nb_samples == 0)
        return true;
    out->format = m_encoder.context->sample_fmt;
    out->sample_rate = m_encoder.context->sample_rate;
    if (av_channel_layout_copy(&out->ch_layout, &m_encoder.context->ch_layout) < 0 ||
        av_frame_get_buffer(out, 0) < 0)
        return false;
    const int made =
        swr_convert(m_resampler.context, out->data, out->nb_samples,
                    decoded ? const_cast<const uint8_t**>(decoded->extended_data) : nullptr, in);
    if (made < 0 ||
        av_audio_fifo_write(m_queue.fifo, reinterpret_cast<void**>(out->data), made) < made)
        return false;
    // The encoder takes exactly this many samples a frame, except for the last. With a size of
    // 1024, 1152 samples arriving in an empty queue give one frame and leave 128 waiting.
    const int frameSize = m_encoder.context->frame_size;
    while (av_audio_fifo_size(m_queue.fifo) >= frameSize)
        if (!encodeQueued(frameSize))
            return false;
    return true;
}

// Takes `samples` samples off the front of the queue. The caller makes sure that they are there,
// as a shorter read counts as a failure.
bool AacSink::encodeQueued(int samples)
{
    // The encoder may keep a reference to the frame's buffer after the sending, so each call makes
    // a frame of its own.
    Frame queued;
    AVFrame* frame = queued.frame;
    if (!frame)
        return false;
    frame->nb_samples = samples;
    frame->format = m_encoder.context->sample_fmt;
    frame->sample_rate = m_encoder.context->sample_rate;
    if (av_channel_layout_copy(&frame->ch_layout, &m_encoder.context->ch_layout) < 0 ||
        av_frame_get_buffer(frame, 0) < 0 ||
        av_audio_fifo_read(m_queue.fifo, reinterpret_cast<void**>(frame->data), samples) < samples)
        return false;
    frame->pts = m_samplesSent;
    m_samplesSent += samples;
    return send(frame);
}

// Hands the frame (none: the end) to the encoder and writes what it gives back.
bool AacSink::send(const AVFrame* frame)
{
    // A full encoder is not expected here, because each earlier successful call took out packets
    // until none was left.
    if (avcodec_send_frame(m_encoder.context, frame) < 0)
        return false;
    FfmpegPacket packet;
    if (!packet.packet)
        return false;
    for (;;) {
        const int received = avcodec_receive_packet(m_encoder.context, packet.packet);
        // EAGAIN means that the encoder wants more input, as it may for the first frames; EOF ends
        // the flush after the null frame.
        if (received == AVERROR(EAGAIN) || received == AVERROR_EOF)
            return true;
        if (received < 0)
            return false;
        // avformat_write_header may replace the stream's time base, so the conversion is needed
        // although open set both alike.
        av_packet_rescale_ts(packet.packet, m_encoder.context->time_base, m_stream->time_base);
        packet.packet->stream_index = m_stream->index;
        // This takes over the packet's data and leaves the packet blank, ready for the next round.
        if (av_interleaved_write_frame(m_output.context, packet.packet) < 0)
            return false;
    }
}

bool AacSink::finish()
{
    // The resampler's remainder must reach the queue before the rest is measured. Afterwards less
    // than one frame is left, and it must go out before the null frame, after which the encoder
    // accepts no more.
    if (!add(nullptr))
        return false;
    if (const int rest = av_audio_fifo_size(m_queue.fifo); rest > 0 && !encodeQueued(rest))
        return false;
    return send(nullptr) && av_write_trailer(m_output.context) == 0;
}

// Decodes what the packet holds (none: what the decoder still holds) into the sink.
bool decodeInto(AVCodecContext& decoder, const AVPacket* packet, AacSink& sink)
{
    if (avcodec_send_packet(&decoder, packet) < 0)
        return false;
    Frame decoded;
    if (!decoded.frame)
        return false;
    for (;;) {
        const int received = avcodec_receive_frame(&decoder, decoded.frame);
        if (received == AVERROR(EAGAIN) || received == AVERROR_EOF)
            return true;
        if (received < 0 || !sink.add(decoded.frame))
            return false;
        av_frame_unref(decoded.frame);
    }
}

} // namespace

// Expects an opened input and a valid stream index. Packets are taken from the input's current
// position, so anything read from it before would be absent from the copy.
bool encodeAsAac(const FfmpegInput& input, int audioStream, const QString& destination)
{
    const AVCodecParameters* source = input->streams[audioStream]->codecpar;
    const AVCodec* codec = avcodec_find_decoder(source->codec_id);
    Codec decoder{codec ? avcodec_alloc_context3(codec) : nullptr};
    if (!decoder.context || avcodec_parameters_to_context(decoder.context, source) < 0 ||
        avcodec_open2(decoder.context, codec, nullptr) < 0)
        return false;
    AacSink sink;
    if (!sink.open(*decoder.context, destination))
        return false;
    FfmpegPacket packet;
    if (!packet.packet)
        return false;
    while (av_read_frame(input.get(), packet.packet) >= 0) {
        const bool ours = packet.packet->stream_index == audioStream;
        // Packets of other streams count as decoded. The result is kept in a variable so that the
        // packet is released before either way on.
        const bool decoded = !ours || decodeInto(*decoder.context, packet.packet, sink);
        av_packet_unref(packet.packet);
        if (!decoded)
            return false;
    }
    return decodeInto(*decoder.context, nullptr, sink) && sink.finish();
}

} // namespace quillon::platform
