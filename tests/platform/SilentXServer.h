#pragma once
// A loopback X "server" that takes connections and never says a word: on TCP, or on the
// abstract local socket of a display number nobody uses.

#include <QByteArray>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <optional>
#include <string>

namespace quillon::testing {

class SilentXServer
{
public:
    enum class Transport { tcp, local };

    explicit SilentXServer(Transport transport = Transport::tcp)
        : m_transport(transport)
    {
        for (int display = kFirstDisplay; display < kLastDisplay && m_display < 0; ++display) {
            m_socket = listenOn(display);
            if (m_socket >= 0)
                m_display = display;
        }
    }
    ~SilentXServer()
    {
        if (m_client >= 0)
            ::close(m_client);
        if (m_socket >= 0)
            ::close(m_socket);
    }
    SilentXServer(const SilentXServer&) = delete;
    SilentXServer& operator=(const SilentXServer&) = delete;

    QByteArray displayName() const
    {
        QByteArray name = m_transport == Transport::tcp ? "127.0.0.1" : "";
        return name.append(':').append(QByteArray::number(m_display));
    }
    bool listening() const { return m_display >= 0; }

    // Whether a client connected within the time given.
    bool clientConnected(int withinMs)
    {
        if (m_client >= 0)
            return true;
        pollfd waiting{m_socket, POLLIN, 0};
        if (::poll(&waiting, 1, withinMs) != 1)
            return false;
        m_client = ::accept4(m_socket, nullptr, nullptr, SOCK_CLOEXEC);
        return m_client >= 0;
    }

    // Whether the client that connected has sent something (its request for the greeting) within
    // the time given; what it sent stays to be read.
    bool clientSpoke(int withinMs)
    {
        if (!clientConnected(withinMs))
            return false;
        pollfd readable{m_client, POLLIN, 0};
        return ::poll(&readable, 1, withinMs) == 1;
    }

    // Whether the client that connected has closed its end by now; none when none connected.
    std::optional<bool> clientClosed()
    {
        if (!clientConnected(0))
            return std::nullopt;
        pollfd readable{m_client, POLLIN, 0};
        char byte = 0;
        // Whatever the client sent first (its greeting) is read past; only the end counts.
        while (::poll(&readable, 1, 0) == 1) {
            const ssize_t got = ::recv(m_client, &byte, 1, 0);
            if (got <= 0)
                return true;
        }
        return false;
    }

private:
    // Display numbers far from those of the desktops the tests start.
    static constexpr int kFirstDisplay = 50;
    static constexpr int kLastDisplay = 100;
    // The ports of X displays over TCP.
    static constexpr int kFirstXPort = 6000;

    int listenOn(int display) const
    {
        const int family = m_transport == Transport::tcp ? AF_INET : AF_UNIX;
        const int socket = ::socket(family, SOCK_STREAM | SOCK_CLOEXEC, 0);
        bool bound = false;
        if (m_transport == Transport::tcp) {
            sockaddr_in address{};
            address.sin_family = AF_INET;
            address.sin_port = htons(uint16_t(kFirstXPort + display));
            address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            bound = ::bind(socket, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
        } else {
            // An abstract name starts with a zero byte, as X servers' own do.
            const std::string path = "/tmp/.X11-unix/X" + std::to_string(display);
            sockaddr_un address{};
            address.sun_family = AF_UNIX;
            std::memcpy(address.sun_path + 1, path.data(), path.size());
            const auto length = socklen_t(offsetof(sockaddr_un, sun_path) + 1 + path.size());
            bound = ::bind(socket, reinterpret_cast<sockaddr*>(&address), length) == 0;
        }
        if (bound && ::listen(socket, 4) == 0)
            return socket;
        ::close(socket);
        return -1;
    }

    Transport m_transport;
    int m_socket = -1;
    int m_client = -1;
    int m_display = -1;
};

} // namespace quillon::testing
