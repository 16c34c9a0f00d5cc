#pragma once
// One running copy per user: the first copy listens on a local socket in the private runtime
// folder; a later copy sends its request there and quits. A request is one line: "version",
// "showMain", "quit", or "open " followed by a quillon:// address; every answer is the running
// copy's version. A copy whose version is older than the
// one starting is asked to quit instead, and the newer copy goes on.
//
// The listener keeps its socket whatever its clients do: a client that sends no line within the
// reply time is dropped, at most kMostInstanceClients are served at once (one more is told
// "busy" and let go), and when the socket stops listening (an accept that failed, descriptors
// exhausted, closes it) it listens again. A socket is taken over only when nobody listens on it.
//
// A later start goes on as the one copy only when nobody listens; a copy that is there but does
// not answer within kHandOverLimitSeconds (busy, or its main loop held up) leaves the start
// unable to reach it, and that start says so and stops.

#include <QDeadlineTimer>
#include <QLocalServer>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

namespace quillon::app {

inline constexpr int kSingleInstanceReplyMs = 2000;
// The longest request or answer line, its line feed included; a longer one is refused whole.
inline constexpr qint64 kLongestInstanceLine = 4096;
inline constexpr std::size_t kMostInstanceClients = 16;
inline constexpr double kInstanceRelistenSeconds = 1;
// How long a later start keeps trying to reach a copy that is there, and its pause between tries
// when the copy said it was busy.
inline constexpr double kHandOverLimitSeconds = 5;
inline constexpr int kHandOverRetryMs = 250;
// What a copy at its client limit answers.
inline constexpr char kInstanceBusy[] = "busy";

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

// What a later start found.
enum class HandOver {
    handedOver,    // a copy of our version or newer took the request: this start stops
    noRunningCopy, // nobody listens (or an older copy was asked to quit): this start goes on
    unreachable,   // a copy is there but did not answer in time: this start stops
};

// The exit status of a start that found a copy it could not reach.
inline constexpr int kExitRunningCopyUnreachable = 3;
// Says on the error channel that a copy runs for this user but could not be reached, so this
// start stops; gives the exit status.
int sayRunningCopyUnreachable();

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

    // Hands over to a running copy. The addresses this copy was started with go to the running
    // one; without any it shows its main window. An older copy is asked to quit.
    static HandOver handOverToRunningCopy(const QString& ourVersion, const QStringList& urls = {},
                                          double limitSeconds = kHandOverLimitSeconds);

    // One request's answer: the running copy's version (or "busy"), none when it gave none, and
    // whether anybody listened at all.
    struct Answer
    {
        std::optional<QString> line;
        bool listened = true;
    };
    // Every wait of the request (the connection, the write, the answer) ends by the deadline.
    static Answer ask(const InstanceMessage& message,
                      QDeadlineTimer deadline = QDeadlineTimer(kSingleInstanceReplyMs));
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
