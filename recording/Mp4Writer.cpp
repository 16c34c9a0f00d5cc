/*
 * Encodes pictures and sound as they arrive and muxes them into one fragmented MP4. Mp4Writer
 * applies the rules on time and closing, while Streams holds the library's objects and does the
 * encoding. Pictures go through encodeImage(), sound through a resampler and a fifo, and both meet
 * in encode(), which writes packets under muxLock. That lock is taken after the encoder locks, not
 * before them. finish() drains both encoders and writes the trailer; cancel() only marks the
 * writer closed, so the file then ends without one.
 */
#include "recording/Mp4Writer.h"

#include "recording/Mp4Layout.h"
#include "recording/RecordingError.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/audio_fifo.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cmath>
#include <thread>

namespace quillon {

using platform::AudioBuffer;
using platform::AudioFormat;
using platform::SampleType;

namespace {

// Video timestamps count milliseconds from t0.
constexpr AVRational kVideoTimeBase{1, 1000};
// A dictation's screen at the capture rate needs few encoder threads; left unset, x264 starts
// one per core, each with frame buffers of its own, opened anew for every recording.
constexpr int kMostEncoderThreads = 4;

// The standard lets hardware_concurrency() return 0 when the count is unknown; the clamp turns
// that into 1, and 16 cores into 4.
int encoderThreads()
{
    return int(std::clamp(std::thread::hardware_concurrency(), 1u, unsigned(kMostEncoderThreads)));
}

QString describe(int code)
{
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return QString::fromUtf8(text);
}

RecordingError writerFailure(const QString& detail)
{
    return RecordingError(RecordingError::WriterFailed, QStringLiteral("error.writeTimeout"),
                          detail);
}

// A write the file system refused for want of room says so in the user's language.
RecordingError writerFailure(int code)
{
    if (code == AVERROR(ENOSPC) || code == AVERROR(EDQUOT))
        return RecordingError(RecordingError::DiskFull, QStringLiteral("error.diskFull"));
    return writerFailure(describe(code));
}

// libx264 is what Debian's libavcodec carries; libopenh264 and any other H.264 encoder serve
// where it is missing.
const AVCodec* h264Encoder()
{
    for (const char* name : {"libx264", "libopenh264"})
        if (const AVCodec* codec = avcodec_find_encoder_by_name(name))
            return codec;
    return avcodec_find_encoder(AV_CODEC_ID_H264);
}

} // namespace

// Owns the library objects of one recording. open() takes no encoder lock, as it runs before the
// writer is handed to a caller; after that, the encoder members are used with their own lock held.
struct Mp4Writer::Streams
{
    Mp4WriterSettings settings;
    double t0 = 0;
    // Set with both encoder locks held and tested under either, so an append has ended before
    // closing starts or else sees the flag and does nothing.
    std::atomic<bool> closed{false};

    // muxLock: the container and its packets.
    std::mutex muxLock;
    AVFormatContext* container = nullptr;
    AVStream* videoStream = nullptr;
    AVStream* audioStream = nullptr;
    AVPacket* muxPacket = nullptr;
    // The first write that failed (a full disk, an I/O error): the file is incomplete from there.
    int muxError = 0;

    // videoLock: everything of the video encoder.
    mutable std::mutex videoLock;
    AVCodecContext* video = nullptr;
    AVFrame* videoFrame = nullptr;
    SwsContext* scaler = nullptr;
    // The last accepted picture at its own size, kept so that finish() can encode it again at the
    // stop time.
    QImage lastFrame;
    // In milliseconds from t0; empty until the first picture has been encoded.
    std::optional<std::int64_t> lastVideoPts;
    int framesWritten = 0;

    // audioLock: everything of the audio encoder.
    std::mutex audioLock;
    AVCodecContext* audio = nullptr;
    AVFrame* audioFrame = nullptr;
    SwrContext* resampler = nullptr;
    std::optional<AudioFormat> resamplerFormat;
    AVAudioFifo* fifo = nullptr;
    std::optional<std::int64_t> audioPts; // of the first sample in the fifo

