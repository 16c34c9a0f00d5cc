#include "platform/linux/QtMicrophone.h"

#include "platform/linux/PulseAudioCapture.h"

#include "core/Clock.h"
#include "core/Executor.h"
#include "core/ProcessExit.h"
#include "core/SharedResult.h"
#include "platform/AudioOutputs.h"
#include "platform/DebugLog.h"

#include <QAudioDevice>
#include <QDeadlineTimer>
#include <QMediaDevices>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <map>
#include <mutex>
#include <set>

namespace quillon::platform {

namespace {

// How long and how often the list is read again after a notice, until Qt has heard of it too.
constexpr double kCatchUpSeconds = 3;
constexpr int kCatchUpIntervalMs = 100;

// How long the end of the device lists waits for its thread to end: the sound server may have
// stopped answering.
constexpr int kThreadEndLimitMs = 2000;

MicrophoneDevice describe(const QAudioDevice& device)
{
    return {QString::fromUtf8(device.id()), device.description()};
}

// Waits at most kThreadEndLimitMs for `thread`, told to end, to end. A thread still waiting on
// the sound server then is left to end by itself: `owner`, which holds it and what its work
// touches, is kept to the end of the process, and the debug log says so.
bool awaitThreadEnd(QThread& thread, std::shared_ptr<void> owner, const QString& what)
{
    if (thread.wait(QDeadlineTimer(kThreadEndLimitMs)))
        return true;
    debugLog(QStringLiteral("microphone: %1 still waits on the sound server after %2 ms; "
                            "left to end by itself")
                 .arg(what)
                 .arg(kThreadEndLimitMs));
    keepToProcessEnd(std::move(owner));
    return false;
}

} // namespace

// The inputs and the default input as Qt knows them, read on a thread of their own with an event
// loop: Qt's audio back end lives in the thread that first speaks to it and answers through its
// event loop, and its first word with the sound server waits for it without a bound. Readers
// take the latest list at once and wait only for the first, at most
// kMicrophoneListDeadlineSeconds. Each new list is announced on the main executor.
// Qt hears of a new or removed input on a connection of its own, often after our notice: a list
// read then is still the old one. So after a notice the list is read again every
// kCatchUpIntervalMs until its inputs are the sound server's, for at most kCatchUpSeconds.
struct QtMicrophone::DeviceLists : std::enable_shared_from_this<DeviceLists>
{
    struct List
    {
        std::vector<QAudioDevice> inputs;
        QAudioDevice fallback;
    };

    explicit DeviceLists(std::function<void()> changed)
        : m_changed(std::move(changed))
    {
        m_thread.setObjectName(QStringLiteral("quillon.microphone"));
        m_anchor.moveToThread(&m_thread);
        m_thread.start();
        QMetaObject::invokeMethod(
            &m_anchor,
            [this] {
                watchQtsInputs();
                readNow();
            },
            Qt::QueuedConnection);
    }
    // The readings still to come are dropped; see awaitThreadEnd.
    void end()
    {
        m_thread.quit();
        awaitThreadEnd(m_thread, shared_from_this(), QStringLiteral("the device list"));
    }

    // The sound server told of a change: read the list again, until Qt has caught up with it.
    void reread()
    {
        onItsThread([this] {
            m_catchUpUntil = currentClock().uptime() + kCatchUpSeconds;
            readNow();
        });
    }

    // Work that may wait on the sound server, after the work posted before it.
    void onItsThread(std::function<void()> work)
    {
        QMetaObject::invokeMethod(&m_anchor, std::move(work), Qt::QueuedConnection);
    }

    List current() const
    {
        m_firstRead->waitFor(Seconds(kMicrophoneListDeadlineSeconds));
        std::lock_guard guard(m_lock);
        return m_latest;
    }

private:
    // Qt's own list changes after the sound server has told of a change: its signal is what says
    // the list is current.
    void watchQtsInputs()
    {
        auto* watcher = new QMediaDevices(&m_anchor);
        QObject::connect(watcher, &QMediaDevices::audioInputsChanged, &m_anchor,
                         [this] { readNow(); });
    }

    void readNow()
    {
        List list;
        for (const QAudioDevice& device : QMediaDevices::audioInputs())
            list.inputs.push_back(device);
        list.fallback = QMediaDevices::defaultAudioInput();
        bool changed = false;
        {
            std::lock_guard guard(m_lock);
            changed = !m_firstRead->isSettled() || !sameDevices(list, m_latest);
            m_latest = std::move(list);
        }
        m_firstRead->succeed();
        // Observers are told of a list that differs, never of the stale one read too soon.
        if (changed)
            mainExecutor().post(m_changed);
        // Asking the server costs a round trip: only while catching up after a notice.
        if (catchingUp() && !agreesWithTheServer())
            readAgainSoon();
    }

