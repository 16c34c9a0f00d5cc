#include "platform/linux/QtMicrophone.h"

#include "core/Clock.h"
#include "core/Executor.h"
#include "core/SharedResult.h"
#include "platform/AudioOutputs.h"

#include <QAudioDevice>
#include <QAudioSource>
#include <QCoreApplication>
#include <QMediaDevices>
#include <QThread>

#include <map>
#include <mutex>

namespace quillon::platform {

namespace {

// The device buffer asked for: small, so the first samples arrive soon after the start (with
// 20 ms PulseAudio delivered the first ones only after a quarter of a second).
constexpr double kDeviceBufferSeconds = 0.005;

MicrophoneDevice describe(const QAudioDevice& device)
{
    return {QString::fromUtf8(device.id()), device.description()};
}

AudioFormat toAudioFormat(const QAudioFormat& format)
{
    return {format.sampleRate(), format.channelCount(),
            format.sampleFormat() == QAudioFormat::Float ? SampleType::Float32 : SampleType::Int16};
}

// 48 kHz mono float when the device takes it, else the device's own format if it is one we read,
// else 16-bit at the device's rate and channel count.
QAudioFormat chooseFormat(const QAudioDevice& device)
{
    QAudioFormat wanted;
    wanted.setSampleRate(48000);
    wanted.setChannelCount(1);
    wanted.setSampleFormat(QAudioFormat::Float);
    if (device.isFormatSupported(wanted))
        return wanted;
    QAudioFormat preferred = device.preferredFormat();
    if (preferred.sampleFormat() == QAudioFormat::Float ||
        preferred.sampleFormat() == QAudioFormat::Int16)
        return preferred;
    preferred.setSampleFormat(QAudioFormat::Int16);
    return preferred;
}

class QtCapture : public MicrophoneCapture
{
public:
    explicit QtCapture(QAudioDevice device)
        : m_device(std::move(device))
    {
        m_thread.setObjectName(QStringLiteral("quillon.microphone"));
    }
    ~QtCapture() override { stop(); }

    bool start(BufferHandler onBuffer, FailureHandler onFailure) override
    {
        {
            std::lock_guard guard(m_lock);
            m_onBuffer = std::move(onBuffer);
            m_onFailure = std::move(onFailure);
        }
        m_thread.start();
        m_anchor.moveToThread(&m_thread);
        bool running = false;
        QMetaObject::invokeMethod(
            &m_anchor, [this, &running] { running = openOnThread(); },
            Qt::BlockingQueuedConnection);
        if (!running)
            stop();
        return running;
    }

    void stop() override
    {
        {
            std::lock_guard guard(m_lock);
            m_onBuffer = nullptr;
            m_onFailure = nullptr;
        }
        if (!m_thread.isRunning())
            return;
        QMetaObject::invokeMethod(
            &m_anchor, [this] { closeOnThread(); }, Qt::BlockingQueuedConnection);
        m_thread.quit();
        m_thread.wait();
    }

    MicrophoneDevice device() const override { return describe(m_device); }

private:
    bool openOnThread()
    {
        const QAudioFormat format = chooseFormat(m_device);
        m_format = toAudioFormat(format);
        m_source = new QAudioSource(m_device, format, &m_anchor);
        m_source->setBufferSize(
            qsizetype(format.bytesForDuration(qint64(kDeviceBufferSeconds * 1e6))));
        m_io = m_source->start();
        if (!m_io || m_source->error() != QAudio::NoError)
            return false;
        QObject::connect(m_io, &QIODevice::readyRead, &m_anchor, [this] { readAvailable(); });
        QObject::connect(m_source, &QAudioSource::stateChanged, &m_anchor, [this](QAudio::State) {
            if (m_source->error() != QAudio::NoError)
                fail(QStringLiteral("the microphone stopped (Qt audio error %1)")
                         .arg(int(m_source->error())));
        });
        return true;
    }

    void closeOnThread()
    {
        if (m_source) {
            m_source->disconnect(&m_anchor);
            m_source->stop();
            delete m_source;
            m_source = nullptr;
            m_io = nullptr;
        }
    }

    void readAvailable()
    {
        if (!m_io)
            return;
        QByteArray data = m_io->readAll();
        data.truncate(data.size() - data.size() % std::max(1, m_format.bytesPerFrame()));
        if (data.isEmpty())
            return;
        AudioBuffer buffer{m_format, std::move(data), 0};
        // The newest frame was captured about now; the buffer began its own length earlier.
        buffer.hostTime = currentClock().hostTime() - buffer.duration();
        std::lock_guard guard(m_lock);
        if (m_onBuffer)
            m_onBuffer(std::move(buffer));
    }

    void fail(const QString& reason)
    {
        FailureHandler handler;
        {
            std::lock_guard guard(m_lock);
            handler = std::exchange(m_onFailure, nullptr);
        }
        if (handler)
            handler(reason);
    }

