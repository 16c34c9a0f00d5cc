#pragma once
// The frames a window of another program shows, seen from outside as the X server sees them: each
// paint reaches the server as damage to the window, and the server stamps every damage event
// with its own clock. A bench that holds the talk key reads from them how smoothly the pill
// moved while the program worked, with nothing in the program that measures itself.

#include <memory>
#include <vector>

// Xlib's display; its header stays out of Qt's way (it defines macros Qt's headers use as names).
typedef struct _XDisplay Display;

namespace quillon::bench {

struct FrameFigures
{
    int frames = 0;
    double medianMs = 0;
    double p95Ms = 0;
    double longestMs = 0;
    // Intervals longer than two of the window's own ticks: a frame the viewer saw missing.
    int missed = 0;
};

class WindowFrames
{
public:
    // Watches the top-level window of that title; none when there is no such window or the
    // server has no Damage extension.
    static std::unique_ptr<WindowFrames> watch(Display* x, const char* title);
    ~WindowFrames();
    WindowFrames(const WindowFrames&) = delete;
    WindowFrames& operator=(const WindowFrames&) = delete;

    // The server's clock now, in its milliseconds: a moment the frames can be set against. The
    // requests sent before it on the same connection (a key pressed with XTest) came before it.
    unsigned long serverTime();

    // The frames shown in [from, to] of the server's clock, `tickMs` the window's own interval.
    FrameFigures between(unsigned long from, unsigned long to, double tickMs);

private:
    WindowFrames(Display* x, unsigned long window, unsigned long damage, int damageEvent,
                 unsigned long clockWindow);
    // Reads every event that has arrived: the frames and the clock's answers.
    void collect();

    Display* m_x;
    unsigned long m_window;
    unsigned long m_damage;
    int m_damageEvent;
    unsigned long m_clockWindow; // a window of the bench's own, whose property changes tell time
    unsigned long m_clockAnswer = 0;
    bool m_clockAnswered = false;
    // When the server took damage to the window: one paint may send several rectangles.
    std::vector<unsigned long> m_damageTimes;
};

} // namespace quillon::bench
