#pragma once
// The audio devices the ducker works on: the default output, every device with its route (how it
// is attached, which of its outputs is selected), volume and mute, and who is playing sound.
//
// Route codes are four-character codes, most significant byte first, as the stored device
// descriptions and the ducker's route rule use them.

#include "platform/Facility.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace quillon::platform {

using FourCharCode = std::uint32_t;

constexpr FourCharCode fourCharCode(const char (&code)[5])
{
    return FourCharCode(std::uint8_t(code[0])) << 24 | FourCharCode(std::uint8_t(code[1])) << 16
           | FourCharCode(std::uint8_t(code[2])) << 8 | FourCharCode(std::uint8_t(code[3]));
}

// How a device is attached.
namespace Transport {
inline constexpr FourCharCode kUnknown = 0;
inline constexpr FourCharCode kBuiltIn = fourCharCode("bltn");
inline constexpr FourCharCode kAggregate = fourCharCode("grup");
inline constexpr FourCharCode kVirtual = fourCharCode("virt");
inline constexpr FourCharCode kPci = fourCharCode("pci ");
inline constexpr FourCharCode kUsb = fourCharCode("usb ");
inline constexpr FourCharCode kFireWire = fourCharCode("1394");
inline constexpr FourCharCode kBluetooth = fourCharCode("blue");
inline constexpr FourCharCode kBluetoothLE = fourCharCode("blea");
inline constexpr FourCharCode kHdmi = fourCharCode("hdmi");
inline constexpr FourCharCode kDisplayPort = fourCharCode("dprt");
inline constexpr FourCharCode kAirPlay = fourCharCode("airp");
inline constexpr FourCharCode kThunderbolt = fourCharCode("thun");
} // namespace Transport

// The selected output of a device.
namespace DataSource {
inline constexpr FourCharCode kHeadphones = fourCharCode("hdpn");
inline constexpr FourCharCode kInternalSpeaker = fourCharCode("ispk");
inline constexpr FourCharCode kLineOut = fourCharCode("lnot");
} // namespace DataSource

struct AudioDevice
{
    QString uid;
    QString name;
    // The physical device behind it (a sound card); the output and input of one headset share
    // it. Empty when unknown: the uid stands for the device then.
    QString hardwareId;
    bool hasOutput = false;
    bool hasInput = false;
    FourCharCode transport = Transport::kUnknown;
    std::optional<FourCharCode> dataSource; // outputs only; none when the device has none
    bool inputMuted = false;                // an input the user muted
};

struct PlayingProcess
{
    std::int64_t pid = 0;
    QString bundleId; // empty when unknown
};

class AudioOutputs
{
public:
    virtual ~AudioOutputs() = default;

    virtual std::vector<AudioDevice> devices() = 0;
    virtual std::optional<QString> defaultOutputUid() = 0;
    virtual std::optional<QString> defaultInputUid() = 0;

    // 0 ... 1; none when the device has no volume or it cannot be read.
    virtual std::optional<float> volume(const QString& uid) = 0;
    virtual bool volumeSettable(const QString& uid) = 0;
    // True when the device took the write.
    virtual bool setVolume(const QString& uid, float volume) = 0;
    virtual std::optional<bool> muted(const QString& uid) = 0;
    virtual bool muteSettable(const QString& uid) = 0;
    // True when the device took the write. False too when the server gave no answer in time: the
    // write may still take once it answers again.
    virtual bool setMuted(const QString& uid, bool muted) = 0;

    // The processes that play sound right now; none when the desktop cannot tell.
    virtual std::optional<std::vector<PlayingProcess>> playingProcesses() = 0;

    // Called on the main thread when devices come or go, until removed.
    using DevicesListener = std::function<void()>;
    virtual int addDevicesListener(DevicesListener listener) = 0;
    virtual void removeDevicesListener(int token) = 0;
};

// The selected desktop's audio devices.
AudioOutputs& audioOutputs();

// Test hook: puts devices in place for one scope.
using ScopedAudioOutputs = ScopedFacility<AudioOutputs>;

} // namespace quillon::platform
