#include "platform/whisper/WindowSegments.h"

#include "platform/whisper/SpecialTokens.h"

#include <algorithm>

namespace quillon::whisper {

WindowSegments splitWindow(const std::vector<int>& tokens, const SpecialTokens& special,
                           double windowSeconds, bool lastWindow, double clipSeconds)
{
    auto seconds = [&](int token) {
        return (token - special.timestampBegin) * SpecialTokens::kSecondsPerTimestamp;
    };
    WindowSegments result;
    // The start of the segment being read; negative when none is open.
    double openStart = -1;
    std::vector<int> text;
    std::vector<int> allText;
    double lastTime = 0;
    for (int token : tokens) {
        if (!special.isTimestamp(token)) {
            text.push_back(token);
            allText.push_back(token);
            continue;
        }
        lastTime = seconds(token);
        if (openStart >= 0 && !text.empty()) {
            result.segments.push_back({openStart, seconds(token), text});
            openStart = -1;
        } else {
            openStart = seconds(token);
        }
        text.clear();
    }

    result.advanceSeconds = windowSeconds;
    if (result.segments.empty()) {
        if (!allText.empty())
            result.segments.push_back(
                {0.0, lastTime > 0 ? std::min(lastTime, windowSeconds) : windowSeconds, allText});
        return result;
    }
    if (openStart > 0)
        result.advanceSeconds = std::min(windowSeconds, openStart);
    if (!lastWindow) {
        const double clipFrom = windowSeconds - clipSeconds;
        auto clipped = std::find_if(result.segments.begin(), result.segments.end(),
                                    [&](const WindowSegment& s) { return s.start >= clipFrom; });
        if (clipped != result.segments.end() && clipped->start > 0) {
            result.advanceSeconds = std::min(result.advanceSeconds, clipped->start);
            result.segments.erase(clipped, result.segments.end());
        }
    }
    for (WindowSegment& segment : result.segments) {
        segment.start = std::min(segment.start, windowSeconds);
        segment.end = std::clamp(segment.end, segment.start, windowSeconds);
    }
    return result;
}

} // namespace quillon::whisper