    // Releases whatever open() got as far as making, so it serves a half-opened recording too.
    ~Streams()
    {
        sws_freeContext(scaler);
        swr_free(&resampler);
        if (fifo)
            av_audio_fifo_free(fifo);
        av_frame_free(&videoFrame);
        av_frame_free(&audioFrame);
        avcodec_free_context(&video);
        avcodec_free_context(&audio);
        av_packet_free(&muxPacket);
        if (container) {
            // avformat_free_context() does not close the file. After finish() pb is already null,
            // so the file is not closed twice.
            if (container->pb)
                avio_closep(&container->pb);
            avformat_free_context(container);
        }
    }

    // The container comes first because the encoders look at its format flags. The file is created
    // only once both encoders are open, so a missing encoder leaves no file behind, and the header
    // comes last because it describes both streams.
    RecordingStatus open(const QString& path)
    {
        const QByteArray file = path.toUtf8();
        if (const int made = avformat_alloc_output_context2(&container, nullptr, "mp4", file);
            made < 0)
            return writerFailure(describe(made));
        if (RecordingStatus opened = openVideo(); !opened)
            return opened;
        if (RecordingStatus opened = openAudio(); !opened)
            return opened;
        muxPacket = av_packet_alloc();
        if (const int opened = avio_open(&container->pb, file, AVIO_FLAG_WRITE); opened < 0)
            return writerFailure(opened);
        AVDictionary* options = mp4layout::muxerOptions();
        const int header = avformat_write_header(container, &options);
        // The muxer removes the options it recognises and leaves the others in the dictionary,
        // which still has to be freed, on failure as well.
        av_dict_free(&options);
        if (header < 0)
            return writerFailure(header);
        return {};
    }

    RecordingStatus openVideo()
    {
        const AVCodec* codec = h264Encoder();
        if (!codec)
            return writerFailure(QStringLiteral("no H.264 encoder"));
        video = avcodec_alloc_context3(codec);
        video->width = settings.videoSize.width();
        video->height = settings.videoSize.height();
        video->time_base = kVideoTimeBase;
        video->framerate = {settings.frameRate, 1};
        // Counted in pictures, not in time: 30 at the nominal 15 a second are two seconds, and
        // more when pictures come slower.
        video->gop_size = settings.keyFrameInterval;
        // Without B-frames packets leave the encoder in the order the pictures are shown.
        video->max_b_frames = 0;
        video->pix_fmt = AV_PIX_FMT_YUV420P;
        video->bit_rate = settings.videoBitRate;
        video->thread_count = encoderThreads();
        // MP4 keeps the codec's parameter sets in the file's header instead of the stream. The
        // flag has to be set before avcodec_open2(), which prepares them.
        if (container->oformat->flags & AVFMT_GLOBALHEADER)
            video->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        // Real-time capture: a fast preset and no frames held back for look-ahead.
        av_opt_set(video->priv_data, "preset", "veryfast", 0);
        // An encoder without one of these options returns an error that is passed over, so the
        // fallbacks can still be opened.
        av_opt_set(video->priv_data, "tune", "zerolatency", 0);
        // A picture asked to be a key frame is one a player can start from.
        av_opt_set(video->priv_data, "forced-idr", "1", 0);
        if (const int opened = avcodec_open2(video, codec, nullptr); opened < 0)
            return writerFailure(describe(opened));
        videoStream = avformat_new_stream(container, nullptr);
        videoStream->time_base = video->time_base;
        videoStream->avg_frame_rate = video->framerate;
        // Must follow avcodec_open2(), as the copied parameters include the header data that
        // opening produced.
        avcodec_parameters_from_context(videoStream->codecpar, video);
        videoFrame = av_frame_alloc();
        videoFrame->format = video->pix_fmt;
        videoFrame->width = video->width;
        videoFrame->height = video->height;
        if (av_frame_get_buffer(videoFrame, 0) < 0)
            return writerFailure(QStringLiteral("no memory for a video frame"));
        return {};
    }

