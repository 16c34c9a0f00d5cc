// The program's own connection to the X server: on the real display it gets in with the display's
// cookie and only with it; a server that never greets it is left when the caller's deadline
// shuts the socket down, and the server sees the connection end, also when the shut-down came
// first.
#include "platform/linux/X11ServerSocket.h"
#include "tests/platform/SilentXServer.h"
#include "tests/support/ScopedEnvironment.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <future>
#include <memory>
#include <string>

#include <unistd.h>

// Last: Xlib's macros clash with names in the headers above.
#include <X11/Xauth.h>
#include <X11/Xlib.h>
#include <X11/extensions/security.h>

namespace quillon::platform {
namespace {

using quillon::testing::ScopedEnvironment;
using quillon::testing::SilentXServer;

constexpr char kCookieName[] = "MIT-MAGIC-COOKIE-1";
// A connection that was never going to be greeted is left well within this.
constexpr auto kEndLimit = std::chrono::seconds(10);
constexpr int kConnectLimitMs = 10'000;

struct Connection
{
    xcb_connection_t* connection = nullptr;
    ~Connection()
    {
        if (connection)
            xcb_disconnect(connection);
    }
};

// The desktop's display as a user's is: it lets in only the clients that bring its cookie. The
// harness's server knows no cookie and trusts every local client, so the test has the server make
// one (SECURITY) and stops trusting local clients for as long as it runs.
class CookieDisplay
{
public:
    CookieDisplay()
        : m_display(XOpenDisplay(nullptr))
    {
        if (!m_display)
            return;
        XSecurityAuthorizationAttributes attributes{};
        attributes.trust_level = XSecurityClientTrusted;
        attributes.timeout = kCookieLifetimeSeconds;
        Xauth* asked = XSecurityAllocXauth();
        asked->name = const_cast<char*>(kCookieName);
        asked->name_length = std::strlen(kCookieName);
        XSecurityAuthorization id = 0;
        Xauth* made = XSecurityGenerateAuthorization(
            m_display, asked, XSecurityTrustLevel | XSecurityTimeout, &attributes, &id);
        asked->name = nullptr; // ours, not the library's to free
        XSecurityFreeXauth(asked);
        if (!made)
            return;
        m_cookie = QByteArray(made->data, made->data_length);
        XSecurityFreeXauth(made);
        XHostAddress localClients{FamilyLocalHost, 0, nullptr};
        XRemoveHost(m_display, &localClients);
        XSync(m_display, False);
    }
    ~CookieDisplay()
    {
        if (!m_display)
            return;
        XHostAddress localClients{FamilyLocalHost, 0, nullptr};
        XAddHost(m_display, &localClients);
        XCloseDisplay(m_display);
    }
    CookieDisplay(const CookieDisplay&) = delete;
    CookieDisplay& operator=(const CookieDisplay&) = delete;

    QByteArray cookie() const { return m_cookie; }

