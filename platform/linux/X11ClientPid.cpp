#include "platform/linux/X11ClientPid.h"

namespace quillon::platform {

bool hasClientPids(xcb_connection_t* connection)
{
    const xcb_query_extension_reply_t* extension = xcb_get_extension_data(connection, &xcb_res_id);
    return extension && extension->present;
}

std::optional<xcb_res_query_client_ids_cookie_t> requestClientPid(xcb_connection_t* connection,
                                                                  xcb_window_t window)
{
    if (!hasClientPids(connection))
        return std::nullopt;
    const xcb_res_client_id_spec_t query{.client = window,
                                         .mask = XCB_RES_CLIENT_ID_MASK_LOCAL_CLIENT_PID};
    return xcb_res_query_client_ids(connection, 1, &query);
}

std::optional<qint64> clientPidIn(const xcb_res_query_client_ids_reply_t* reply)
{
    if (!reply)
        return std::nullopt;
    for (xcb_res_client_id_value_iterator_t value = xcb_res_query_client_ids_ids_iterator(reply);
         value.rem > 0; xcb_res_client_id_value_next(&value)) {
        // The query asks for the local process id alone, so each value the server gives is one.
        if (value.data->length >= sizeof(uint32_t)) {
            const uint32_t pid = *xcb_res_client_id_value_value(value.data);
            if (pid > 0)
                return qint64(pid);
        }
    }
    return std::nullopt;
}

} // namespace quillon::platform
