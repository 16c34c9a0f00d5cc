#pragma once
// A connection to the X server that DISPLAY names, opened as xcb_connect opens it (the local
// socket, abstract or in /tmp/.X11-unix, or TCP; the MIT-MAGIC-COOKIE-1 of XAUTHORITY) but on a
// socket this object keeps, so that another thread can end the wait: xcb waits for the server's
// greeting for as long as the server takes and offers no way to cancel it. Once connected the
// connection is xcb's (over a duplicate of the socket); shutting the socket down ends it too.
//
// Threading: connect() on one thread; shutDown() from any thread, at any time.

#include <xcb/xcb.h>

#include <mutex>

namespace quillon::platform {

class X11ServerSocket
{
public:
    X11ServerSocket();
    ~X11ServerSocket();
    X11ServerSocket(const X11ServerSocket&) = delete;
    X11ServerSocket& operator=(const X11ServerSocket&) = delete;

    // Connects and waits for the server's greeting; none when the display cannot be reached, the
    // server refuses or the socket was shut down. The connection is the caller's to
    // xcb_disconnect; `screen` is the screen the display names.
    xcb_connection_t* connect(int& screen);
    // Ends a connect() under way, or one still to come, and the connection it made.
    void shutDown();

private:
    int openSocket(const char* host, int display);
    int openLocalSocket(int display);
    int waitForConnect(int socket);
    bool cancelled() const;

    int m_cancel = -1; // an eventfd, written by shutDown()
    std::mutex m_lock; // guards m_socket and m_shutDown
    int m_socket = -1;
    bool m_shutDown = false;
};

} // namespace quillon::platform
