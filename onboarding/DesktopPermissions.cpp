/*
 * Asks the platform layer about sound, accessibility and windows, and runs desktop tools for the
 * settings it changes or opens. Nothing is remembered between calls, so each answer is as fresh as
 * its query. The facts are gathered apart from the verdict: readPermissions only combines the
 * values it is given, and readDesktopPermissions feeds it live ones. For a useful list of
 * applications to restart, switchOnAccessibility comes first and applicationsNeedingRestart after
 * it, off the main thread.
 */
#include "onboarding/DesktopPermissions.h"

#include "platform/Accessibility.h"
#include "platform/AudioOutputs.h"
#include "platform/Displays.h"
#include "platform/Process.h"
#include "platform/WindowList.h"

#include <QProcess>
#include <QStandardPaths>

#include <algorithm>
#include <set>

namespace quillon::onboarding {

namespace {

// The limit holds for one run of the tool; keeping the accessibility switch takes two runs, so up
// to about 6 seconds.
constexpr double kSettingsToolSeconds = 3;
const QString kGsettings = QStringLiteral("gsettings");
const QString kInterfaceSchema = QStringLiteral("org.gnome.desktop.interface");
const QString kToolkitAccessibility = QStringLiteral("toolkit-accessibility");

bool hasProgram(const QString& program)
{
    return !QStandardPaths::findExecutable(program).isEmpty();
}

// Whether gsettings knows the key: "gsettings writable" exits 0 only for a known schema and key.
bool schemaHasKey(const QString& schema, const QString& key)
{
    if (!hasProgram(kGsettings))
        return false;
    const auto result = platform::process::runChild(kGsettings, {"writable", schema, key},
                                                    {.timeLimitSeconds = kSettingsToolSeconds});
    return result.exitStatus == 0;
}

} // namespace

std::optional<DefaultMicrophone> defaultMicrophone()
{
    platform::AudioOutputs& outputs = platform::audioOutputs();
    const std::optional<QString> uid = outputs.defaultInputUid();
    if (!uid)
        return std::nullopt;
    for (const platform::AudioDevice& device : outputs.devices()) {
        // The default is matched by its uid and must also have an input, so an output with the
        // same uid is passed over.
        if (!device.hasInput || device.uid != *uid)
            continue;
        return DefaultMicrophone{.name = device.name,
                                 .bluetooth =
                                     device.transport == platform::Transport::kBluetooth ||
                                     device.transport == platform::Transport::kBluetoothLE ||
                                     isBluetoothName(device.name),
                                 .muted = device.inputMuted};
    }
    return std::nullopt; // the default is a monitor, or went away meanwhile
}

bool isBluetoothName(const QString& name)
{
    return name.contains(QLatin1String("airpods"), Qt::CaseInsensitive);
}

PermissionState readPermissions(const std::optional<DefaultMicrophone>& microphone,
                                CaptureFacts capture, bool accessibilityOn)
{
    PermissionState state;
    state.screen = true;
    state.ax = accessibilityOn;
    // Without a microphone the mic fields keep their defaults, so the absence is not reported as a
    // refusal here.
    if (microphone) {
        // The two flags are never both true, but both can be false: an unmuted source that has
        // neither delivered nor failed is still undecided. Failure outweighs delivery, and a mute
        // counts as refused even after audio has arrived.
        state.mic = !microphone->muted && capture.delivered && !capture.failed;
        state.micDenied = microphone->muted || capture.failed;
        state.micName = microphone->name;
        state.micIsBluetooth = microphone->bluetooth;
    }
    return state;
}

bool desktopAccessibilityOn()
{
    platform::Accessibility& accessibility = platform::accessibility();
    // The switch is not asked about when the first check already says no.
    return accessibility.isProcessTrusted() && accessibility.applicationTextSwitchOn();
}

PermissionState readDesktopPermissions(CaptureFacts capture)
{
    return readPermissions(defaultMicrophone(), capture, desktopAccessibilityOn());
}

bool switchOnAccessibility()
{
    // A refusal ends here, so the desktop settings are not changed for a switch that did not turn
    // on.
    if (!platform::accessibility().switchOnApplicationText())
        return false;
    // The key is looked up first because a desktop may have the tool without this schema. The
    // result returned below speaks for the session's switch, not for this stored setting.
    if (schemaHasKey(kInterfaceSchema, kToolkitAccessibility))
        platform::process::runChild(kGsettings,
                                    {"set", kInterfaceSchema, kToolkitAccessibility, "true"},
                                    {.timeLimitSeconds = kSettingsToolSeconds});
    return true;
}

QStringList applicationsNeedingRestart()
{
    const std::vector<qint64> registered = platform::accessibility().registeredPids();
    // Copied into a set because it is searched for the windows below, of which there may be many.
    const std::set<qint64> readable(registered.begin(), registered.end());
    const qint64 self = platform::process::currentPid();
    std::set<qint64> named;
    QStringList names;
    for (const QVariant& entry : platform::windowList().windows()) {
        const QVariantMap window = entry.toMap();
        const qint64 pid = window.value(QStringLiteral("pid")).toLongLong();
        const QString owner = window.value(QStringLiteral("ownerName")).toString();
        // Left out are windows without a usable process id or owner name, this process's own,
        // those of processes already on the registry, and further windows of a process already
        // handled.
        if (pid <= 0 || pid == self || owner.isEmpty() || readable.contains(pid) ||
            named.contains(pid))
            continue;
        named.insert(pid);
        // Processes are told apart by id but listed by name: ids 100 and 200 that share an owner
        // name give one entry. The names keep the order of the window list.
        if (!names.contains(owner))
            names.append(owner);
    }
    return names;
}

namespace {

struct SoundSettingsTool
{
    const char* program;
    QStringList args;
};

// The order is the order of preference. Each program name serves twice, to start the tool and to
// recognise its window by the owner's name, so a tool added here must own its windows under that
// same name.
const SoundSettingsTool kSoundSettingsTools[] = {{"gnome-control-center", {"sound"}},
                                                 {"pavucontrol", {}}};

bool isSoundSettingsOwner(const QString& owner)
{
    return std::any_of(std::begin(kSoundSettingsTools), std::end(kSoundSettingsTools),
                       [&](const SoundSettingsTool& tool) {
                           return owner.compare(QLatin1String(tool.program), Qt::CaseInsensitive) ==
                                  0;
                       });
}

} // namespace

bool openSoundSettings()
{
    for (const SoundSettingsTool& tool : kSoundSettingsTools) {
        const QString program = QString::fromLatin1(tool.program);
        // Only the first tool found is started, and detached, so that it outlives this process and
        // is not waited for.
        if (hasProgram(program))
            return QProcess::startDetached(program, tool.args);
    }
    return false;
}

std::optional<QRectF> soundSettingsWindowFrame()
{
    for (const QVariant& entry : platform::windowList().windows()) {
        const QVariantMap window = entry.toMap();
        // The owner must equal a tool's name as a whole, in upper or lower case. The first match
        // in the list wins, so the answer is the frontmost window only if the list runs from front
        // to back.
        if (!isSoundSettingsOwner(window.value(QStringLiteral("ownerName")).toString()))
            continue;
        const QVariantMap bounds = window.value(QStringLiteral("bounds")).toMap();
        const QRectF frame(bounds.value(QStringLiteral("X")).toDouble(),
                           bounds.value(QStringLiteral("Y")).toDouble(),
                           bounds.value(QStringLiteral("Width")).toDouble(),
                           bounds.value(QStringLiteral("Height")).toDouble());
        // Missing bounds read as 0 and give an empty frame; such a window is passed over and the
        // search goes on, so a returned frame has a positive width and height.
        if (!frame.isEmpty())
            return frame;
    }
    return std::nullopt;
}

std::vector<QRectF> displayFrames()
{
    std::vector<QRectF> frames;
    // The frames keep the order of the display list, and the result is empty when it lists none.
    for (const platform::DisplayInfo& display : platform::displays().list())
        frames.push_back(display.bounds);
    return frames;
}

} // namespace quillon::onboarding