    // An authority file that holds `cookie` for this display, as a login writes one.
    bool writeAuthority(const QString& path, const QByteArray& cookie) const
    {
        std::array<char, 256> host{};
        if (::gethostname(host.data(), host.size() - 1) != 0)
            return false;
        std::string number = DisplayString(m_display);
        number = number.substr(number.find(':') + 1);
        number = number.substr(0, number.find('.'));
        Xauth entry{};
        entry.family = FamilyLocal;
        entry.address = host.data();
        entry.address_length = std::strlen(host.data());
        entry.number = number.data();
        entry.number_length = number.size();
        entry.name = const_cast<char*>(kCookieName);
        entry.name_length = std::strlen(kCookieName);
        QByteArray data = cookie;
        entry.data = data.data();
        entry.data_length = data.size();
        FILE* file = std::fopen(QFile::encodeName(path).constData(), "wb");
        if (!file)
            return false;
        const bool written = XauWriteAuth(file, &entry) == 1;
        return std::fclose(file) == 0 && written;
    }

private:
    static constexpr unsigned kCookieLifetimeSeconds = 600;
    Display* m_display;
    QByteArray m_cookie;
};

TEST(X11ServerSocket, TheRealDisplayLetsItInWithItsCookieOnly)
{
    CookieDisplay display;
    ASSERT_EQ(display.cookie().size(), 16) << "the server made no cookie";
    QTemporaryDir folder;
    const QString rightCookie = folder.filePath("right"), wrongCookie = folder.filePath("wrong");
    QByteArray wrong = display.cookie();
    wrong[0] = char(wrong[0] ^ 0xFF);
    ASSERT_TRUE(display.writeAuthority(rightCookie, display.cookie()));
    ASSERT_TRUE(display.writeAuthority(wrongCookie, wrong));
    struct Case
    {
        const char* label;
        QString authority;
        bool admitted;
    };
    const Case cases[] = {
        {"the display's cookie", rightCookie, true},
        {"another cookie", wrongCookie, false},
        {"no cookie at all", folder.filePath("none"), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        ScopedEnvironment authority{"XAUTHORITY", QFile::encodeName(c.authority)};
        X11ServerSocket socket;
        int screen = -1;
        Connection made{socket.connect(screen)};
        ASSERT_EQ(made.connection != nullptr, c.admitted);
        if (!c.admitted)
            continue;
        EXPECT_EQ(screen, 0);
        // A round trip on it: the server serves it as any client.
        xcb_get_input_focus_reply_t* focus = xcb_get_input_focus_reply(
            made.connection, xcb_get_input_focus(made.connection), nullptr);
        EXPECT_NE(focus, nullptr);
        std::free(focus);
        EXPECT_GT(xcb_setup_roots_length(xcb_get_setup(made.connection)), 0);
    }
}

TEST(X11ServerSocket, AServerThatNeverGreetsIsLeftWhenTheCallerShutsItDown)
{
    using Transport = SilentXServer::Transport;
    for (const Transport transport : {Transport::tcp, Transport::local}) {
        SCOPED_TRACE(transport == Transport::tcp ? "over TCP" : "on the local socket");
        X11ServerSocket socket;
        std::future<xcb_connection_t*> connecting;
        // Declared after the connect, so it goes first: a connect still waiting then ends.
        SilentXServer server(transport);
        ASSERT_TRUE(server.listening());
        ScopedEnvironment display{"DISPLAY", server.displayName()};
        ScopedEnvironment noCookies{"XAUTHORITY", QByteArray("/nonexistent")};

        connecting = std::async(std::launch::async, [&socket] {
            int screen = -1;
            return socket.connect(screen);
        });
        // Shut down once the connect waits for the greeting it asked for.
        ASSERT_TRUE(server.clientSpoke(kConnectLimitMs)) << "the connect asked for no greeting";
        EXPECT_EQ(server.clientClosed(), false) << "the connect gave up before its deadline";
        socket.shutDown();
        ASSERT_EQ(connecting.wait_for(kEndLimit), std::future_status::ready)
            << "the connect still waits for the greeting after the shut-down";
        EXPECT_EQ(connecting.get(), nullptr);
        EXPECT_EQ(server.clientClosed(), true) << "the connection was left open";
    }
}

// A shut-down that comes before the connect reaches the server: the connect makes nothing, and
// the socket it opened is not left open beside it.
TEST(X11ServerSocket, AShutDownBeforeTheConnectLeavesNoConnectionOpen)
{
    for (const auto transport : {SilentXServer::Transport::tcp, SilentXServer::Transport::local}) {
        SilentXServer server(transport);
        ASSERT_TRUE(server.listening());
        ScopedEnvironment display{"DISPLAY", server.displayName()};
        X11ServerSocket socket;
        socket.shutDown();
        int screen = -1;
        Connection made{socket.connect(screen)};
        EXPECT_EQ(made.connection, nullptr);
        EXPECT_NE(server.clientClosed(), false) << server.displayName().constData();
    }
}

} // namespace
} // namespace quillon::platform
