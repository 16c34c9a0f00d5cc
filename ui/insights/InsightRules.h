#pragma once
// What the insights page and the share cards work out from the statistics before drawing: which
// parts show, speeds and bar lengths, the calendar's weeks and shades, the pasted share, and the
// page's state. Pure functions of their arguments.

#include "history/InsightStats.h"

#include <cstdint>
#include <optional>

namespace quillon::ui::insights {

// Speaking in the range counts once there are 20 seconds of talk with at least one word.
inline constexpr double kLeastTalkSeconds = 20;
// Typing must take this many times the talking time before dictation is called faster.
inline constexpr double kLeastFasterRatio = 1.05;
inline constexpr double kLeastSavedLineSeconds = 30;

// Halves away from zero, as every shown whole number.
std::int64_t rounded(double value);

bool hasTalk(const history::InsightStats& stats);
// Words per minute while talking; 0 without enough talk.
double speakingSpeed(const history::InsightStats& stats);
// The same words per minute of the time typing them would take; 0 without a typing time.
double typingSpeed(const history::InsightStats& stats);
// Enough talk and a typing time, so the two speeds can be compared.
bool comparesSpeeds(const history::InsightStats& stats);
// Typing would have taken at least 1.05 times as long: the "faster" line and pill.
bool fasterThanTyping(const history::InsightStats& stats);
bool showsSavedLine(const history::InsightStats& stats);

// A speed bar's length in a track: in proportion to the larger speed, at least 6 points.
inline constexpr double kLeastSpeedBar = 6;
double speedBarWidth(double speed, double top, double trackWidth);

enum class PageContent { loading, empty, emptyWeek, cards };
PageContent pageContent(bool loaded, bool usageEmpty, const history::InsightStats& stats);
// The share button works once the history has loaded and the range holds a recording.
bool sharingReady(bool loaded, const history::InsightStats& stats);

// Weeks of an activity grid of `width` points: as many as fit, 6 to 53.
inline constexpr int kLeastWeeks = 6;
inline constexpr int kMostWeeks = 53;
int calendarWeekCount(double width, double labelWidth, double cell, double gap);
// The opacity of a day's shade for its share of the busiest day.
double levelOpacity(double ratio);

// Pasted results among pasted and copied ones; none when there are neither.
std::optional<double> pastedShare(std::int64_t pasted, std::int64_t copied);
// Pointing actions and screenshots per recording (per one when there are none).
double pointsPerRecording(const history::InsightStats& stats);

} // namespace quillon::ui::insights
