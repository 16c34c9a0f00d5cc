#include "platform/linux/X11Clients.h"

#include "platform/linux/X11ClientPid.h"
#include "platform/linux/X11Connection.h"
#include "platform/Process.h"

#include <QByteArray>
#include <QHash>
#include <QList>

#include <xcb/xcb.h>
#include <xcb/xcbext.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <map>
#include <memory>
#include <mutex>

#include <poll.h>
#include <unistd.h>

namespace quillon::platform {

namespace {

using Clock = std::chrono::steady_clock;

class Deadline
{
public:
    explicit Deadline(std::chrono::milliseconds span)
        : m_end(Clock::now() + span)
    {
    }
    Clock::duration remaining() const { return std::max(m_end - Clock::now(), Clock::duration{}); }
    int remainingMs() const
    {
        return int(std::chrono::ceil<std::chrono::milliseconds>(remaining()).count());
    }

private:
    Clock::time_point m_end;
};

struct FreeReply
{
    void operator()(void* reply) const { std::free(reply); }
};
using PropertyReply = std::unique_ptr<xcb_get_property_reply_t, FreeReply>;

// Reads from the open connection, each waiting at most until one deadline.
class Reader
{
public:
    Reader(X11Connection::Open& open, const Deadline& deadline)
        : m_atoms(open.atoms)
        , m_connection(open.connection)
        , m_deadline(deadline)
    {
    }

    // The atom of a name some client has used; XCB_ATOM_NONE when none has (then no window
    // carries the property) or the server did not answer.
    xcb_atom_t atom(const QByteArray& name)
    {
        if (const auto known = m_atoms.find(name); known != m_atoms.end())
            return known->second;
        const xcb_intern_atom_cookie_t cookie =
            xcb_intern_atom(m_connection, 1, uint16_t(name.size()), name.constData());
        std::unique_ptr<xcb_intern_atom_reply_t, FreeReply> reply(
            static_cast<xcb_intern_atom_reply_t*>(await(cookie.sequence)));
        if (!reply || reply->atom == XCB_ATOM_NONE)
            return XCB_ATOM_NONE;
        m_atoms.emplace(name, reply->atom);
        return reply->atom;
    }

    xcb_get_property_cookie_t request(xcb_window_t window, xcb_atom_t property, xcb_atom_t type)
    {
        constexpr uint32_t kWholeValue = 1u << 16; // in 32-bit units
        return xcb_get_property(m_connection, 0, window, property, type, 0, kWholeValue);
    }

    PropertyReply property(xcb_get_property_cookie_t cookie)
    {
        return PropertyReply(static_cast<xcb_get_property_reply_t*>(await(cookie.sequence)));
    }

    std::optional<xcb_res_query_client_ids_cookie_t> requestPid(xcb_window_t window)
    {
        return requestClientPid(m_connection, window);
    }

    std::optional<qint64> pid(const std::optional<xcb_res_query_client_ids_cookie_t>& cookie)
    {
        if (!cookie)
            return std::nullopt;
        std::unique_ptr<xcb_res_query_client_ids_reply_t, FreeReply> reply(
            static_cast<xcb_res_query_client_ids_reply_t*>(await(cookie->sequence)));
        return clientPidIn(reply.get());
    }

    // The window with the keyboard focus; none when the focus is nowhere or follows the pointer.
    std::optional<xcb_window_t> focusWindow()
    {
        std::unique_ptr<xcb_get_input_focus_reply_t, FreeReply> reply(
            static_cast<xcb_get_input_focus_reply_t*>(
                await(xcb_get_input_focus(m_connection).sequence)));
        if (!reply || reply->focus == XCB_NONE || reply->focus == XCB_INPUT_FOCUS_POINTER_ROOT)
            return std::nullopt;
        return reply->focus;
    }

    std::optional<xcb_window_t> parent(xcb_window_t window)
    {
        std::unique_ptr<xcb_query_tree_reply_t, FreeReply> reply(
            static_cast<xcb_query_tree_reply_t*>(
                await(xcb_query_tree(m_connection, window).sequence)));
        if (!reply)
            return std::nullopt;
        return reply->parent;
    }

    // Sends a client message to the root window, where the window manager hears it.
    void sendToWindowManager(xcb_window_t root, const xcb_client_message_event_t& message)
    {
        xcb_send_event(m_connection, 0, root,
                       XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                       reinterpret_cast<const char*>(&message));
        xcb_flush(m_connection);
    }

