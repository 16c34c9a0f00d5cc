#pragma once
// The process of the X11 client that made a window, from the X-Resource extension: the server
// knows the process id of every client connected through a local socket, whether or not its
// windows say it (_NET_WM_PID, which Tk, Xt applications and clipboard readers' windows lack).
// Clients on other hosts, and servers without the extension, give none.

#include <QtGlobal>

#include <xcb/res.h>
#include <xcb/xcb.h>

#include <optional>

namespace quillon::platform {

// Whether the server has the extension. The first call on a connection waits for the server's
// answer (make it where waiting is harmless, as the connection opens); later calls do not.
bool hasClientPids(xcb_connection_t* connection);
// The question, sent without waiting for the answer; none when the server lacks the extension.
std::optional<xcb_res_query_client_ids_cookie_t> requestClientPid(xcb_connection_t* connection,
                                                                  xcb_window_t window);
// The process id in the answer, when it holds one.
std::optional<qint64> clientPidIn(const xcb_res_query_client_ids_reply_t* reply);

} // namespace quillon::platform
