#include "bench/WindowFrames.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xdamage.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <thread>

namespace quillon::bench {

namespace {

// Damage a paint sends within this many milliseconds of its first belongs to the same frame.
constexpr unsigned long kSameFrameMs = 4;
// The server answers a property change at once; a busy machine may take this long.
constexpr auto kClockLimit = std::chrono::seconds(5);
constexpr auto kClockPoll = std::chrono::milliseconds(1);

// Qt writes WM_NAME as UTF8_STRING, which XFetchName does not read: the bytes, whatever their type.
bool titled(Display* x, Window window, const char* title)
{
    XTextProperty name{};
    if (!XGetTextProperty(x, window, &name, XA_WM_NAME) || !name.value)
        return false;
    const bool match =
        name.nitems == std::strlen(title) && std::memcmp(name.value, title, name.nitems) == 0;
    XFree(name.value);
    return match;
}

// The window manager puts each top-level window in a frame of its own: searched a few levels deep.
Window findTitled(Display* x, Window under, const char* title, int depth)
{
    if (titled(x, under, title))
        return under;
    if (depth == 0)
        return None;
    Window root = None, parent = None, *children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(x, under, &root, &parent, &children, &count))
        return None;
    Window found = None;
    for (unsigned i = 0; i < count && found == None; ++i)
        found = findTitled(x, children[i], title, depth - 1);
    if (children)
        XFree(children);
    return found;
}

constexpr int kSearchDepth = 3;

// A window that goes while the search reads it (a tooltip, a menu) is passed over rather than
// ending the bench, as Xlib's own handler would.
int passOver(Display*, XErrorEvent*)
{
    return 0;
}

Window findTopLevel(Display* x, const char* title)
{
    XSync(x, False);
    const auto previous = XSetErrorHandler(passOver);
    const Window found = findTitled(x, DefaultRootWindow(x), title, kSearchDepth);
    XSync(x, False);
    XSetErrorHandler(previous);
    return found;
}

double percentile(std::vector<double> sorted, double share)
{
    if (sorted.empty())
        return 0;
    const auto at = std::size_t(std::min(double(sorted.size() - 1), share * double(sorted.size())));
    return sorted[at];
}

} // namespace

std::unique_ptr<WindowFrames> WindowFrames::watch(Display* x, const char* title)
{
    int eventBase = 0, errorBase = 0;
    if (!XDamageQueryExtension(x, &eventBase, &errorBase))
        return nullptr;
    const Window window = findTopLevel(x, title);
    if (window == None)
        return nullptr;
    // Every rectangle as it comes, rather than one report until it is cleared: the bench does not
    // read while it holds the key, and the frames of that time must not merge into one.
    const Damage damage = XDamageCreate(x, window, XDamageReportRawRectangles);
    const Window clock = XCreateSimpleWindow(x, DefaultRootWindow(x), 0, 0, 1, 1, 0, 0, 0);
    XSelectInput(x, clock, PropertyChangeMask);
    XSync(x, False);
    return std::unique_ptr<WindowFrames>(
        new WindowFrames(x, window, damage, eventBase + XDamageNotify, clock));
}

WindowFrames::WindowFrames(Display* x, unsigned long window, unsigned long damage, int damageEvent,
                           unsigned long clockWindow)
    : m_x(x)
    , m_window(window)
    , m_damage(damage)
    , m_damageEvent(damageEvent)
    , m_clockWindow(clockWindow)
{
}

WindowFrames::~WindowFrames()
{
    XDamageDestroy(m_x, m_damage);
    XDestroyWindow(m_x, m_clockWindow);
    XSync(m_x, False);
}

void WindowFrames::collect()
{
    while (XPending(m_x) > 0) {
        XEvent event;
        XNextEvent(m_x, &event);
        if (event.type == m_damageEvent) {
            const auto& notify = reinterpret_cast<const XDamageNotifyEvent&>(event);
            if (notify.drawable == m_window)
                m_damageTimes.push_back(notify.timestamp);
        } else if (event.type == PropertyNotify && event.xproperty.window == m_clockWindow) {
            m_clockAnswer = event.xproperty.time;
            m_clockAnswered = true;
        }
    }
}

unsigned long WindowFrames::serverTime()
{
    m_clockAnswered = false;
    const unsigned char nothing = 0;
    XChangeProperty(m_x, m_clockWindow, XA_WM_NAME, XA_STRING, 8, PropModeReplace, &nothing, 0);
    XFlush(m_x);
    const auto limit = std::chrono::steady_clock::now() + kClockLimit;
    while (!m_clockAnswered && std::chrono::steady_clock::now() < limit) {
        collect();
        if (!m_clockAnswered)
            std::this_thread::sleep_for(kClockPoll);
    }
    return m_clockAnswer;
}

FrameFigures WindowFrames::between(unsigned long from, unsigned long to, double tickMs)
{
    collect();
    std::vector<unsigned long> frames;
    for (const unsigned long time : m_damageTimes) {
        if (time < from || time > to)
            continue;
        if (frames.empty() || time - frames.back() > kSameFrameMs)
            frames.push_back(time);
    }
    FrameFigures figures;
    figures.frames = int(frames.size());
    std::vector<double> intervals;
    for (std::size_t i = 1; i < frames.size(); ++i)
        intervals.push_back(double(frames[i] - frames[i - 1]));
    std::sort(intervals.begin(), intervals.end());
    figures.medianMs = percentile(intervals, 0.5);
    figures.p95Ms = percentile(intervals, 0.95);
    figures.longestMs = intervals.empty() ? 0 : intervals.back();
    figures.missed = int(std::count_if(intervals.begin(), intervals.end(),
                                       [&](double interval) { return interval > 2 * tickMs; }));
    return figures;
}

} // namespace quillon::bench
