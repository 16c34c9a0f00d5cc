#pragma once
// A mock of the product backend on loopback: an HTTP server on 127.0.0.1 with an ephemeral port,
// started and stopped by the test that owns it. It answers the sign-in, profile, speech-credential,
// polish and learning endpoints the way the account checks expect, keeps the control paths under
// "test/", records every request, and lets a test script the answer of any path.

#include <QString>

#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace httplib {
class Server;
struct Request;
struct Response;
} // namespace httplib

namespace quillon::testing {

class SelfSignedCertificate;

class MockBackend
{
public:
    struct Received
    {
        std::string method;
        std::string path;
        // Header names in lower case.
        std::multimap<std::string, std::string> headers;
        std::string body;
        std::multimap<std::string, std::string> query;
        // The client's port: requests over one reused connection share it.
        int remotePort = 0;
        std::optional<std::string> header(const std::string& lowerCaseName) const;
    };

    struct Answer
    {
        int status = 200;
        std::string body = "{}";
        std::string contentType = "application/json";
        // Sent as "Location" when not empty.
        std::string location;
        // Held back this long (seconds); a stopping server cuts the wait short.
        double delaySeconds = 0;
    };
    using Script = std::function<Answer(const Received&)>;

    // Plain http, or https with a freshly made self-signed certificate that no client trusts.
    enum class Scheme { http, httpsSelfSigned };

    // On the port given, or on an ephemeral one; an unusable port leaves port() 0.
    explicit MockBackend(Scheme scheme = Scheme::http, int port = 0);
    ~MockBackend();
    MockBackend(const MockBackend&) = delete;
    MockBackend& operator=(const MockBackend&) = delete;

    int port() const { return m_port; }
    // "http://127.0.0.1:<port>" (or https)
    QString baseAddress() const;

    // Every later request to the path (with its leading "/") gets this answer.
    void script(const std::string& path, Answer answer);
    void script(const std::string& path, Script script);
    // What a status key of "test/set" does ("contrib_put": 403): later requests it names get
    // this status.
    void refuseWith(const std::string& key, int status);

    // What a PUT to the mock's storage path stored.
    struct StoredPart
    {
        std::string name;
        std::string type;
        std::size_t size = 0;
        std::string sha256; // lower-case hex
    };
    std::vector<StoredPart> storedParts() const;

    // The answer the mock gives when no script takes the request: for a script that changes
    // only some of its answers.
    Answer builtInAnswer(const Received& received);

    std::vector<Received> received() const;
    std::optional<Received> lastTo(const std::string& path) const;
    // Every request to the path, in the order received.
    std::vector<Received> allTo(const std::string& path) const;
    // How many client connections the requests so far came over.
    int connectionsUsed() const;

private:
    void route();
    void serve(const httplib::Request& request, httplib::Response& response);
    Answer answerFor(const Received& received);
    Answer answerTestPath(const Received& received);
    Answer answerAuth(const Received& received);
    Answer answerContribution(const Received& received);
    Answer answerFeedback(const Received& received);
    void waitOrStop(double seconds);

    Scheme m_scheme;
    std::unique_ptr<SelfSignedCertificate> m_certificate;
    std::unique_ptr<httplib::Server> m_server;
    std::thread m_thread;
    int m_port = 0;

    mutable std::mutex m_lock;
    std::condition_variable m_stopWake;
    bool m_stopping = false;
    std::vector<Received> m_received;
    std::map<std::string, Script> m_scripts;

    // The state the account checks drive through "test/".
    // "stt", "polish", "me", "contrib_start", "contrib_put", "contrib_finish", "contrib_delete"
    std::map<std::string, int> m_statusOverrides;
    // The contribution: the refusal reason of the start ("contrib_reason"), how many further
    // starts are refused as "bad_files" ("contrib_bad_files"), and what storage received.
    std::optional<std::string> m_contribReason;
    int m_badFilesLeft = 0;
    std::vector<StoredPart> m_stored;
    int m_nextUpload = 1; // feedback uploads are numbered
    bool m_authDown = false;
    bool m_failNextMe = false;
    bool m_signOutNextMe = false;
    std::set<std::string> m_liveCodes;
    std::set<std::string> m_expiredCodes;
    std::string m_lastAuth;
    std::string m_logoutAuth;
    std::map<std::string, std::pair<std::string, std::string>> m_last; // name → (auth, body)
    int m_nextCode = 1;
};

} // namespace quillon::testing
