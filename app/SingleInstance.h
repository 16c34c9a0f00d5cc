#pragma once
// One running copy per user: the first copy listens on a local socket in the private runtime
// folder; a later copy sends its request there and quits. A request is one line: "version",
// "showMain", "quit", or "open " followed by a quillon:// address; every answer is the running
// copy's version. A copy whose version is older than the
// one starting is asked to quit instead, and the newer copy goes on.
//
// The listener keeps its socket whatever its clients do: a client that sends no line within the
// reply time is dropped, at most kMostInstanceClients are served at once, and when the socket
// stops listening (an accept that failed, descriptors exhausted, closes it) it listens again.

#include <QLocalServer>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

namespace quillon::app {

inline constexpr int kSingleInstanceReplyMs = 2000;
inline constexpr std::size_t kMostInstanceClients = 16;
inline constexpr double kInstanceRelistenSeconds = 1;

enum class InstanceRequest { version, showMain, quit, openUrl };

struct InstanceMessage
{
    InstanceRequest request = InstanceRequest::showMain;
    QString url;

    QByteArray encoded() const;
    // None for anything but the three forms; an open request only for a quillon:// address.
    static std::optional<InstanceMessage> decode(QByteArrayView line);
};

// The socket's path: "instance" in the private runtime folder (mode 0700, ours alone).
QString instanceSocketPath();

// Whether a running copy of version `running` (its build number) is older than this one.
bool isOlderCopy(const QString& running, const QString& ours);

class SingleInstance
{
public:
    struct Handlers
    {
        std::function<void()> showMain;
        std::function<void()> quit;
        std::function<void(const QString& url)> openUrl;
    };

    // Hands over to a running copy: true when one of our version or newer took the request
    // and this process must stop. An older copy is asked to quit and false returned. The
    // addresses this copy was started with go to the running one; without any it shows its
    // main window.
    static bool handOverToRunningCopy(const QString& ourVersion, const QStringList& urls = {});
    // Sends one request to the running copy; its answer line (its version), or none.
    static std::optional<QString> send(const InstanceMessage& message);

    // Starts listening; false when the socket could not be made.
    bool listen(const QString& ourVersion, Handlers handlers);

private:
    struct Listener;
    // Listens again whenever the socket stopped listening, for as long as the listener lives.
    static void keepListening(std::weak_ptr<Listener> weak);

    // Shared with the delayed checks, which hold it weakly; main thread only.
    std::shared_ptr<Listener> m_listener;
};

} // namespace quillon::app
