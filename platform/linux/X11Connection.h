#pragma once
// The process's connection to the X server that DISPLAY names, the one the desktop's reads use
// (X11Clients.h; its owners are in platform/DesktopConnection.h). xcb waits for the server's
// greeting without a deadline, so the connection is made on a thread of its own from
// construction on, and a read waits for it only until its own deadline; the first read after it
// joins that thread. Destroying the connection ends a connect still under way (shutting its
// socket down), joins the thread and closes the connection.
//
// Threading: use() from any thread, one read at a time; destroy it once no read can come.

#include "core/Executor.h"
#include "core/SharedResult.h"
#include "platform/linux/X11ServerSocket.h"

#include <QByteArray>

#include <xcb/xcb.h>

#include <functional>
#include <map>
#include <mutex>
#include <thread>

namespace quillon::platform {

class X11Connection
{
public:
    X11Connection();
    ~X11Connection();
    X11Connection(const X11Connection&) = delete;
    X11Connection& operator=(const X11Connection&) = delete;

    // The connection as one read has it, while it holds it.
    struct Open
    {
        xcb_connection_t* connection;
        xcb_window_t root; // of the screen DISPLAY names
        // The atoms interned so far, by name, kept for the reads that come after.
        std::map<QByteArray, xcb_atom_t>& atoms;
    };
    using Read = std::function<void(Open&)>;

    // Runs `read` on the open connection, holding it for the read; false without running it when
    // there is no connection within `wait` (no display, a server that did not greet in time, or a
    // connection that broke).
    bool use(Seconds wait, const Read& read);

    // The connection in place: the application's services' or a scoped one. None in place ends
    // the process.
    static X11Connection& inPlace();

private:
    void connect();

    X11ServerSocket m_server;
    SharedResult<xcb_connection_t*> m_opened;
    int m_screen = 0;  // the screen DISPLAY names, set before m_opened is settled
    std::mutex m_lock; // guards the use of the connection, m_atoms and joining m_connecting
    std::map<QByteArray, xcb_atom_t> m_atoms;
    std::thread m_connecting; // last: it starts once the members above are built
};

} // namespace quillon::platform