    // True once a reply did not come by the deadline (or the connection broke): what was read
    // may lack windows that are there. A window that is gone answers with an error, not this.
    bool gaveUp() const { return m_gaveUp; }

private:
    void* await(unsigned int sequence)
    {
        xcb_flush(m_connection);
        for (;;) {
            void* reply = nullptr;
            xcb_generic_error_t* error = nullptr;
            if (xcb_poll_for_reply(m_connection, sequence, &reply, &error)) {
                std::free(error);
                return reply;
            }
            const int left = m_deadline.remainingMs();
            if (left == 0 || xcb_connection_has_error(m_connection)) {
                xcb_discard_reply(m_connection, sequence);
                m_gaveUp = true;
                return nullptr;
            }
            pollfd readable{xcb_get_file_descriptor(m_connection), POLLIN, 0};
            ::poll(&readable, 1, left);
        }
    }

    std::map<QByteArray, xcb_atom_t>& m_atoms;
    xcb_connection_t* m_connection;
    const Deadline& m_deadline;
    bool m_gaveUp = false;
};

std::vector<uint32_t> cardinals(const PropertyReply& reply)
{
    if (!reply || reply->format != 32)
        return {};
    const auto* values = static_cast<const uint32_t*>(xcb_get_property_value(reply.get()));
    return {values, values + xcb_get_property_value_length(reply.get()) / 4};
}

QByteArray bytes(const PropertyReply& reply)
{
    if (!reply || reply->format != 8)
        return {};
    return QByteArray(static_cast<const char*>(xcb_get_property_value(reply.get())),
                      xcb_get_property_value_length(reply.get()));
}

// What a top-level window says of its client, and the server of it.
struct ClientFacts
{
    qint64 pid = 0;
    QString instance;      // the first part of WM_CLASS
    QString windowClass;   // its second part, else the first
    QString applicationId; // _GTK_APPLICATION_ID: the desktop-file id of a GApplication
    QByteArray machine;
    // An application window of the task bar's (a normal window or a dialog, not kept off the
    // task bar), rather than a panel, a dock, a tool palette, a splash or a notification.
    bool regularWindow = true;
};

// The window types of EWMH that make an application window; a window of no type is one.
const QByteArray kRegularWindowTypes[] = {"_NET_WM_WINDOW_TYPE_NORMAL",
                                          "_NET_WM_WINDOW_TYPE_DIALOG"};

void readWindowClass(const QByteArray& wmClass, ClientFacts& facts)
{
    // "instance\0class\0"
    const QList<QByteArray> parts = wmClass.split('\0');
    facts.instance = QString::fromLocal8Bit(parts.value(0));
    const QByteArray windowClass = parts.value(1);
    facts.windowClass =
        windowClass.isEmpty() ? facts.instance : QString::fromLocal8Bit(windowClass);
}

// The names each reported id was seen with, for alsoKnownAs. One entry per application a
// window showed while the process ran.
struct SeenNames
{
    std::mutex lock; // guards byId
    std::map<QString, QStringList> byId;
};

SeenNames& seenNames()
{
    static SeenNames* const seen = new SeenNames; // never destroyed: any thread may ask at exit
    return *seen;
}

void rememberNames(const ClientFacts& facts)
{
    SeenNames& seen = seenNames();
    std::lock_guard held(seen.lock);
    QStringList& names = seen.byId[facts.windowClass];
    for (const QString& name : {facts.instance, facts.applicationId}) {
        if (!name.isEmpty() && name != facts.windowClass && !names.contains(name))
            names.append(name);
    }
}

QByteArray shortHostName(QByteArray name)
{
    if (const qsizetype dot = name.indexOf('.'); dot > 0)
        name.truncate(dot);
    return name.toLower();
}

// A client that names no machine is taken as local.
bool runsHere(const QByteArray& machine)
{
    if (machine.isEmpty())
        return true;
    static const QByteArray here = [] {
        char name[256] = {};
        return ::gethostname(name, sizeof name - 1) == 0 ? shortHostName(name) : QByteArray();
    }();
    return shortHostName(machine) == here;
}

// Whether a window of these _NET_WM_WINDOW_TYPE and _NET_WM_STATE values is an application
// window: its first known type says what it is, and skip-taskbar keeps any window off the bar.
bool isRegularWindow(Reader& reader, const std::vector<uint32_t>& types,
                     const std::vector<uint32_t>& states)
{
    const xcb_atom_t skipTaskbar = reader.atom("_NET_WM_STATE_SKIP_TASKBAR");
    if (skipTaskbar != XCB_ATOM_NONE &&
        std::find(states.begin(), states.end(), skipTaskbar) != states.end())
        return false;
    if (types.empty())
        return true;
    for (const QByteArray& regular : kRegularWindowTypes) {
        if (reader.atom(regular) == types.front())
            return true;
    }
    return false;
}

std::vector<ClientFacts> factsOf(Reader& reader, const std::vector<uint32_t>& windows)
{
    // An atom no client has used names a property no window carries.
    const xcb_atom_t pidAtom = reader.atom("_NET_WM_PID");
    const xcb_atom_t applicationIdAtom = reader.atom("_GTK_APPLICATION_ID");
    const xcb_atom_t utf8 = reader.atom("UTF8_STRING");
    const xcb_atom_t typeAtom = reader.atom("_NET_WM_WINDOW_TYPE");
    const xcb_atom_t stateAtom = reader.atom("_NET_WM_STATE");
    struct Pending
    {
        std::optional<xcb_get_property_cookie_t> pid, applicationId, type, state;
        xcb_get_property_cookie_t wmClass, machine;
        std::optional<xcb_res_query_client_ids_cookie_t> clientPid;
    };
    auto requestIf = [&reader](xcb_window_t window, xcb_atom_t property, xcb_atom_t type) {
        return property == XCB_ATOM_NONE || type == XCB_ATOM_NONE
                   ? std::nullopt
                   : std::optional(reader.request(window, property, type));
    };
    auto read = [&reader](const std::optional<xcb_get_property_cookie_t>& cookie) {
        return cookie ? reader.property(*cookie) : PropertyReply();
    };
    // Asked all at once, so the listing waits for one answer from the server, not one a window.
    // The server is asked for every client's process too: a window need not say it.
    std::vector<Pending> pending;
    pending.reserve(windows.size());
    for (const uint32_t window : windows) {
        pending.push_back({requestIf(window, pidAtom, XCB_ATOM_CARDINAL),
                           requestIf(window, applicationIdAtom, utf8),
                           requestIf(window, typeAtom, XCB_ATOM_ATOM),
                           requestIf(window, stateAtom, XCB_ATOM_ATOM),
                           reader.request(window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING),
                           reader.request(window, XCB_ATOM_WM_CLIENT_MACHINE, XCB_ATOM_STRING),
                           reader.requestPid(window)});
    }
    std::vector<ClientFacts> facts;
    facts.reserve(windows.size());
    for (const Pending& asked : pending) {
        ClientFacts client;
        const std::vector<uint32_t> pid = cardinals(read(asked.pid));
        const std::optional<qint64> clientPid = reader.pid(asked.clientPid);
        client.pid = !pid.empty() ? qint64(pid.front()) : clientPid.value_or(0);
        readWindowClass(bytes(reader.property(asked.wmClass)), client);
        client.applicationId = QString::fromUtf8(bytes(read(asked.applicationId)));
        client.machine = bytes(reader.property(asked.machine));
        client.regularWindow =
            isRegularWindow(reader, cardinals(read(asked.type)), cardinals(read(asked.state)));
        facts.push_back(std::move(client));
    }
    return facts;
}

// The one description of a window's application, for the front one and the running ones.
std::optional<RunningApplication> applicationOf(const ClientFacts& facts)
{
    if (facts.pid <= 0 || !runsHere(facts.machine))
        return std::nullopt;
    rememberNames(facts);
    // A process with only panels, docks or palettes is an accessory of the desktop, as a
    // menu-bar program is on the other platform: it never comes to the front of the task bar.
    return RunningApplication{.bundleId = facts.windowClass,
                              .pid = facts.pid,
                              .localizedName = facts.windowClass,
                              .policy = facts.regularWindow
                                            ? RunningApplication::Policy::Regular
                                            : RunningApplication::Policy::Accessory,
                              .launchDate = process::startedAt(facts.pid)};
}

// The source of an activation request the user made, as a task bar sends it (EWMH's "pager"):
// a window manager that keeps applications from taking the focus lets it through.
constexpr uint32_t kSourceIsTheUser = 2;

bool hasName(const ClientFacts& facts, const QString& applicationId)
{
    for (const QString& name : {facts.windowClass, facts.instance, facts.applicationId}) {
        if (!name.isEmpty() && name.compare(applicationId, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

// Runs read on the connection in place; none when there is no connection by the deadline or a
// reply did not come in time.
template<typename Result, typename Read> std::optional<Result> withReader(Read read)
{
    const Deadline deadline(kX11ReadDeadline);
    std::optional<Result> result;
    X11Connection::inPlace().use(deadline.remaining(), [&](X11Connection::Open& open) {
        Reader reader(open, deadline);
        Result answer = read(reader, open.root);
        if (!reader.gaveUp())
            result = std::move(answer);
    });
    return result;
}

} // namespace

std::optional<std::vector<RunningApplication>> readX11RunningApplications()
{
    return withReader<std::vector<RunningApplication>>([](Reader& reader, xcb_window_t root) {
        std::vector<RunningApplication> running;
        const xcb_atom_t clientList = reader.atom("_NET_CLIENT_LIST");
        if (clientList == XCB_ATOM_NONE)
            return running;
        const std::vector<uint32_t> windows =
            cardinals(reader.property(reader.request(root, clientList, XCB_ATOM_WINDOW)));
        // A process is regular once any of its windows is an application window.
        QHash<qint64, std::size_t> listed;
        for (const ClientFacts& facts : factsOf(reader, windows)) {
            const std::optional<RunningApplication> application = applicationOf(facts);
            if (!application)
                continue;
            if (const auto known = listed.constFind(application->pid); known != listed.cend()) {
                if (application->policy == RunningApplication::Policy::Regular)
                    running[*known].policy = RunningApplication::Policy::Regular;
                continue;
            }
            listed.insert(application->pid, running.size());
            running.push_back(*application);
        }
        return running;
    });
}

std::vector<RunningApplication> x11RunningApplications()
{
    return readX11RunningApplications().value_or(std::vector<RunningApplication>());
}

QStringList x11NamesOf(const QString& bundleId)
{
    SeenNames& seen = seenNames();
    std::lock_guard held(seen.lock);
    const auto found = seen.byId.find(bundleId);
    return found == seen.byId.end() ? QStringList() : found->second;
}

std::optional<RunningApplication> x11ActiveApplication()
{
    const auto active =
        withReader<std::optional<RunningApplication>>([](Reader& reader, xcb_window_t root) {
            const xcb_atom_t activeWindow = reader.atom("_NET_ACTIVE_WINDOW");
            if (activeWindow == XCB_ATOM_NONE)
                return std::optional<RunningApplication>();
            const std::vector<uint32_t> window =
                cardinals(reader.property(reader.request(root, activeWindow, XCB_ATOM_WINDOW)));
            if (window.empty() || window.front() == XCB_WINDOW_NONE)
                return std::optional<RunningApplication>();
            const std::vector<ClientFacts> facts = factsOf(reader, {window.front()});
            if (facts.empty())
                return std::optional<RunningApplication>();
            // What the user made active is in front of the task bar, whatever window it was.
            std::optional<RunningApplication> front = applicationOf(facts.front());
            if (front)
                front->policy = RunningApplication::Policy::Regular;
            return front;
        });
    return active.value_or(std::nullopt);
}

bool x11FocusInNotification()
{
    // A toolkit may focus a child of its top-level window; window managers that reparent put
    // frames above it. Both are a few levels at most.
    constexpr int kMostLevels = 8;
    const auto inNotification = withReader<bool>([](Reader& reader, xcb_window_t root) {
        const xcb_atom_t typeAtom = reader.atom("_NET_WM_WINDOW_TYPE");
        if (typeAtom == XCB_ATOM_NONE)
            return false;
        const std::array<xcb_atom_t, 2> notifications = {
            reader.atom("_NET_WM_WINDOW_TYPE_NOTIFICATION"),
            reader.atom("_KDE_NET_WM_WINDOW_TYPE_CRITICAL_NOTIFICATION")};
        std::optional<xcb_window_t> window = reader.focusWindow();
        for (int level = 0;
             window && *window != root && *window != XCB_WINDOW_NONE && level < kMostLevels;
             ++level) {
            const std::vector<uint32_t> types =
                cardinals(reader.property(reader.request(*window, typeAtom, XCB_ATOM_ATOM)));
            if (!types.empty()) {
                return std::any_of(types.begin(), types.end(), [&](uint32_t type) {
                    return type != XCB_ATOM_NONE &&
                           std::find(notifications.begin(), notifications.end(), type) !=
                               notifications.end();
                });
            }
            window = reader.parent(*window);
        }
        return false;
    });
    return inNotification.value_or(false);
}

bool x11ActivateApplication(const QString& applicationId)
{
    // Told apart from the read's outcome: a reply that comes late after the message went out
    // must not make the caller start the application as well.
    bool sent = false;
    withReader<bool>([&applicationId, &sent](Reader& reader, xcb_window_t root) {
        const xcb_atom_t stacking = reader.atom("_NET_CLIENT_LIST_STACKING");
        const xcb_atom_t activeWindow = reader.atom("_NET_ACTIVE_WINDOW");
        if (stacking == XCB_ATOM_NONE || activeWindow == XCB_ATOM_NONE)
            return false;
        // Bottom to top: the last window of the application is its frontmost.
        const std::vector<uint32_t> windows =
            cardinals(reader.property(reader.request(root, stacking, XCB_ATOM_WINDOW)));
        const std::vector<ClientFacts> facts = factsOf(reader, windows);
        for (std::size_t index = facts.size(); index-- > 0;) {
            if (!hasName(facts[index], applicationId) || !runsHere(facts[index].machine))
                continue;
            xcb_client_message_event_t message{};
            message.response_type = XCB_CLIENT_MESSAGE;
            message.format = 32;
            message.window = windows[index];
            message.type = activeWindow;
            message.data.data32[0] = kSourceIsTheUser;
            message.data.data32[1] = XCB_CURRENT_TIME;
            reader.sendToWindowManager(root, message);
            sent = true;
            return true;
        }
        return false;
    });
    return sent;
}

} // namespace quillon::platform