    const QAudioDevice m_device;
    QThread m_thread;
    // Owns the source and receives its signals on m_thread.
    QObject m_anchor;
    // Touched only on m_thread.
    QAudioSource* m_source = nullptr;
    QIODevice* m_io = nullptr;
    AudioFormat m_format;
    // m_lock guards the two handlers; it is held while a buffer is handed over, so no buffer is
    // delivered once stop() has cleared them.
    std::mutex m_lock;
    BufferHandler m_onBuffer;
    FailureHandler m_onFailure;
};

} // namespace

// The inputs and the default input, read on the queue whenever the devices change; readers take
// the latest list at once and wait only for the first.
struct QtMicrophone::DeviceLists
{
    struct List
    {
        std::vector<MicrophoneDevice> inputs;
        std::optional<MicrophoneDevice> fallback;
    };

    SerialQueue queue{"quillon.microphone"};
    // Settled by the first reading.
    const std::shared_ptr<SharedResult<void>> firstRead = std::make_shared<SharedResult<void>>();
    std::mutex lock; // guards latest
    List latest;

    // Reads the list on the queue, then runs `then` on the main executor.
    static void reread(const std::shared_ptr<DeviceLists>& lists, std::function<void()> then)
    {
        lists->queue.post([weakLists = std::weak_ptr(lists), then = std::move(then)] {
            const std::shared_ptr<DeviceLists> held = weakLists.lock();
            if (!held)
                return;
            held->store(read());
            mainExecutor().post(then);
        });
    }

    List current()
    {
        firstRead->waitFor(Seconds(kMicrophoneListDeadlineSeconds));
        std::lock_guard guard(lock);
        return latest;
    }

private:
    static List read()
    {
        List list;
        for (const QAudioDevice& device : QMediaDevices::audioInputs())
            list.inputs.push_back(describe(device));
        if (const QAudioDevice fallback = QMediaDevices::defaultAudioInput(); !fallback.isNull())
            list.fallback = describe(fallback);
        return list;
    }

    void store(List list)
    {
        {
            std::lock_guard guard(lock);
            latest = std::move(list);
        }
        firstRead->succeed();
    }
};

std::vector<MicrophoneDevice> QtMicrophone::devices()
{
    return m_lists->current().inputs;
}

std::optional<MicrophoneDevice> QtMicrophone::defaultDevice()
{
    return m_lists->current().fallback;
}

std::unique_ptr<MicrophoneCapture> QtMicrophone::open(const QString& uniqueId)
{
    QAudioDevice chosen;
    for (const QAudioDevice& device : QMediaDevices::audioInputs())
        if (QString::fromUtf8(device.id()) == uniqueId)
            chosen = device;
    if (chosen.isNull())
        chosen = QMediaDevices::defaultAudioInput();
    if (chosen.isNull())
        return nullptr;
    return std::make_unique<QtCapture>(chosen);
}

struct QtMicrophone::Observers
{
    // lock guards the members below; observers run with it released.
    std::mutex lock;
    std::map<int, DevicesObserver> entries;
    int nextToken = 1;
    bool listening = false;
    // Qt's own list of inputs, watched from the main thread; it lives as long as the
    // application object.
    QMediaDevices* qtDevices = nullptr;

    void tell()
    {
        std::vector<DevicesObserver> toTell;
        {
            std::lock_guard guard(lock);
            for (const auto& [token, observer] : entries)
                toTell.push_back(observer);
        }
        for (const DevicesObserver& observer : toTell)
            observer();
    }
};

QtMicrophone::QtMicrophone()
    : m_observers(std::make_shared<Observers>())
    , m_lists(std::make_shared<DeviceLists>())
{
    // Observers that read the list before the first reading was in hear of it when it is.
    DeviceLists::reread(m_lists, tellObservers());
}

std::function<void()> QtMicrophone::tellObservers() const
{
    return [weakObservers = std::weak_ptr(m_observers)] {
        if (const std::shared_ptr<Observers> observers = weakObservers.lock())
            observers->tell();
    };
}

QtMicrophone::~QtMicrophone() = default;

int QtMicrophone::addDevicesObserver(DevicesObserver observer)
{
    std::lock_guard guard(m_observers->lock);
    if (!m_observers->listening) {
        m_observers->listening = true;
        // Told of sinks too: an observer reads the list again and finds it unchanged. Observers
        // are told once the new list has been read.
        audioOutputs().addDevicesListener(
            [weakLists = std::weak_ptr(m_lists), tell = tellObservers()] {
                if (const std::shared_ptr<DeviceLists> lists = weakLists.lock())
                    DeviceLists::reread(lists, tell);
            });
        // Qt's own list of inputs, which the readings read, changes after the sound server has
        // told of a change: its signal is what says the list is current.
        if (QCoreApplication::instance() &&
            QThread::currentThread() == QCoreApplication::instance()->thread()) {
            m_observers->qtDevices = new QMediaDevices(QCoreApplication::instance());
            QObject::connect(m_observers->qtDevices, &QMediaDevices::audioInputsChanged,
                             m_observers->qtDevices,
                             [weakLists = std::weak_ptr(m_lists), tell = tellObservers()] {
                                 if (const std::shared_ptr<DeviceLists> lists = weakLists.lock())
                                     DeviceLists::reread(lists, tell);
                             });
        }
    }
    const int token = m_observers->nextToken++;
    m_observers->entries.emplace(token, std::move(observer));
    return token;
}

void QtMicrophone::removeDevicesObserver(int token)
{
    std::lock_guard guard(m_observers->lock);
    m_observers->entries.erase(token);
}

} // namespace quillon::platform