    RecordingStatus openAudio()
    {
        const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_AAC);
        if (!codec)
            return writerFailure(QStringLiteral("no AAC encoder"));
        audio = avcodec_alloc_context3(codec);
        audio->sample_fmt = AV_SAMPLE_FMT_FLTP;
        audio->sample_rate = settings.audioRate;
        audio->ch_layout = AV_CHANNEL_LAYOUT_MONO;
        audio->bit_rate = settings.audioBitRate;
        audio->time_base = {1, settings.audioRate};
        if (container->oformat->flags & AVFMT_GLOBALHEADER)
            audio->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        if (const int opened = avcodec_open2(audio, codec, nullptr); opened < 0)
            return writerFailure(describe(opened));
        audioStream = avformat_new_stream(container, nullptr);
        audioStream->time_base = audio->time_base;
        avcodec_parameters_from_context(audioStream->codecpar, audio);
        // One channel, as the encoder is mono. Four encoder frames are only the starting size;
        // av_audio_fifo_write() enlarges the fifo when more is queued.
        fifo = av_audio_fifo_alloc(AV_SAMPLE_FMT_FLTP, 1, audio->frame_size * 4);
        audioFrame = av_frame_alloc();
        return {};
    }

    // Sends a frame (or, with null, the end) to an encoder and muxes what comes out.
    void encode(AVCodecContext* encoder, AVStream* stream, const AVFrame* frame)
    {
        if (avcodec_send_frame(encoder, frame) < 0)
            return;
        AVPacket* packet = av_packet_alloc();
        while (avcodec_receive_packet(encoder, packet) >= 0) {
            // avformat_write_header() may give a stream another time base than the one asked for.
            // If it chose 1/16000 for video, 1500 ms becomes 24000.
            av_packet_rescale_ts(packet, encoder->time_base, stream->time_base);
            packet->stream_index = stream->index;
            std::lock_guard guard(muxLock);
            // The call takes over the packet's data and leaves the packet blank for the next
            // round. Only the first error is kept; it does not stop the encoding and is reported
            // by finish().
            if (const int written = av_interleaved_write_frame(container, packet);
                written < 0 && muxError == 0)
                muxError = written;
        }
        av_packet_free(&packet);
    }

    // With videoLock held.
    enum class Picture { asTheEncoderChooses, key };
    bool encodeImage(const QImage& image, std::int64_t pts,
                     Picture picture = Picture::asTheEncoderChooses)
    {
        // On a little-endian machine these two formats lie in memory as B, G, R, A, which is what
        // the scaler is told to expect; other formats are converted first.
        const QImage source = image.format() == QImage::Format_RGB32
                                      || image.format() == QImage::Format_ARGB32
                                  ? image
                                  : image.convertToFormat(QImage::Format_RGB32);
        // The scaler is reused while the source size stays the same and replaced when it changes,
        // so pictures of different sizes can follow each other.
        scaler = sws_getCachedContext(scaler, source.width(), source.height(), AV_PIX_FMT_BGRA,
                                      video->width, video->height, AV_PIX_FMT_YUV420P,
                                      SWS_BILINEAR, nullptr, nullptr, nullptr);
        // The encoder may still hold a reference to the previous picture's buffer. This gives the
        // frame a buffer of its own in that case, so that scaling does not overwrite it.
        if (!scaler || av_frame_make_writable(videoFrame) < 0)
            return false;
        const uint8_t* planes[] = {source.constBits()};
        const int strides[] = {int(source.bytesPerLine())};
        sws_scale(scaler, planes, strides, 0, source.height(), videoFrame->data,
                  videoFrame->linesize);
        videoFrame->pts = pts;
        // Set on every call because the frame is reused: a key request left standing would apply
        // to later pictures too.
        videoFrame->pict_type =
            picture == Picture::key ? AV_PICTURE_TYPE_I : AV_PICTURE_TYPE_NONE;
        encode(video, videoStream, videoFrame);
        lastVideoPts = pts;
        ++framesWritten;
        return true;
    }

    // Rounds to the nearest millisecond: with t0 at 100.0, a host time of 101.2504 gives 1250. A
    // time before t0 comes out negative, or 0 when it is less than half a millisecond early.
    std::int64_t videoPts(double hostTime) const
    {
        return std::llround((hostTime - t0) * kVideoTimeBase.den);
    }

