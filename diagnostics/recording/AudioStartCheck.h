#pragma once
// "--audio-start-check": how long the recording takes to start after a stand-in key press, and
// how much audio is captured before a recogniser could be attached, in four series (two of them
// with the key-down screen-context read running alongside).

#include "core/Task.h"

#include <QString>

#include <functional>
#include <vector>

namespace quillon {

using LineSink = std::function<void(const QString& line)>;

// Starts the key-down screen-context read, as the application does at key down; the returned
// function waits for nothing and is called once the trial is over.
using ScreenContextStarter = std::function<std::function<void()>()>;

// False when there is no display or no microphone to measure with.
bool canMeasureAudioStart();
// The count argument: a whole decimal number with an optional sign; 4 otherwise.
int audioStartTrials(const std::optional<QString>& argument);

struct AudioStartSeries
{
    std::vector<long> toStart;      // press → t0
    std::vector<long> toFirstAudio; // press → first microphone buffer
    std::vector<long> beforeAttach; // first buffer → return of the start, 0 when later
};
// One series' line: "<label> 按下→录屏开始 [..] ms；按下→第一段声音 [..] ms；接上转写之前已录到的 [..] ms".
QString audioStartLine(const QString& label, const AudioStartSeries& series);

Task<int> runAudioStartCheck(int trials, ScreenContextStarter startRead, LineSink print);

} // namespace quillon
