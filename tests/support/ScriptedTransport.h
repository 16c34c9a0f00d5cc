#pragma once
// An HTTP transport that answers from a script instead of the network: per path, a queue of
// replies or transport errors, each after its own delay on the pool (so in virtual time under a
// VirtualTime). Each request takes the next entry; once a path's entries are used up, its last
// one repeats. An unscripted path answers 200 "{}". An entry delayed past the request's time
// limit fails with a time-out at the limit, as a real transport does. Every request is recorded.

#include "services/HttpTransport.h"

#include <QString>

#include <deque>
#include <map>
#include <mutex>

namespace quillon::testing {

class ScriptedTransport : public HttpTransport
{
public:
    struct Step
    {
        HttpOutcome outcome;
        double delaySeconds = 0;
    };

    // The path is the request's URL path, e.g. "/api/events".
    void reply(const QString& path, int status, QByteArray body, double delaySeconds = 0);
    void fail(const QString& path, int urlErrorCode, double delaySeconds = 0);
    void enqueue(const QString& path, Step step);

    std::vector<HttpRequest> sent() const;
    std::vector<HttpRequest> sentTo(const QString& path) const;

    void send(HttpRequest request, Completion done) override;

private:
    mutable std::mutex m_lock;
    struct Slot
    {
        Step step;
        bool used = false;
    };
    std::map<QString, std::deque<Slot>> m_steps;
    std::vector<HttpRequest> m_sent;
};

} // namespace quillon::testing