    // With audioLock held.
    bool prepareResampler(const AudioFormat& format)
    {
        // The resampler carries filter history from one buffer to the next, so it is kept while
        // the format stays the same; a new one for each buffer would break the sound at the joins.
        if (resampler && resamplerFormat == format)
            return true;
        swr_free(&resampler);
        resamplerFormat.reset();
        AVChannelLayout inLayout;
        av_channel_layout_default(&inLayout, format.channels);
        const AVSampleFormat inSamples =
            format.sampleType == SampleType::Float32 ? AV_SAMPLE_FMT_FLT : AV_SAMPLE_FMT_S16;
        const int made = swr_alloc_set_opts2(&resampler, &audio->ch_layout, AV_SAMPLE_FMT_FLTP,
                                             audio->sample_rate, &inLayout, inSamples,
                                             format.sampleRate, 0, nullptr);
        av_channel_layout_uninit(&inLayout);
        if (made < 0 || swr_init(resampler) < 0) {
            swr_free(&resampler);
            return false;
        }
        resamplerFormat = format;
        return true;
    }

    // With audioLock held; a final, shorter frame only when draining.
    void encodeQueuedAudio(bool drain)
    {
        // A frame size of 0 means the encoder takes any count, and 1024 is then the step. With
        // 2500 samples queued, two frames of 1024 go out and 452 wait for more sound, or leave as
        // a short frame when draining.
        const int frameSize = audio->frame_size > 0 ? audio->frame_size : 1024;
        while (av_audio_fifo_size(fifo) >= frameSize || (drain && av_audio_fifo_size(fifo) > 0)) {
            const int take = std::min(frameSize, av_audio_fifo_size(fifo));
            // Drops the previous buffer, which the encoder may still reference, and clears the
            // fields, which is why they are all filled in again.
            av_frame_unref(audioFrame);
            audioFrame->nb_samples = take;
            audioFrame->format = audio->sample_fmt;
            audioFrame->sample_rate = audio->sample_rate;
            av_channel_layout_copy(&audioFrame->ch_layout, &audio->ch_layout);
            if (av_frame_get_buffer(audioFrame, 0) < 0)
                return;
            av_audio_fifo_read(fifo, reinterpret_cast<void**>(audioFrame->data), take);
            // Needs audioPts to be set: appendAudio() does so before it queues anything, and
            // finish() checks it before draining. Adding the samples taken keeps it at the first
            // one still queued.
            audioFrame->pts = *audioPts;
            *audioPts += take;
            encode(audio, audioStream, audioFrame);
        }
    }
};

Mp4Writer::Mp4Writer()
    : m_streams(std::make_unique<Streams>())
{
}

Result<std::shared_ptr<Mp4Writer>, RecordingError>
Mp4Writer::open(const QString& path, const Mp4WriterSettings& settings, double t0)
{
    // The encoders describe themselves on every open; only their errors are of interest.
    av_log_set_level(AV_LOG_ERROR);
    // The constructor is private, so std::make_shared could not call it. If opening fails,
    // dropping this pointer releases what was made.
    std::shared_ptr<Mp4Writer> writer(new Mp4Writer());
    writer->m_streams->settings = settings;
    writer->m_streams->t0 = t0;
    if (RecordingStatus opened = writer->m_streams->open(path); !opened)
        return opened.error();
    return writer;
}

// Has no effect on a finished file; a writer dropped without finish() leaves its file without the
// closing index.
Mp4Writer::~Mp4Writer()
{
    cancel();
}

bool Mp4Writer::appendVideo(const QImage& frame, double hostTime)
{
    Streams& s = *m_streams;
    std::lock_guard guard(s.videoLock);
    if (s.closed || frame.isNull())
        return false;
    const std::int64_t pts = s.videoPts(hostTime);
    // Times are compared after rounding, so pictures at 1.2501 s and 1.2504 s both fall on 1250
    // and the second is refused.
    if (pts < 0 || (s.lastVideoPts && pts <= *s.lastVideoPts))
        return false;
    if (!s.encodeImage(frame, pts))
        return false;
    s.lastFrame = frame;
    return true;
}

