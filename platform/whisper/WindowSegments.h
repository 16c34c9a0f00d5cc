#pragma once

#include <vector>

namespace quillon::whisper {

struct SpecialTokens;

// A segment found between two timestamp tokens, times in seconds from the window's start.
struct WindowSegment
{
    double start = 0;
    double end = 0;
    std::vector<int> textTokens;
};

struct WindowSegments
{
    std::vector<WindowSegment> segments;
    double advanceSeconds = 0; // where the next window starts, from this window's start
};

// Turns a window's sampled tokens into segments and decides how far to seek.
//
// "<|t0|> text <|t1|>" is one segment. When the window ends inside a segment (a start without
// its end, or the tokens ran out), that segment is left out and the next window starts at its
// start time; otherwise the next window starts after this one. Tokens without any complete
// pair make one segment over the whole window. In a window that does not end its chunk
// (`lastWindow` false) a segment starting within clipSeconds of the window's end is left to
// the next window as well.
WindowSegments splitWindow(const std::vector<int>& tokens, const SpecialTokens& special,
                           double windowSeconds, bool lastWindow, double clipSeconds);

} // namespace quillon::whisper
