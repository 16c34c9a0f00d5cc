/*
 * Records through a libpulse connection that lives from start() to stop() and has a thread of its
 * own. start() stores the handlers, begins the connection and blocks on `ready`; on the other
 * thread contextChanged() makes the stream and streamChanged() settles `ready` once it records.
 * From then on readable() turns what the server sends into AudioBuffers. A failure before `ready`
 * is settled makes start() return false, a later one goes to the failure handler.
 */
#include "platform/linux/PulseAudioCapture.h"

#include "core/Clock.h"
#include "core/SharedResult.h"
#include "platform/DebugLog.h"

#include <pulse/pulseaudio.h>

#include <mutex>

namespace quillon::platform {

namespace {

// How long the start waits for the server to take the connection and the stream.
constexpr double kStartLimitSeconds = 5;
// The device buffer asked for: small, so the first samples arrive soon after the start.
constexpr double kFragmentSeconds = 0.005;
constexpr int kSampleRate = 48000;
const AudioFormat kFormat{kSampleRate, 1, SampleType::Float32};

} // namespace

struct PulseAudioCapture::Connection
{
    QByteArray source;
    pa_threaded_mainloop* loop = nullptr;
    pa_context* context = nullptr;
    pa_stream* stream = nullptr;
    // Settled once the stream records (true) or the connection or stream failed (false).
    SharedResult<bool> ready;
    // lock guards the handlers; held while a buffer is handed over, so none is delivered once
    // they are cleared.
    std::mutex lock;
    BufferHandler onBuffer;
    FailureHandler onFailure;

    // On the connection's thread.
    void failed(const QString& reason)
    {
        // Before this point start() is still waiting and reports the failure by its result, so the
        // handler is not called as well.
        if (!ready.isSettled()) {
            ready.succeed(false);
            return;
        }
        FailureHandler handler;
        {
            std::lock_guard guard(lock);
            // Taking the handler out makes it a single report, even when the stream and then the
            // context fail. It is called after the lock is released, as the mutex is not
            // recursive.
            handler = std::exchange(onFailure, nullptr);
        }
        if (handler)
            handler(reason);
    }

    static void contextChanged(pa_context* context, void* self)
    {
        auto* connection = static_cast<Connection*>(self);
        const pa_context_state_t state = pa_context_get_state(context);
        if (state == PA_CONTEXT_READY && !connection->connectStream())
            connection->failed(QStringLiteral("the microphone cannot be recorded"));
        else if (state == PA_CONTEXT_FAILED || state == PA_CONTEXT_TERMINATED)
            connection->failed(QStringLiteral("the sound server went away (%1)")
                                   .arg(QString::fromUtf8(pa_strerror(pa_context_errno(context)))));
    }

    static void streamChanged(pa_stream* stream, void* self)
    {
        auto* connection = static_cast<Connection*>(self);
        const pa_stream_state_t state = pa_stream_get_state(stream);
        if (state == PA_STREAM_READY && !connection->ready.isSettled())
            connection->ready.succeed(true);
        else if (state == PA_STREAM_FAILED || state == PA_STREAM_TERMINATED)
            connection->failed(QStringLiteral("the microphone stopped"));
    }

    static void readable(pa_stream* stream, size_t, void* self)
    {
        auto* connection = static_cast<Connection*>(self);
        const void* data = nullptr;
        size_t bytes = 0;
        // On an error the readable size is size_t(-1), which passes the first test; the failing
        // peek then ends the loop.
        while (pa_stream_readable_size(stream) > 0 && pa_stream_peek(stream, &data, &bytes) == 0) {
            // An empty peek leaves nothing to drop, and libpulse refuses a drop without a peeked
            // fragment.
            if (bytes == 0)
                break;
            // A hole (no data) is dropped like a buffer.
            if (data) {
                // The bytes are copied because the peeked memory is valid only until the drop. A
                // part of a frame at the end is cut off: with 4 bytes a frame, 962 bytes become
                // 960, which is 240 frames or 5 ms.
                AudioBuffer buffer{kFormat,
                                   QByteArray(static_cast<const char*>(data),
                                              qsizetype(bytes - bytes % kFormat.bytesPerFrame())),
                                   0};
                // The newest frame was captured about now; the buffer began its length earlier.
                buffer.hostTime = currentClock().hostTime() - buffer.duration();
                std::lock_guard guard(connection->lock);
                if (connection->onBuffer && !buffer.data.isEmpty())
                    connection->onBuffer(std::move(buffer));
            }
            pa_stream_drop(stream);
        }
    }

