#pragma once
// Watches the X11 CLIPBOARD selection beside Qt: on a connection of its own, XFixes reports
// every change of owner, so a change by another client is counted even before Qt hears of it;
// a native event filter on Qt's connection notes the window of each selection request, so a
// read can be attributed to the reading process: the one its window names (_NET_WM_PID), else
// the one the server knows for the window's client (X-Resource).

#include <QtGlobal>

#include <memory>
#include <optional>

namespace quillon::platform {

class X11SelectionWatcher
{
public:
    // None when the application does not run on X11 or XFixes is missing.
    static std::unique_ptr<X11SelectionWatcher> start();
    ~X11SelectionWatcher();

    // Changes of owner by other clients so far, after a round trip to the server.
    qint64 foreignChanges();
    // Notes that this process owns the selection now (right after Qt took it).
    void noteOwnWrite();
    // The process of the window whose selection request Qt is answering, when it is known;
    // consumed by the call.
    std::optional<qint64> takeRequestorPid();

    struct State;

private:
    explicit X11SelectionWatcher(std::unique_ptr<State> state);
    std::unique_ptr<State> m_state;
};

} // namespace quillon::platform