void Mp4Writer::appendAudio(const AudioBuffer& buffer)
{
    Streams& s = *m_streams;
    std::lock_guard guard(s.audioLock);
    const std::int64_t frames = buffer.frameCount();
    if (s.closed || frames == 0 || !s.prepareResampler(buffer.format))
        return;
    // Frames captured before t0 are cut off.
    std::int64_t skip = 0;
    // Rounded up, so that a frame beginning even slightly before t0 goes as well. A buffer that
    // starts 10 ms early at 48 kHz loses 480 frames.
    if (buffer.hostTime < s.t0)
        skip = std::int64_t(std::ceil((s.t0 - buffer.hostTime) * buffer.format.sampleRate));
    if (skip >= frames)
        return;
    // Set once, by the first buffer that reaches past t0: a start 0.25 s after t0 at 48 kHz gives
    // 12000, and a buffer cut at t0 gives 0. Later buffers are placed by sample count, and their
    // host time serves only for the cut above.
    if (!s.audioPts)
        s.audioPts = std::llround(std::max(0.0, buffer.hostTime - s.t0) * s.audio->sample_rate);
    const auto* input = reinterpret_cast<const uint8_t*>(buffer.data.constData())
                        + skip * buffer.format.bytesPerFrame();
    const int inFrames = int(frames - skip);
    // An upper bound that includes samples the resampler still holds from earlier buffers, so the
    // output can exceed what this buffer alone would give.
    const int room = swr_get_out_samples(s.resampler, inFrames);
    if (room <= 0)
        return;
    std::vector<float> converted(static_cast<std::size_t>(room));
    auto* out = reinterpret_cast<uint8_t*>(converted.data());
    const int made = swr_convert(s.resampler, &out, room, &input, inFrames);
    if (made <= 0)
        return;
    void* planes[] = {converted.data()};
    av_audio_fifo_write(s.fifo, planes, made);
    s.encodeQueuedAudio(false);
}

RecordingStatus Mp4Writer::finish(double endTime)
{
    Streams& s = *m_streams;
    // Waits for appends in progress and takes both locks without risk of deadlock, in whatever
    // order other threads hold them.
    std::scoped_lock guard(s.videoLock, s.audioLock);
    // A second call, or one after cancel(), returns success here and leaves the file alone.
    if (s.closed.exchange(true))
        return {};
    const std::int64_t endPts = s.videoPts(endTime);
    // The repeated frame is a key frame, so the last fragment begins with it: a player that
    // takes a fragmented file's length from where its last fragment begins (GStreamer's) then
    // has it whole.
    if (!s.lastFrame.isNull() && s.lastVideoPts && endPts > *s.lastVideoPts)
        s.encodeImage(s.lastFrame, endPts, Streams::Picture::key);
    // The null frame drains the encoder. Both encoders have to be drained before the trailer,
    // after which the container takes no more packets.
    s.encode(s.video, s.videoStream, nullptr);
    // The short last frame goes in before the null one, since a draining encoder accepts no
    // further frames.
    if (s.audioPts)
        s.encodeQueuedAudio(true);
    s.encode(s.audio, s.audioStream, nullptr);
    // Taken only now because encode() locks muxLock itself, and a std::mutex must not be locked
    // twice by one thread.
    std::lock_guard mux(s.muxLock);
    const int trailer = av_write_trailer(s.container);
    const int closed = avio_closep(&s.container->pb);
    // The trailer and the closing are attempted even after a failed write. The errors are checked
    // in the order they arose, so a full disk met earlier is reported ahead of what followed from
    // it.
    for (const int outcome : {s.muxError, trailer, closed})
        if (outcome < 0)
            return writerFailure(outcome);
    return {};
}

// Returns once appends in progress have ended; later ones are turned away. The encoders are not
// drained, and the file is closed when the writer is destroyed.
void Mp4Writer::cancel()
{
    Streams& s = *m_streams;
    std::scoped_lock guard(s.videoLock, s.audioLock);
    s.closed = true;
}

std::optional<double> Mp4Writer::lastVideoTime() const
{
    std::lock_guard guard(m_streams->videoLock);
    if (!m_streams->lastVideoPts)
        return std::nullopt;
    return double(*m_streams->lastVideoPts) / kVideoTimeBase.den;
}

int Mp4Writer::videoFramesWritten() const
{
    std::lock_guard guard(m_streams->videoLock);
    return m_streams->framesWritten;
}

} // namespace quillon