    // Starts connecting; the answers come on the connection's thread, which makes the stream
    // once the server has taken the connection.
    bool begin()
    {
        loop = pa_threaded_mainloop_new();
        if (!loop || pa_threaded_mainloop_start(loop) < 0)
            return false;
        // The loop's thread is already running, so the context may be made and connected only
        // under its lock.
        pa_threaded_mainloop_lock(loop);
        context = pa_context_new(pa_threaded_mainloop_get_api(loop), "Quillon");
        bool begun = context != nullptr;
        if (begun) {
            pa_context_set_state_callback(context, contextChanged, this);
            // NOAUTOSPAWN: with no server running the connection fails instead of launching one.
            // What was made before a failure is left for end() to free.
            begun = pa_context_connect(context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) >= 0;
        }
        pa_threaded_mainloop_unlock(loop);
        return begun;
    }

    // On the connection's thread.
    bool connectStream()
    {
        const pa_sample_spec format{PA_SAMPLE_FLOAT32LE, kSampleRate, 1};
        stream = pa_stream_new(context, "Quillon recording", &format, nullptr);
        if (!stream)
            return false;
        pa_stream_set_state_callback(stream, streamChanged, this);
        pa_stream_set_read_callback(stream, readable, this);
        pa_buffer_attr attributes{};
        // The largest value leaves the maximum length to the server. The fragment comes to 0.005 s
        // * 48000 * 4 = 960 bytes, and ADJUST_LATENCY lets the server set the source's latency to
        // suit it.
        attributes.maxlength = std::uint32_t(-1);
        attributes.fragsize =
            std::uint32_t(pa_usec_to_bytes(pa_usec_t(kFragmentSeconds * 1e6), &format));
        // An empty source name becomes null, which lets the server choose its default source.
        return pa_stream_connect_record(stream, source.isEmpty() ? nullptr : source.constData(),
                                        &attributes, PA_STREAM_ADJUST_LATENCY) >= 0;
    }

    // Must not run on the connection's thread, so neither handler may call stop(): the loop cannot
    // be stopped from its own thread, and a buffer handler already holds the lock taken here.
    void end()
    {
        {
            std::lock_guard guard(lock);
            onBuffer = nullptr;
            onFailure = nullptr;
        }
        if (!loop)
            return;
        pa_threaded_mainloop_lock(loop);
        if (stream) {
            // The callbacks go before the disconnect, whose own change of state would otherwise
            // come back as a failure.
            pa_stream_set_state_callback(stream, nullptr, nullptr);
            pa_stream_set_read_callback(stream, nullptr, nullptr);
            pa_stream_disconnect(stream);
            pa_stream_unref(stream);
            stream = nullptr;
        }
        if (context) {
            pa_context_set_state_callback(context, nullptr, nullptr);
            pa_context_disconnect(context);
            pa_context_unref(context);
            context = nullptr;
        }
        // Unlocked before the stop, which waits for the loop's thread to end; that thread needs
        // the lock to finish.
        pa_threaded_mainloop_unlock(loop);
        pa_threaded_mainloop_stop(loop);
        pa_threaded_mainloop_free(loop);
        loop = nullptr;
    }
};

PulseAudioCapture::PulseAudioCapture(QByteArray sourceName, MicrophoneDevice device)
    : m_sourceName(std::move(sourceName))
    , m_device(std::move(device))
{
}

PulseAudioCapture::~PulseAudioCapture()
{
    stop();
}

bool PulseAudioCapture::start(BufferHandler onBuffer, FailureHandler onFailure)
{
    // A second start leaves the running capture and its handlers alone. After a failure while
    // recording, stop() is still needed before the next start.
    if (m_connection)
        return false;
    m_connection = std::make_unique<Connection>();
    m_connection->source = m_sourceName;
    {
        std::lock_guard guard(m_connection->lock);
        m_connection->onBuffer = std::move(onBuffer);
        m_connection->onFailure = std::move(onFailure);
    }
    // No answer within the limit counts as a failure. stop() then removes the half-made
    // connection, so start() can be tried again.
    const bool running = m_connection->begin() &&
                         m_connection->ready.waitFor(Seconds(kStartLimitSeconds)).value_or(false);
    if (!running) {
        debugLog(QStringLiteral("microphone: %1 did not open").arg(QString::fromUtf8(m_sourceName)));
        stop();
    }
    return running;
}

void PulseAudioCapture::stop()
{
    if (!m_connection)
        return;
    m_connection->end();
    m_connection.reset();
}

} // namespace quillon::platform
