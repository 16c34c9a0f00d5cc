#pragma once
// The permissions the onboarding asks for, as a Linux desktop grants them, read off the main
// thread with deadlines:
// - microphone: the default PulseAudio source (never a monitor) exists, is not muted and has
//   delivered audio to the meter; it is refused when it is muted or cannot be opened;
// - accessibility: the AT-SPI bus answers and the session's accessibility switch is on (X11 has
//   no grant per application);
// - screen: any X11 client may read the screen, so it is always allowed.

#include "onboarding/OnboardingModel.h"

#include <QRectF>
#include <QStringList>

#include <optional>
#include <vector>

namespace quillon::onboarding {

struct DefaultMicrophone
{
    QString name;
    bool bluetooth = false;
    bool muted = false;
};

// The default source; none when there is no sound server or no input.
std::optional<DefaultMicrophone> defaultMicrophone();

// A headset by its name when its bus does not say.
bool isBluetoothName(const QString& name);

// What the meter's capture found on this visit of the microphone step.
struct CaptureFacts
{
    bool delivered = false; // a buffer arrived
    bool failed = false;    // the capture could not be opened or started
};

// Whether the desktop's accessibility answers for this process: the bus answers and the
// session's switch is on. Blocks for at most about a second.
bool desktopAccessibilityOn();

PermissionState readPermissions(const std::optional<DefaultMicrophone>& microphone,
                                CaptureFacts capture, bool accessibilityOn);
// The whole poll: the sound server, the accessibility bus. Blocks for at most a few seconds.
PermissionState readDesktopPermissions(CaptureFacts capture);

// The consent's effect: the session switch on, and kept in the desktop settings
// (org.gnome.desktop.interface toolkit-accessibility) where that schema exists. False when the
// switch was refused.
bool switchOnAccessibility();

// The names of running applications with a window but none on the accessibility registry: they
// read the switch at their start and need a restart. This process is never named.
QStringList applicationsNeedingRestart();

// Opens the desktop's sound settings (GNOME's, else pavucontrol); false when neither exists.
bool openSoundSettings();
// The frame of the frontmost window of the sound settings; none while none shows.
std::optional<QRectF> soundSettingsWindowFrame();
// The displays' frames in desktop coordinates.
std::vector<QRectF> displayFrames();

} // namespace quillon::onboarding
