/*
 * Checks audio ducking in two ways: fixed tables run through the route rule and the mode parser,
 * and a live sequence that changes the default output's volume and mute and reads them back. The
 * table check also describes the devices present now with the same rule, but only table rows count
 * towards its result. The live sequence drives the ducker through apply and restore, with a
 * caller-supplied wait in between so that timers can run. It returns report lines, not a verdict,
 * and its steps must stay in order because they share one device and one ducker.
 */
#include "diagnostics/recording/DuckChecks.h"

#include "platform/Defaults.h"

#include <cmath>

namespace quillon {

using Action = AudioDucker::Action;
using Mode = AudioDucker::Mode;
using platform::AudioDevice;
using platform::audioOutputs;
namespace Transport = platform::Transport;
namespace DataSource = platform::DataSource;

const std::vector<DuckRouteCase>& duckRouteCases()
{
    // Several rows differ in a single field, which shows what decides. USB expects Lower with a
    // shared microphone and Mute without one, while HDMI expects Mute either way. A reported data
    // source outweighs the shared microphone: a USB display that reports an internal speaker
    // expects Mute although it also records.
    static const std::vector<DuckRouteCase> cases = {
        {QStringLiteral("MacBook 扬声器"), {DataSource::kInternalSpeaker, Transport::kBuiltIn, false},
         Action::Mute},
        {QStringLiteral("Mac 耳机孔插着耳机（Apple 芯片的“外置耳机” / Intel 的内建输出）"),
         {DataSource::kHeadphones, Transport::kBuiltIn, false}, Action::Lower},
        {QStringLiteral("Mac 线路输出（接音箱）"), {DataSource::kLineOut, Transport::kBuiltIn, false},
         Action::Mute},
        {QStringLiteral("Mac 自带的输出，读不到数据源"), {std::nullopt, Transport::kBuiltIn, false},
         Action::Mute},
        {QStringLiteral("AirPods（麦克风用 Mac 的）"), {std::nullopt, Transport::kBluetooth, false},
         Action::Lower},
        {QStringLiteral("AirPods（也当麦克风）"), {std::nullopt, Transport::kBluetooth, true},
         Action::Lower},
        {QStringLiteral("蓝牙 LE 耳机"), {std::nullopt, Transport::kBluetoothLE, false}, Action::Lower},
        {QStringLiteral("HDMI 显示器 / 电视"), {std::nullopt, Transport::kHdmi, false}, Action::Mute},
        {QStringLiteral("DisplayPort 显示器"), {std::nullopt, Transport::kDisplayPort, false},
         Action::Mute},
        {QStringLiteral("HDMI 显示器，麦克风也是它的"), {std::nullopt, Transport::kHdmi, true},
         Action::Mute},
        {QStringLiteral("AirPlay 音箱 / Apple TV"), {std::nullopt, Transport::kAirPlay, false},
         Action::Mute},
        {QStringLiteral("USB 耳麦（同一个设备又放又录）"), {std::nullopt, Transport::kUsb, true},
         Action::Lower},
        {QStringLiteral("USB 声卡 / 音箱，麦克风是另一个"), {std::nullopt, Transport::kUsb, false},
         Action::Mute},
        {QStringLiteral("USB 耳机转接头（报耳机数据源）"), {DataSource::kHeadphones, Transport::kUsb, false},
         Action::Lower},
        {QStringLiteral("带扬声器和麦克风的 USB 显示器（报内置扬声器）"),
         {DataSource::kInternalSpeaker, Transport::kUsb, true}, Action::Mute},
        {QStringLiteral("雷雳声卡，录和放是同一个设备"), {std::nullopt, Transport::kThunderbolt, true},
         Action::Lower},
        {QStringLiteral("虚拟声卡（会议 / 录屏软件装的）"), {std::nullopt, Transport::kVirtual, false},
         Action::Mute},
        {QStringLiteral("多输出设备 / 聚合设备"), {std::nullopt, Transport::kAggregate, false},
         Action::Mute},
        {QStringLiteral("接口不明"), {std::nullopt, Transport::kUnknown, false}, Action::Mute},
    };
    return cases;
}

const std::vector<DuckModeCase>& duckModeCases()
{
    // Nothing stored and an unrecognised value both have to read as Auto, so a damaged preference
    // behaves like a fresh one.
    static const std::vector<DuckModeCase> cases = {
        {std::nullopt, Mode::Auto},
        {QStringLiteral("lower"), Mode::Lower},
        {QStringLiteral("mute"), Mode::Mute},
        {QStringLiteral("off"), Mode::Off},
        {QStringLiteral("auto"), Mode::Auto},
        {QStringLiteral("乱码"), Mode::Auto},
    };
    return cases;
}

QString actionText(Action action)
{
    return action == Action::Lower ? QStringLiteral("耳机 → 调低") : QStringLiteral("外放 → 静音");
}

QString codeText(platform::FourCharCode code)
{
    if (code == 0)
        return QStringLiteral("不明");
    QByteArray bytes;
    // Goes from the highest byte to the lowest, so 0x41424320 reads as "ABC " and is trimmed to
    // "ABC".
    for (int shift = 24; shift >= 0; shift -= 8) {
        const char c = char((code >> shift) & 0xFF);
        // One unprintable byte turns the whole code into "?". Bytes from 0x80 up are caught
        // whether char is signed (negative, so below 0x20) or unsigned (above 0x7E).
        if (c < 0x20 || c > 0x7E)
            return QStringLiteral("?");
        bytes.append(c);
    }
    return QString::fromLatin1(bytes).trimmed();
}

namespace {

QString describeDevice(AudioDucker& ducker, const AudioDevice& device)
{
    // The route is worked out as if this device were the output, so devices not in use can be
    // described too. A missing data source prints as a dash, which keeps it apart from a code of
    // 0.
    const AudioDucker::Route route = ducker.routeOf(device);
    const AudioDucker::RouteChoice choice = AudioDucker::routeRule(route);
    return (device.name.isEmpty() ? QStringLiteral("?") : device.name)
           + QStringLiteral("  [接口 ") + codeText(device.transport) + QStringLiteral("，数据源 ")
           + (route.dataSource ? codeText(*route.dataSource) : QStringLiteral("—"))
           + QStringLiteral("，和麦克风同一个设备：")
           + (route.sameAsMicrophone ? QStringLiteral("是") : QStringLiteral("否"))
           + QStringLiteral("，UID ") + (device.uid.isEmpty() ? QStringLiteral("?") : device.uid)
           + QStringLiteral("] → ") + actionText(choice.action) + QStringLiteral("（")
           + choice.reason + QStringLiteral("）");
}

} // namespace

bool runDuckRouteCheck(AudioDucker& ducker, const LineSink& print)
{
    int failures = 0;
    for (const DuckRouteCase& c : duckRouteCases()) {
        const AudioDucker::RouteChoice choice = AudioDucker::routeRule(c.route);
        const bool held = choice.action == c.expected;
        // Both tables add to the same counter, which alone decides the final line and the return
        // value.
        failures += held ? 0 : 1;
        print((held ? QStringLiteral("✓ ") : QStringLiteral("✗ ")) + c.name + QStringLiteral(" → ")
              + actionText(choice.action) + QStringLiteral("（") + choice.reason
              + QStringLiteral("）")
              + (held ? QString() : QStringLiteral("  应为 ") + actionText(c.expected)));
    }
    for (const DuckModeCase& c : duckModeCases()) {
        const Mode read = AudioDucker::modeFrom(c.stored);
        const bool held = read == c.expected;
        failures += held ? 0 : 1;
        print((held ? QStringLiteral("✓ ") : QStringLiteral("✗ ")) + QStringLiteral("偏好里存的 ")
              + (c.stored ? QStringLiteral("“") + *c.stored + QStringLiteral("”")
                          : QStringLiteral("没有"))
              + QStringLiteral(" → ") + AudioDucker::rawValue(read));
    }
    print(QString());
    // Under a fixed mode the output device is not consulted, so the actions printed for the
    // devices below are then what the route rule says, not what a recording would do.
    const Mode current = AudioDucker::mode();
    print(QStringLiteral("设置：") + AudioDucker::rawValue(current)
          + (current == Mode::Auto ? QString() : QStringLiteral("（固定档，不看输出设备）")));
    const auto microphone = ducker.microphoneDevice();
    print(QStringLiteral("录音用的麦克风：")
          + (microphone && !microphone->name.isEmpty() ? microphone->name : QStringLiteral("—")));
    const std::optional<QString> output = audioOutputs().defaultOutputUid();
    std::optional<AudioDevice> outputDevice;
    std::vector<AudioDevice> others;
    for (const AudioDevice& device : audioOutputs().devices()) {
        // Input-only devices are left out, since the route rule is about where sound is played.
        if (!device.hasOutput)
            continue;
        // Without a default output no device matches, so every output lands in the second list and
        // the current one prints as absent.
        if (output && device.uid == *output)
            outputDevice = device;
        else
            others.push_back(device);
    }
    print(QStringLiteral("现在的输出设备：")
          + (outputDevice ? describeDevice(ducker, *outputDevice) : QStringLiteral("没有")));
    if (!others.empty()) {
        print(QStringLiteral("其他输出设备（如果切到它）："));
        for (const AudioDevice& device : others)
            print(QStringLiteral("  ") + describeDevice(ducker, device));
    }
    print(QString());
    print(failures == 0 ? QStringLiteral("all ok") : QStringLiteral("%1 failed").arg(failures));
    return failures == 0;
}

namespace {

QString volumeText(std::optional<float> volume)
{
    return volume ? QString::asprintf("%.3f", double(*volume)) : QStringLiteral("nil");
}

QString muteText(std::optional<bool> muted, const QString& unknown)
{
    // The caller picks the word for a missing value, because it means "not supported" in the
    // device lines and a plain nil in the check lines.
    return muted ? (*muted ? QStringLiteral("true") : QStringLiteral("false")) : unknown;
}

QString check(bool passed, const QString& label, const QString& detail)
{
    return (passed ? QStringLiteral("✅ ") : QStringLiteral("❌ ")) + label + QStringLiteral("：")
           + detail;
}

bool near(std::optional<float> value, float target, float tolerance)
{
    // A volume that could not be read never counts as near. The bound is strict: with target 0.5
    // and tolerance 0.02, 0.51 passes and 0.53 does not.
    return value && std::abs(*value - target) < tolerance;
}

QString leftOver()
{
    // Looks at the stored record, not at the ducker's memory, so it shows what a later launch
    // would find.
    return AudioDucker::storedSaved() ? QStringLiteral("有") : QStringLiteral("无");
}

} // namespace

std::vector<QString> duckReport(AudioDucker& ducker, const Wait& wait)
{
    platform::AudioOutputs& outputs = audioOutputs();
    const std::optional<QString> uid = outputs.defaultOutputUid();
    const std::optional<float> startVolume = uid ? outputs.volume(*uid) : std::nullopt;
    // The whole sequence needs a default output whose volume can be read and set. Without one it
    // returns here, before anything on the device has changed.
    if (!uid || !startVolume || !outputs.volumeSettable(*uid))
        return {QStringLiteral("默认输出设备没有可调的音量，什么都不做（符合预期）")};
    std::vector<QString> lines;
    // Kept for putting the mute back at the end; empty when the device reports no mute state.
    const std::optional<bool> startMuted = outputs.muted(*uid);
    lines.push_back(QStringLiteral("设备 ") + (uid->isEmpty() ? QStringLiteral("?") : *uid)
                    + QStringLiteral("  原音量 ") + volumeText(startVolume)
                    + QStringLiteral("  静音 ") + muteText(startMuted, QStringLiteral("不支持")));

    std::vector<platform::PlayingProcess> playing;
    // Asked before the first duck, because the answer selects which outcome the first step has to
    // show.
    const AudioDucker::Playing someonePlays = ducker.otherAudioPlaying(&playing);
    QStringList players;
    for (const platform::PlayingProcess& process : playing)
        players << (process.bundleId.isEmpty() ? QStringLiteral("pid %1").arg(process.pid)
                                               : process.bundleId);
    lines.push_back(QStringLiteral("正在放声音的进程：")
                    + (someonePlays == AudioDucker::Playing::Unknown
                           ? QStringLiteral("查不了（macOS 14.2 以下）")
                           : players.isEmpty() ? QStringLiteral("无")
                                               : players.join(QStringLiteral(", "))));

    // True only for a device known to be muted; an empty value does not match. The mute step
    // further down expects to come back to unmuted, which depends on this.
    if (startMuted == true)
        outputs.setMuted(*uid, false);
    // Very quiet starts are raised, as the tolerances would mean little there: at 0.03 an
    // unchanged volume would be within 0.04 of any lowered target. A start of 0.1 is tested at
    // 0.5, one of 0.6 stays at 0.6.
    outputs.setVolume(*uid, *startVolume < 0.2f ? 0.5f : std::clamp(*startVolume, 0.0f, 1.0f));
    // Read back because a device may settle on a value near the requested one; the later
    // comparisons use what it really took.
    const float level = outputs.volume(*uid).value_or(*startVolume);
    const auto volumeNow = [&] { return outputs.volume(*uid); };
    const QString levelText = volumeText(level);

    // With true, the outcome depends on whether other audio is playing. The later calls pass false
    // and expect the duck regardless.
    ducker.apply(Mode::Lower, true);
    wait(0.5);
    std::optional<float> v = volumeNow();
    // Unknown is grouped with playing, so where the processes cannot be queried the volume is
    // still expected to drop.
    if (someonePlays != AudioDucker::Playing::No)
        lines.push_back(check(near(v, AudioDucker::kLoweredFraction * level, 0.04f), QStringLiteral("有声音在放：调低"),
                              levelText + QStringLiteral(" → ") + volumeText(v)));
    else
        lines.push_back(check(near(v, level, 0.02f) && !AudioDucker::storedSaved(),
                              QStringLiteral("没在放声音：不动"),
                              levelText + QStringLiteral(" → ") + volumeText(v)));
    ducker.restore();

    // Sets the level by hand, so a first step that went wrong does not shift the figures of this
    // one.
    outputs.setVolume(*uid, level);
    ducker.apply(Mode::Lower, false);
    wait(0.5);
    v = volumeNow();
    lines.push_back(check(near(v, AudioDucker::kLoweredFraction * level, 0.04f), QStringLiteral("调低"),
                          levelText + QStringLiteral(" → ") + volumeText(v)));
    ducker.restore();
    v = volumeNow();
    lines.push_back(check(near(v, level, 0.02f), QStringLiteral("恢复"),
                          QStringLiteral("→ ") + volumeText(v)));

    ducker.apply(Mode::Lower, false);
    wait(0.5);
    // Stands in for the user moving the volume during a recording. The restore has to notice that
    // the volume is no longer the one the ducker set, and leave it alone.
    outputs.setVolume(*uid, 0.8f);
    const std::optional<float> userSet = volumeNow();
    ducker.restore();
    const std::optional<float> afterwards = volumeNow();
    // Compares two readings exactly, without a tolerance, since the restore must not move the
    // volume at all.
    lines.push_back(check(userSet == afterwards, QStringLiteral("中途改过音量就不恢复"),
                          QStringLiteral("用户调到 ") + volumeText(userSet)
                              + QStringLiteral("，结束后 ") + volumeText(afterwards)));

    // The step before deliberately ends at 0.8, so the level has to be set again here.
    outputs.setVolume(*uid, level);
    ducker.duck(0.1);
    // Follows the duck with no wait in between. The 0.3 s afterwards outlast the 0.1 given to
    // duck, so a change still pending would show in the reading.
    ducker.restore();
    wait(0.3);
    v = volumeNow();
    lines.push_back(check(near(v, level, 0.02f), QStringLiteral("很快就停：不动音量"),
                          volumeText(v) + QStringLiteral("，残留记录 ") + leftOver()));

    ducker.apply(Mode::Lower, false);
    wait(0.5);
    // Imitates a crash: the volume is still lowered but the in-memory copy is gone, so the restore
    // can succeed only from the stored record.
    ducker.dropSavedInMemory();
    ducker.restore();
    v = volumeNow();
    lines.push_back(check(near(v, level, 0.02f), QStringLiteral("崩溃后启动时恢复"),
                          QStringLiteral("→ ") + volumeText(v) + QStringLiteral("，残留记录 ")
                              + leftOver()));

    // A mute state that can be read is not enough; it must also be settable. Other devices take
    // the branch that expects a fade to silence.
    if (outputs.muted(*uid) && outputs.muteSettable(*uid)) {
        ducker.apply(Mode::Mute, false);
        wait(0.2);
        const std::optional<bool> during = outputs.muted(*uid);
        ducker.restore();
        const std::optional<bool> after = outputs.muted(*uid);
        v = volumeNow();
        // The volume is checked along with the mute, so a restore that unmutes but leaves the
        // level changed fails.
        lines.push_back(check(during == true && after == false && near(v, level, 0.02f),
                              QStringLiteral("静音档"),
                              QStringLiteral("录音中静音 ") + muteText(during, QStringLiteral("nil"))
                                  + QStringLiteral("，结束后静音 ")
                                  + muteText(after, QStringLiteral("nil"))));
    } else {
        ducker.apply(Mode::Mute, false);
        wait(0.5);
        const std::optional<float> faded = volumeNow();
        ducker.restore();
        v = volumeNow();
        // Anything under 0.02 counts as silent, and the level must then come back from there.
        lines.push_back(check(faded && *faded < 0.02f && near(v, level, 0.02f),
                              QStringLiteral("静音档（设备不能静音，淡到 0）"),
                              volumeText(faded) + QStringLiteral(" → ") + volumeText(v)));
    }

    // Clears whatever a failed step left ducked. It has to come before the original volume is set,
    // or a restore could overwrite that volume with the test level.
    ducker.restore();
    outputs.setVolume(*uid, std::clamp(*startVolume, 0.0f, 1.0f));
    if (startMuted && outputs.muteSettable(*uid))
        outputs.setMuted(*uid, *startMuted);
    // Reads the device again, so the line reports the state actually reached and not the values
    // requested.
    lines.push_back(QStringLiteral("已还原：音量 ") + volumeText(volumeNow())
                    + QStringLiteral("  静音 ")
                    + muteText(outputs.muted(*uid), QStringLiteral("不支持")));
    return lines;
}

} // namespace quillon
