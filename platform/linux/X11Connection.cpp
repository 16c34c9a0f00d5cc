#include "platform/linux/X11Connection.h"

#include "platform/DesktopConnection.h"
#include "platform/linux/X11ClientPid.h"

namespace quillon::platform {

X11Connection::X11Connection()
    : m_connecting([this] { connect(); })
{
}

X11Connection::~X11Connection()
{
    m_server.shutDown(); // a connect still waiting for the server's greeting ends here
    std::lock_guard held(m_lock);
    if (m_connecting.joinable())
        m_connecting.join();
    // Settled before the thread ended.
    if (const std::optional<xcb_connection_t*> opened = m_opened.waitFor(Seconds{}); *opened)
        xcb_disconnect(*opened);
}

void X11Connection::connect()
{
    xcb_connection_t* connection = m_server.connect(m_screen);
    if (connection)
        hasClientPids(connection); // asked here, so that no read waits for it
    m_opened.succeed(connection);
}

bool X11Connection::use(Seconds wait, const Read& read)
{
    // The thread is the connection's own, which virtual time does not run: the real clock bounds
    // the wait.
    const std::optional<xcb_connection_t*> opened = m_opened.waitFor(wait);
    if (!opened)
        return false;
    std::lock_guard held(m_lock);
    if (m_connecting.joinable())
        m_connecting.join(); // it settled m_opened: all that is left is its return
    xcb_connection_t* connection = *opened;
    if (!connection || xcb_connection_has_error(connection))
        return false;
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection));
    for (int skipped = 0; skipped < m_screen && screens.rem > 1; ++skipped)
        xcb_screen_next(&screens);
    Open open{.connection = connection, .root = screens.data->root, .atoms = m_atoms};
    read(open);
    return true;
}

X11Connection& X11Connection::inPlace()
{
    return DesktopConnectionSlot::inPlace("X server connection");
}

std::unique_ptr<DesktopConnectionSlot> makeDesktopConnectionSlot()
{
    return std::make_unique<DesktopConnectionSlot>(
        [] { return std::make_shared<X11Connection>(); });
}

} // namespace quillon::platform
