/*
 * Opens the socket to the X server itself, finds the cookie for it and lets xcb speak over a
 * duplicate, so that the connection can be ended from outside xcb. connect parses the display
 * name, tries the local or TCP addresses and publishes the socket in m_socket; shutDown may run at
 * the same time. The eventfd m_cancel wakes a TCP connect still waiting, while m_lock makes
 * m_socket and m_shutDown change hands in one step.
 */
#include "platform/linux/X11ServerSocket.h"

#include <X11/X.h>
#include <X11/Xauth.h>

#include <array>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace quillon::platform {

namespace {

constexpr int kFirstTcpPort = 6000;
constexpr char kCookieName[] = "MIT-MAGIC-COOKIE-1";

struct FreeHost
{
    void operator()(char* host) const { std::free(host); }
};
struct FreeAuth
{
    void operator()(Xauth* auth) const { XauDisposeAuth(auth); }
};

bool isLocalHost(const char* host)
{
    // A display name such as ":0" has an empty host.
    return host[0] == '\0' || std::strcmp(host, "unix") == 0;
}

std::string localPath(int display)
{
    return "/tmp/.X11-unix/X" + std::to_string(display);
}

// The server listens on both; an abstract name starts with a zero byte before the path.
enum class LocalName { abstract, path };

sockaddr_un localAddress(const std::string& path, LocalName name)
{
    const std::size_t offset = name == LocalName::abstract ? 1 : 0;
    // The zeroed address supplies both the leading zero byte of an abstract name and the
    // terminator of a path.
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path + offset, path.data(), path.size());
    return address;
}

// Abstract names are compared by length, so counting the unused zeros of sun_path would name
// another socket. For display 0 the path has 17 characters: with the 2 bytes of sun_family that
// makes 19, or 20 with the leading zero byte.
socklen_t localAddressLength(const std::string& path, LocalName name)
{
    const std::size_t offset = name == LocalName::abstract ? 1 : 0;
    return socklen_t(offsetof(sockaddr_un, sun_path) + path.size() + offset);
}

// The cookie XAUTHORITY holds for this display, as xcb looks it up: a local or loopback socket
// by this machine's name, another by its address.
std::unique_ptr<Xauth, FreeAuth> cookieFor(int socket, int display)
{
    sockaddr_storage peer{};
    socklen_t length = sizeof peer;
    if (::getpeername(socket, reinterpret_cast<sockaddr*>(&peer), &length) != 0)
        return nullptr;
    unsigned short family = FamilyLocal;
    std::string address;
    if (peer.ss_family == AF_INET) {
        const auto* inet = reinterpret_cast<const sockaddr_in*>(&peer);
        const auto* bytes = reinterpret_cast<const char*>(&inet->sin_addr);
        // The address is in network order, so its first byte is the 127 of the loopback range.
        // Such a peer keeps FamilyLocal and is looked up by host name.
        if (static_cast<unsigned char>(bytes[0]) != 127) {
            family = FamilyInternet;
            address.assign(bytes, 4);
        }
    } else if (peer.ss_family == AF_INET6) {
        const auto* inet6 = reinterpret_cast<const sockaddr_in6*>(&peer);
        if (!IN6_IS_ADDR_LOOPBACK(&inet6->sin6_addr)) {
            family = FamilyInternet6;
            address.assign(reinterpret_cast<const char*>(&inet6->sin6_addr), 16);
        }
    }
    if (family == FamilyLocal) {
        // One byte is held back from gethostname, so the name stays terminated even if it is cut
        // short.
        std::array<char, 256> name{};
        if (::gethostname(name.data(), name.size() - 1) != 0)
            return nullptr;
        address = name.data();
    }
    const std::string number = std::to_string(display);
    char* names[] = {const_cast<char*>(kCookieName)};
    int nameLengths[] = {int(std::strlen(kCookieName))};
    return std::unique_ptr<Xauth, FreeAuth>(XauGetBestAuthByAddr(
        family, (unsigned short)address.size(), address.data(), (unsigned short)number.size(),
        number.data(), 1, names, nameLengths));
}

} // namespace

// If eventfd fails, m_cancel is negative and cancelled() reports true, so no TCP address is tried.
X11ServerSocket::X11ServerSocket()
    : m_cancel(::eventfd(0, EFD_CLOEXEC))
{
}

// Closing m_socket does not end a connection handed out by connect: xcb's duplicate keeps it open.
X11ServerSocket::~X11ServerSocket()
{
    if (m_socket >= 0)
        ::close(m_socket);
    if (m_cancel >= 0)
        ::close(m_cancel);
}

// Covers each stage connect can be in: the eventfd wakes a waiting poll, the flag stops a socket
// not yet published, and the shutdown ends one already in use. Shutting down m_socket also acts on
// xcb's duplicate, since both share one open socket.
void X11ServerSocket::shutDown()
{
    std::lock_guard held(m_lock);
    m_shutDown = true;
    const uint64_t one = 1;
    // Nothing here reads the counter back, so m_cancel stays readable and the cancellation is
    // permanent.
    [[maybe_unused]] const ssize_t written = ::write(m_cancel, &one, sizeof one);
    if (m_socket >= 0)
        ::shutdown(m_socket, SHUT_RDWR);
}

