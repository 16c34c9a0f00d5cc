#include "platform/linux/X11ClientWatcher.h"

#include "core/SharedResult.h"
#include "platform/linux/X11Clients.h"
#include "platform/linux/X11ServerSocket.h"

#include <xcb/xcb.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <thread>

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

namespace quillon::platform {

namespace {

bool sameApplication(const RunningApplication& one, const RunningApplication& other)
{
    return one.pid == other.pid && one.bundleId == other.bundleId;
}

bool contains(const std::vector<RunningApplication>& list, const RunningApplication& application)
{
    return std::any_of(list.begin(), list.end(), [&](const RunningApplication& each) {
        return sameApplication(each, application);
    });
}

xcb_atom_t internAtom(xcb_connection_t* connection, const char* name)
{
    const xcb_intern_atom_cookie_t cookie =
        xcb_intern_atom(connection, 0, uint16_t(std::strlen(name)), name);
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(connection, cookie, nullptr);
    const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    return atom;
}

xcb_window_t rootOf(xcb_connection_t* connection, int screenNumber)
{
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection));
    for (int skipped = 0; skipped < screenNumber && screens.rem > 1; ++skipped)
        xcb_screen_next(&screens);
    return screens.data->root;
}

} // namespace

std::vector<std::pair<Workspace::Event, RunningApplication>>
clientListChanges(const std::vector<RunningApplication>& before,
                  const std::vector<RunningApplication>& after)
{
    std::vector<std::pair<Workspace::Event, RunningApplication>> changes;
    for (const RunningApplication& application : before) {
        if (!contains(after, application))
            changes.emplace_back(Workspace::Event::Terminated, application);
    }
    for (const RunningApplication& application : after) {
        if (!contains(before, application))
            changes.emplace_back(Workspace::Event::Launched, application);
    }
    return changes;
}

// Shared by the watcher and its thread.
struct X11ClientWatcher::State
{
    Report report;
    int wake = ::eventfd(0, EFD_CLOEXEC); // written to stop the thread
    std::atomic<bool> stopping = false;
    X11ServerSocket server;
    SharedResult<bool> watching; // the watch is in place (or cannot be)

    ~State()
    {
        if (wake >= 0)
            ::close(wake);
    }

    // Tells the thread to end and joins it: a connection still waiting for the server's greeting
    // ends with its socket.
    void stop(std::thread& thread)
    {
        stopping = true;
        const uint64_t one = 1;
        [[maybe_unused]] const ssize_t written = ::write(wake, &one, sizeof one);
        server.shutDown();
        thread.join();
    }

    void run()
    {
        int screenNumber = 0;
        xcb_connection_t* connection = server.connect(screenNumber);
        if (!connection || wake < 0) {
            if (connection)
                xcb_disconnect(connection);
            watching.succeed(false);
            return;
        }
        watch(connection, rootOf(connection, screenNumber));
        xcb_disconnect(connection);
    }

private:
    void watch(xcb_connection_t* connection, xcb_window_t root)
    {
        const xcb_atom_t clientList = internAtom(connection, "_NET_CLIENT_LIST");
        const xcb_atom_t activeWindow = internAtom(connection, "_NET_ACTIVE_WINDOW");
        const uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
        xcb_change_window_attributes(connection, root, XCB_CW_EVENT_MASK, &mask);
        // A round trip: the server watches for this client from here on, so the listing below
        // misses no change.
        std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
        std::optional<std::vector<RunningApplication>> known = readX11RunningApplications();
        qint64 frontPid = x11ActiveApplication().value_or(RunningApplication{}).pid;
        watching.succeed(true);

        pollfd waiting[] = {{xcb_get_file_descriptor(connection), POLLIN, 0}, {wake, POLLIN, 0}};
        while (!stopping) {
            ::poll(waiting, 2, -1);
            bool listChanged = false;
            bool frontChanged = false;
            while (xcb_generic_event_t* event = xcb_poll_for_event(connection)) {
                if ((event->response_type & 0x7f) == XCB_PROPERTY_NOTIFY) {
                    const auto* notify = reinterpret_cast<xcb_property_notify_event_t*>(event);
                    listChanged = listChanged || notify->atom == clientList;
                    frontChanged = frontChanged || notify->atom == activeWindow;
                }
                std::free(event);
            }
            if (stopping || xcb_connection_has_error(connection))
                return;
            if (listChanged) {
                std::optional<std::vector<RunningApplication>> listed =
                    readX11RunningApplications();
                if (listed && known) {
                    for (const auto& [kind, application] : clientListChanges(*known, *listed))
                        report(kind, application);
                }
                if (listed)
                    known = std::move(listed);
            }
            if (frontChanged) {
                const std::optional<RunningApplication> front = x11ActiveApplication();
                if (front && front->pid != frontPid)
                    report(Workspace::Event::Activated, *front);
                frontPid = front.value_or(RunningApplication{}).pid;
            }
        }
    }
};

std::unique_ptr<X11ClientWatcher> X11ClientWatcher::start(Report report)
{
    auto state = std::make_shared<State>();
    state->report = std::move(report);
    std::thread thread([state] { state->run(); });
    // The thread is the watcher's own, which virtual time does not run: the real clock bounds it.
    if (!state->watching.waitFor(kStartDeadline).value_or(false)) {
        state->stop(thread);
        return nullptr;
    }
    return std::unique_ptr<X11ClientWatcher>(
        new X11ClientWatcher(std::move(state), std::move(thread)));
}

X11ClientWatcher::X11ClientWatcher(std::shared_ptr<State> state, std::thread thread)
    : m_state(std::move(state))
    , m_thread(std::move(thread))
{
}

X11ClientWatcher::~X11ClientWatcher()
{
    m_state->stop(m_thread);
}

} // namespace quillon::platform
