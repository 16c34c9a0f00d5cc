/*
 * Decides from plain numbers what the insights views show and how large they draw it. hasTalk is
 * the gate for what depends on talking time, so a talking time of zero does not become a divisor;
 * comparesSpeeds adds the typing time, and fasterThanTyping builds on that. No state is kept, so
 * the functions can be called in any order.
 */
#include "ui/insights/InsightRules.h"

#include <algorithm>
#include <cmath>

namespace quillon::ui::insights {

namespace {

constexpr double kSecondsPerMinute = 60;

} // namespace

std::int64_t rounded(double value)
{
    return std::int64_t(std::llround(value));
}

bool hasTalk(const history::InsightStats& stats)
{
    return stats.talkSeconds >= kLeastTalkSeconds && stats.talkWords > 0;
}

double speakingSpeed(const history::InsightStats& stats)
{
    if (!hasTalk(stats))
        return 0;
    return double(stats.talkWords) / (stats.talkSeconds / kSecondsPerMinute);
}

double typingSpeed(const history::InsightStats& stats)
{
    // Only the typing time is tested, as it is the one divisor here: 100 words over 120 seconds
    // give 50.
    if (stats.typingSeconds <= 0)
        return 0;
    return double(stats.talkWords) / (stats.typingSeconds / kSecondsPerMinute);
}

bool comparesSpeeds(const history::InsightStats& stats)
{
    return hasTalk(stats) && stats.typingSeconds > 0;
}

bool fasterThanTyping(const history::InsightStats& stats)
{
    return comparesSpeeds(stats) && stats.typingSeconds / stats.talkSeconds >= kLeastFasterRatio;
}

bool showsSavedLine(const history::InsightStats& stats)
{
    return stats.savedSeconds >= kLeastSavedLineSeconds;
}

double speedBarWidth(double speed, double top, double trackWidth)
{
    // The floor of 1 under `top` avoids 0 / 0 when both speeds are 0. Speed 50 of 150 in a track
    // of 300 gives 100.
    return std::max(speed / std::max(1.0, top) * trackWidth, kLeastSpeedBar);
}

PageContent pageContent(bool loaded, bool usageEmpty, const history::InsightStats& stats)
{
    // An empty list means "not known yet" before loading and "nothing recorded" after it, so this
    // test must come first.
    if (!loaded && usageEmpty)
        return PageContent::loading;
    if (usageEmpty)
        return PageContent::empty;
    if (stats.recordings == 0)
        return PageContent::emptyWeek;
    return PageContent::cards;
}

bool sharingReady(bool loaded, const history::InsightStats& stats)
{
    return loaded && stats.recordings > 0;
}

int calendarWeekCount(double width, double labelWidth, double cell, double gap)
{
    // n columns have n - 1 gaps between them, so one gap is added before dividing: (400 - 30 + 3)
    // / (12 + 3) is 24.87, so 24 weeks.
    const double fitting = std::trunc((width - labelWidth + gap) / (cell + gap));
    // Also catches the infinity or NaN of a zero divisor before the cast to int.
    if (!std::isfinite(fitting) || fitting < kLeastWeeks + 1)
        return kLeastWeeks;
    return int(std::min<double>(fitting, kMostWeeks));
}

double levelOpacity(double ratio)
{
    // The limits are strict: exactly 0.33 falls to 0.42.
    if (ratio > 0.66)
        return 0.9;
    if (ratio > 0.33)
        return 0.65;
    if (ratio > 0.1)
        return 0.42;
    return 0.24;
}

std::optional<double> pastedShare(std::int64_t pasted, std::int64_t copied)
{
    if (pasted + copied < 1)
        return std::nullopt;
    return double(pasted) / double(pasted + copied);
}

double pointsPerRecording(const history::InsightStats& stats)
{
    return double(stats.points + stats.shots) / double(std::max<std::int64_t>(stats.recordings, 1));
}

} // namespace quillon::ui::insights
