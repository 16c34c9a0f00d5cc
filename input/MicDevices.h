#pragma once
// The microphones the recording settings offer, with the name of the desktop's default input.
// The list follows connections and disconnections for the life of the program once the picker
// has first been shown, and changes only when a device really came, went or was renamed.
// Main thread, apart from the scan.

#include "core/Executor.h"
#include "platform/Microphone.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace quillon::input {

class MicDevices
{
public:
    struct Device
    {
        QString id;
        QString name;
        bool operator==(const Device&) const = default;
    };

    explicit MicDevices(platform::Microphone& microphone = platform::microphone());
    ~MicDevices();
    MicDevices(const MicDevices&) = delete;
    MicDevices& operator=(const MicDevices&) = delete;

    // Told on the main thread after devices or defaultName changed.
    std::function<void()> onChanged;

    // The picker is shown: watch the devices (once) and scan them again.
    void observe();
    void reload();

    const std::vector<Device>& devices() const { return m_devices; }
    // "—" when there is no default input.
    const QString& defaultName() const { return m_defaultName; }

private:
    void apply(std::vector<Device> devices, QString defaultName);

    platform::Microphone& m_microphone;
    std::optional<int> m_observer;
    std::vector<Device> m_devices;
    QString m_defaultName;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
    // Scans run one after another, in the order asked for, so a slow earlier one never replaces
    // the answer of a later one. Last: it finishes its scan before the members above go.
    SerialQueue m_scans{"quillon.microphones"};
};

} // namespace quillon::input
