#pragma once
// A model hub on loopback (plain http on 127.0.0.1, an ephemeral port): serves files under
// "/<owner>/<repository>/resolve/<revision>/<path>", answers range requests with 206, and can
// be told to cut a file's transfers short, to serve it with one byte changed, or to send it a
// byte at a time, slowly.

#include <QByteArray>
#include <QString>

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace httplib {
class Server;
}

namespace quillon::testing {

class MockModelHub
{
public:
    struct Request
    {
        std::string path;
        std::string range; // the "Range" header, empty when none
    };

    MockModelHub();
    ~MockModelHub();
    MockModelHub(const MockModelHub&) = delete;
    MockModelHub& operator=(const MockModelHub&) = delete;

    // "http://127.0.0.1:<port>"
    QString address() const;

    // Serves `bytes` at the URL path (leading "/").
    void serve(const std::string& path, QByteArray bytes);
    // The next `count` transfers of the path end after `bytes` bytes of the body.
    void cutAfter(const std::string& path, qint64 bytes, int count = 1);
    // The next `count` transfers of the path end `bytes` bytes after where each started, so a
    // resumed transfer gains that much every time.
    void cutEachAfter(const std::string& path, qint64 bytes, int count);
    // Every transfer of the path sends one byte every few milliseconds, for ever.
    void trickle(const std::string& path);
    // The next `count` transfers of the path carry one changed byte.
    void corrupt(const std::string& path, int count = 1);

    std::vector<Request> requests() const;

private:
    struct File
    {
        QByteArray bytes;
        qint64 cutAfter = -1;
        bool cutsFromStart = false; // cutAfter counts from where the transfer started
        int cuts = 0;
        bool trickles = false;
        int corruptions = 0;
    };

    std::unique_ptr<httplib::Server> m_server;
    std::thread m_thread;
    int m_port = 0;
    mutable std::mutex m_lock;
    std::map<std::string, File> m_files; // guarded by m_lock
    std::vector<Request> m_requests;     // guarded by m_lock
};

} // namespace quillon::testing
