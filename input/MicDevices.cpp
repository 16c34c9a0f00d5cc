/*
 * Scans the microphones on a serial queue and hands the result to the main thread, which replaces
 * the stored list and default name. Showing the picker and each device notification lead to the
 * same reload.
 */
#include "input/MicDevices.h"

namespace quillon::input {

namespace {

const QString kNoDevice = QStringLiteral("—");

} // namespace

MicDevices::MicDevices(platform::Microphone& microphone)
    : m_microphone(microphone)
    , m_defaultName(kNoDevice)
{
}

MicDevices::~MicDevices()
{
    // The observer captures this and must not outlive it.
    if (m_observer)
        m_microphone.removeDevicesObserver(*m_observer);
}

void MicDevices::observe()
{
    if (!m_observer)
        m_observer = m_microphone.addDevicesObserver([this] { reload(); });
    reload();
}

void MicDevices::reload()
{
    m_scans.post([this, alive = std::weak_ptr(m_alive)] {
        if (!alive.lock())
            return;
        std::vector<Device> devices;
        for (const auto& device : m_microphone.devices())
            devices.push_back({device.uniqueId, device.name});
        // There may be no default input; the dash then stands in for its name.
        const auto fallback = m_microphone.defaultDevice();
        QString defaultName = fallback ? fallback->name : kNoDevice;
        mainExecutor().post([this, alive, devices = std::move(devices),
                             defaultName = std::move(defaultName)]() mutable {
            if (alive.lock())
                apply(std::move(devices), std::move(defaultName));
        });
    });
}

void MicDevices::apply(std::vector<Device> devices, QString defaultName)
{
    // Both parts are stored before the one call, so onChanged sees the list and name of the same
    // scan and runs once even if both changed.
    bool changed = false;
    if (devices != m_devices) {
        m_devices = std::move(devices);
        changed = true;
    }
    if (defaultName != m_defaultName) {
        m_defaultName = std::move(defaultName);
        changed = true;
    }
    if (changed && onChanged)
        onChanged();
}

} // namespace quillon::input
