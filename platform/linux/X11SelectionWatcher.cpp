#include "platform/linux/X11SelectionWatcher.h"

#include "platform/linux/X11ClientPid.h"

#include <QAbstractNativeEventFilter>
#include <QByteArray>
#include <QGuiApplication>
#include <QSocketNotifier>

#include <xcb/xcb.h>
// Xlib last: its macros (None, Bool, Status) must not reach the headers above.
#include "platform/linux/X11Errors.h"
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/Xfixes.h>

namespace quillon::platform {

namespace {

const char kClipboardName[] = "CLIPBOARD";
const char kPidProperty[] = "_NET_WM_PID";

} // namespace

// Lives on the main thread: Qt delivers native events there and the notifier fires there.
struct X11SelectionWatcher::State : QAbstractNativeEventFilter
{
    Display* display = nullptr;
    xcb_connection_t* qtConnection = nullptr;
    Atom clipboard = 0;
    Atom pidProperty = 0;
    int xfixesEventBase = 0;
    Window ownWindow = 0;
    qint64 foreign = 0;
    std::optional<xcb_window_t> pendingRequestor;
    std::unique_ptr<QSocketNotifier> notifier;

    ~State() override
    {
        if (qApp)
            qApp->removeNativeEventFilter(this);
        notifier.reset();
        if (display)
            XCloseDisplay(display);
    }

    void drain()
    {
        while (XPending(display) > 0) {
            XEvent event;
            XNextEvent(display, &event);
            if (event.type != xfixesEventBase + XFixesSelectionNotify)
                continue;
            const auto* notify = reinterpret_cast<const XFixesSelectionNotifyEvent*>(&event);
            if (notify->selection == clipboard && notify->owner != ownWindow)
                ++foreign;
        }
    }

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) override
    {
        if (eventType != "xcb_generic_event_t")
            return false;
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        if ((event->response_type & 0x7f) == XCB_SELECTION_REQUEST) {
            const auto* request = reinterpret_cast<const xcb_selection_request_event_t*>(event);
            if (request->selection == clipboard || request->selection == XCB_ATOM_PRIMARY)
                pendingRequestor = request->requestor;
        }
        return false; // Qt answers the request itself
    }

    // What the window says, else the process the server knows for its client: a reader's
    // requestor window rarely carries _NET_WM_PID.
    std::optional<qint64> pidOf(xcb_window_t window) const
    {
        const xcb_get_property_cookie_t cookie = xcb_get_property(
            qtConnection, 0, window, xcb_atom_t(pidProperty), XCB_ATOM_CARDINAL, 0, 1);
        const std::optional<xcb_res_query_client_ids_cookie_t> clientCookie =
            requestClientPid(qtConnection, window);
        xcb_generic_error_t* error = nullptr;
        xcb_get_property_reply_t* reply = xcb_get_property_reply(qtConnection, cookie, &error);
        free(error);
        std::optional<qint64> pid;
        if (reply && reply->format == 32 && xcb_get_property_value_length(reply) >= 4)
            pid = *static_cast<const quint32*>(xcb_get_property_value(reply));
        free(reply);
        if (!clientCookie)
            return pid;
        error = nullptr;
        xcb_res_query_client_ids_reply_t* client =
            xcb_res_query_client_ids_reply(qtConnection, *clientCookie, &error);
        free(error);
        if (!pid)
            pid = clientPidIn(client);
        free(client);
        return pid;
    }
};

std::unique_ptr<X11SelectionWatcher> X11SelectionWatcher::start()
{
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (!x11 || !x11->connection())
        return nullptr;
    auto state = std::make_unique<State>();
    state->qtConnection = x11->connection();
    state->display = x11::openDisplay();
    if (!state->display)
        return nullptr;
    int errorBase = 0;
    if (!XFixesQueryExtension(state->display, &state->xfixesEventBase, &errorBase))
        return nullptr;
    hasClientPids(state->qtConnection); // asked now, not while a reader waits for its answer
    state->clipboard = XInternAtom(state->display, kClipboardName, False);
    state->pidProperty = XInternAtom(state->display, kPidProperty, False);
    XFixesSelectSelectionInput(state->display, DefaultRootWindow(state->display), state->clipboard,
                               XFixesSetSelectionOwnerNotifyMask);
    XFlush(state->display);
    state->notifier =
        std::make_unique<QSocketNotifier>(ConnectionNumber(state->display), QSocketNotifier::Read);
    State* raw = state.get();
    QObject::connect(state->notifier.get(), &QSocketNotifier::activated, state->notifier.get(),
                     [raw] { raw->drain(); });
    qApp->installNativeEventFilter(raw);
    return std::unique_ptr<X11SelectionWatcher>(new X11SelectionWatcher(std::move(state)));
}

X11SelectionWatcher::X11SelectionWatcher(std::unique_ptr<State> state)
    : m_state(std::move(state))
{
}

X11SelectionWatcher::~X11SelectionWatcher() = default;

qint64 X11SelectionWatcher::foreignChanges()
{
    // The round trip makes the server deliver every owner change it made before answering.
    XSync(m_state->display, False);
    m_state->drain();
    return m_state->foreign;
}

void X11SelectionWatcher::noteOwnWrite()
{
    // Qt keeps one window for the clipboard; knowing it, the change events of this write (and
    // of earlier own writes still queued) are not counted as another client's.
    XSync(m_state->display, False);
    m_state->ownWindow = XGetSelectionOwner(m_state->display, m_state->clipboard);
    m_state->drain();
}

std::optional<qint64> X11SelectionWatcher::takeRequestorPid()
{
    const std::optional<xcb_window_t> requestor = std::exchange(m_state->pendingRequestor, {});
    if (!requestor)
        return std::nullopt;
    return m_state->pidOf(*requestor);
}

} // namespace quillon::platform
