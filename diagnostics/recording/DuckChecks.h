#pragma once
// "--duck-route-check" and "--duck-test": the route rule over made-up routes and the mode over
// stored values, and a live sequence of ducks and restores on the default output device.

#include "recording/AudioDucker.h"

#include <QString>

#include <functional>
#include <optional>
#include <vector>

namespace quillon {

using LineSink = std::function<void(const QString& line)>;
// Runs the main loop (or virtual time) for the given seconds, so timers and queued work run.
using Wait = std::function<void(double seconds)>;

struct DuckRouteCase
{
    QString name;
    AudioDucker::Route route;
    AudioDucker::Action expected;
};
const std::vector<DuckRouteCase>& duckRouteCases();

struct DuckModeCase
{
    std::optional<QString> stored;
    AudioDucker::Mode expected;
};
const std::vector<DuckModeCase>& duckModeCases();

// "耳机 → 调低" or "外放 → 静音".
QString actionText(AudioDucker::Action action);
// A four-character code as printed: its characters trimmed, "?" when not ASCII, "不明" for 0.
QString codeText(platform::FourCharCode code);

// Prints the case lines, the settings and the devices; true when every case held.
bool runDuckRouteCheck(AudioDucker& ducker, const LineSink& print);
// The live sequence on the default output; leaves the device's volume and mute as found.
std::vector<QString> duckReport(AudioDucker& ducker, const Wait& wait);

} // namespace quillon