bool X11ServerSocket::cancelled() const
{
    pollfd cancel{m_cancel, POLLIN, 0};
    return m_cancel < 0 || ::poll(&cancel, 1, 0) == 1;
}

// Waits for a connect begun without blocking, or for the shut-down; the socket on success,
// else -1 (and the socket closed).
int X11ServerSocket::waitForConnect(int socket)
{
    pollfd waiting[] = {{socket, POLLOUT, 0}, {m_cancel, POLLIN, 0}};
    while (::poll(waiting, 2, -1) < 0) {
        if (errno != EINTR)
            break;
    }
    int error = 0;
    socklen_t length = sizeof error;
    // A cancellation wins even when the connect finished at the same moment. POLLOUT alone proves
    // nothing, because a refused connect raises it too; SO_ERROR holds the actual outcome. After a
    // failed poll revents is still 0, which also ends here.
    if (waiting[1].revents != 0 || !(waiting[0].revents & POLLOUT) ||
        ::getsockopt(socket, SOL_SOCKET, SO_ERROR, &error, &length) != 0 || error != 0) {
        ::close(socket);
        return -1;
    }
    return socket;
}

// A Unix socket connects at once or fails, even when non-blocking, so there is no wait as for TCP.
// The abstract name is tried first.
int X11ServerSocket::openLocalSocket(int display)
{
    const std::string path = localPath(display);
    for (const LocalName name : {LocalName::abstract, LocalName::path}) {
        const int socket = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        const sockaddr_un address = localAddress(path, name);
        if (::connect(socket, reinterpret_cast<const sockaddr*>(&address),
                      localAddressLength(path, name)) == 0)
            return socket;
        ::close(socket);
    }
    return -1;
}

int X11ServerSocket::openSocket(const char* host, int display)
{
    if (isLocalHost(host))
        return openLocalSocket(display);
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    const std::string port = std::to_string(kFirstTcpPort + display);
    if (::getaddrinfo(host, port.c_str(), &hints, &found) != 0)
        return -1;
    int connected = -1;
    // Takes the first address that answers, in the resolver's order. waitForConnect closes the
    // socket on failure, so only the last branch closes it here.
    for (addrinfo* each = found; each && connected < 0 && !cancelled(); each = each->ai_next) {
        const int socket =
            ::socket(each->ai_family, each->ai_socktype | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        if (socket < 0)
            continue;
        if (::connect(socket, each->ai_addr, each->ai_addrlen) == 0)
            connected = socket;
        else if (errno == EINPROGRESS)
            connected = waitForConnect(socket);
        else
            ::close(socket);
    }
    ::freeaddrinfo(found);
    return connected;
}

// Reads the display name from DISPLAY and sets screen from it: ":0.1" gives 1. Returns null on
// failure; otherwise the caller owns the connection and ends it with xcb_disconnect.
xcb_connection_t* X11ServerSocket::connect(int& screen)
{
    char* parsedHost = nullptr;
    int display = 0;
    if (!xcb_parse_display(nullptr, &parsedHost, &display, &screen))
        return nullptr;
    const std::unique_ptr<char, FreeHost> host(parsedHost);
    const int socket = openSocket(host.get(), display);
    if (socket < 0)
        return nullptr;
    {
        // Storing the socket and testing the flag under one lock leaves no gap: either shutDown
        // finds m_socket set, or this block finds m_shutDown set.
        std::lock_guard held(m_lock);
        m_socket = socket;
        // Shut down while the socket was being opened: it ends here, not when this object goes.
        if (m_shutDown) {
            ::shutdown(socket, SHUT_RDWR);
            return nullptr;
        }
    }
    // xcb takes the duplicate and closes it when done; this one stays until the object goes,
    // so shutting it down never reaches a descriptor that meanwhile names another file.
    const int forXcb = ::fcntl(socket, F_DUPFD_CLOEXEC, 0);
    if (forXcb < 0)
        return nullptr;
    const std::unique_ptr<Xauth, FreeAuth> cookie = cookieFor(socket, display);
    xcb_auth_info_t auth{};
    if (cookie) {
        auth.namelen = cookie->name_length;
        auth.name = cookie->name;
        auth.datalen = cookie->data_length;
        auth.data = cookie->data;
    }
    // Without a cookie xcb still tries, as the server may admit the client on other grounds.
    xcb_connection_t* connection = xcb_connect_to_fd(forXcb, cookie ? &auth : nullptr);
    // xcb reports failure through an error state, not a null pointer, and even a failed connection
    // has to be released with xcb_disconnect.
    if (xcb_connection_has_error(connection)) {
        xcb_disconnect(connection);
        return nullptr;
    }
    return connection;
}

} // namespace quillon::platform