    static bool sameDevices(const List& one, const List& other)
    {
        const auto same = [](const QAudioDevice& a, const QAudioDevice& b) {
            return a.id() == b.id() && a.description() == b.description();
        };
        return std::equal(one.inputs.begin(), one.inputs.end(), other.inputs.begin(),
                          other.inputs.end(), same) &&
               same(one.fallback, other.fallback);
    }

    // Whether Qt's inputs are the ones the sound server names now.
    bool agreesWithTheServer() const
    {
        std::set<QString> servers;
        for (const AudioDevice& device : audioOutputs().devices())
            if (device.hasInput)
                servers.insert(device.uid);
        std::set<QString> qts;
        {
            std::lock_guard guard(m_lock);
            for (const QAudioDevice& device : m_latest.inputs)
                qts.insert(QString::fromUtf8(device.id()));
        }
        return qts == servers;
    }

    bool catchingUp() const { return currentClock().uptime() < m_catchUpUntil; }

    void readAgainSoon()
    {
        if (m_catchUpPending)
            return;
        m_catchUpPending = true;
        QTimer::singleShot(kCatchUpIntervalMs, &m_anchor, [this] {
            m_catchUpPending = false;
            readNow();
        });
    }

    const std::function<void()> m_changed;
    QThread m_thread;
    // Lives on m_thread; the watcher and the readings run there.
    QObject m_anchor;
    // Settled by the first reading.
    const std::shared_ptr<SharedResult<void>> m_firstRead = std::make_shared<SharedResult<void>>();
    mutable std::mutex m_lock; // guards m_latest
    List m_latest;
    // Touched only on m_thread.
    double m_catchUpUntil = 0; // uptime
    bool m_catchUpPending = false;
};

std::vector<MicrophoneDevice> QtMicrophone::devices()
{
    std::vector<MicrophoneDevice> result;
    for (const QAudioDevice& device : m_lists->current().inputs)
        result.push_back(describe(device));
    return result;
}

std::optional<MicrophoneDevice> QtMicrophone::defaultDevice()
{
    const QAudioDevice fallback = m_lists->current().fallback;
    if (fallback.isNull())
        return std::nullopt;
    return describe(fallback);
}

std::unique_ptr<MicrophoneCapture> QtMicrophone::open(const QString& uniqueId)
{
    const DeviceLists::List list = m_lists->current();
    QAudioDevice chosen = list.fallback;
    for (const QAudioDevice& device : list.inputs)
        if (QString::fromUtf8(device.id()) == uniqueId)
            chosen = device;
    // Qt reads the list once per connection to the sound server, and holds none after a server
    // that went away comes back: the server's own default source is asked for then.
    if (chosen.isNull())
        return std::make_unique<PulseAudioCapture>(QByteArray(), MicrophoneDevice{});
    // Qt's device id on PulseAudio is the server's name of the source.
    return std::make_unique<PulseAudioCapture>(chosen.id(), describe(chosen));
}

struct QtMicrophone::Observers
{
    // lock guards the members below; observers run with it released.
    std::mutex lock;
    std::map<int, DevicesObserver> entries;
    int nextToken = 1;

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
    // Observers that read the list before the first reading was in hear of it when it is.
    , m_lists(std::make_shared<DeviceLists>(tellObservers()))
{
    // The list is kept current from the start, observed or not: the tray menu reads it without
    // observing. Told of sinks too: the list is read again and found unchanged. The sound
    // server's notices are asked for on the list's thread, as asking waits on the server.
    m_lists->onItsThread([weakLists = std::weak_ptr(m_lists)] {
        audioOutputs().addDevicesListener([weakLists] {
            if (const std::shared_ptr<DeviceLists> lists = weakLists.lock())
                lists->reread();
        });
    });
}

std::function<void()> QtMicrophone::tellObservers() const
{
    return [weakObservers = std::weak_ptr(m_observers)] {
        if (const std::shared_ptr<Observers> observers = weakObservers.lock())
            observers->tell();
    };
}

QtMicrophone::~QtMicrophone()
{
    m_lists->end();
}

int QtMicrophone::addDevicesObserver(DevicesObserver observer)
{
    std::lock_guard guard(m_observers->lock);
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
