/*
 * Runs an HTTP server on its own thread and answers each request from a test's script or from
 * built-in rules. A request is recorded first, then answered by path, then held back if its answer
 * asks for a delay. Handlers run on the server's threads while the test calls in from its own, so
 * the records, scripts, codes and overrides they share are read and written under m_lock. That
 * mutex is not recursive: a function that holds it must not call another that takes it.
 */
#include "tests/support/MockBackend.h"

#include "core/Json.h"
#include "tests/support/SelfSignedCertificate.h"

#include <httplib.h>

#include <QCryptographicHash>

#include <algorithm>
#include <chrono>
#include <regex>

namespace quillon::testing {

namespace {

const char kSampleEmail[] = "sample@example.com";

std::string toUtf8(const JsonValue& value)
{
    return writeJson(value).toStdString();
}

// A body that is not a JSON object reads as an empty one, so the handlers see absent members and
// fall back to empty strings and arrays.
JsonObject bodyObject(const std::string& body)
{
    const auto parsed = parseJson(QByteArrayView(body.data(), qsizetype(body.size())));
    return parsed && parsed->isObject() ? parsed->toObject() : JsonObject{};
}

MockBackend::Answer json(int status, const JsonObject& object)
{
    return {.status = status, .body = toUtf8(object)};
}

constexpr int kNormalStatus = 200;

// The error code follows from the status alone: 426 gives "update_required", while any other, such
// as 401 or 403, gives "sign_in_required".
MockBackend::Answer refusal(int status)
{
    const char* code = status == 426 ? "update_required" : "sign_in_required";
    return json(status, JsonObject{{"error", code}});
}

JsonObject sampleUser(const char* name)
{
    return JsonObject{
        {"id", "u_mock"}, {"email", kSampleEmail}, {"name", name}, {"provider", "google"}};
}

} // namespace

// Matches the name exactly against the names serve() has put in lower case, so "Authorization"
// finds nothing where "authorization" does.
std::optional<std::string> MockBackend::Received::header(const std::string& lowerCaseName) const
{
    const auto found = headers.find(lowerCaseName);
    return found == headers.end() ? std::nullopt : std::optional(found->second);
}

MockBackend::MockBackend(Scheme scheme, int port)
    : m_scheme(scheme)
{
    if (scheme == Scheme::httpsSelfSigned) {
        // The certificate comes first because the server is built from the paths of its two files;
        // the member keeps it for as long as the mock lives.
        m_certificate = std::make_unique<SelfSignedCertificate>();
        m_server = std::make_unique<httplib::SSLServer>(m_certificate->certificatePath().c_str(),
                                                        m_certificate->keyPath().c_str());
    } else {
        m_server = std::make_unique<httplib::Server>();
    }
    route();
    // Binding happens here rather than on the server thread, so m_port is settled before the
    // thread starts and baseAddress() can be used as soon as the constructor returns.
    if (port == 0)
        m_port = m_server->bind_to_any_port("127.0.0.1");
    else
        m_port = m_server->bind_to_port("127.0.0.1", port) ? port : 0;
    m_thread = std::thread([this] { m_server->listen_after_bind(); });
    // stop() is a no-op until the server loop runs; a test that ends at once would otherwise
    // leave the loop running and the destructor waiting on it for ever.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!m_server->is_running() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

MockBackend::~MockBackend()
{
    {
        // The flag changes under the lock so that a handler in waitOrStop() cannot test it, find
        // it false and then miss the wake-up below.
        std::lock_guard lock(m_lock);
        m_stopping = true;
    }
    m_stopWake.notify_all();
    // Delayed handlers have been woken by now; otherwise the join below would have to sit out
    // their remaining delay.
    m_server->stop();
    m_thread.join();
}

QString MockBackend::baseAddress() const
{
    return QStringLiteral("%1://127.0.0.1:%2")
        .arg(m_scheme == Scheme::http ? "http" : "https")
        .arg(m_port);
}

void MockBackend::script(const std::string& path, Answer answer)
{
    script(path, [answer](const Received&) { return answer; });
}

// Replaces an earlier script for the same path. The key is compared with the whole request path,
// without the query, and for every method.
void MockBackend::script(const std::string& path, Script script)
{
    std::lock_guard lock(m_lock);
    m_scripts[path] = std::move(script);
}

// Fills the same table as "/test/set", so a later "/test/set" with 200 for this key lifts the
// refusal.
void MockBackend::refuseWith(const std::string& key, int status)
{
    std::lock_guard lock(m_lock);
    m_statusOverrides[key] = status;
}

// Hands out a copy made under the lock, so a test can go through it while further requests are
// being recorded.
std::vector<MockBackend::Received> MockBackend::received() const
{
    std::lock_guard lock(m_lock);
    return m_received;
}

std::vector<MockBackend::Received> MockBackend::allTo(const std::string& path) const
{
    std::lock_guard lock(m_lock);
    std::vector<Received> matching;
    std::copy_if(m_received.begin(), m_received.end(), std::back_inserter(matching),
                 [&](const Received& one) { return one.path == path; });
    return matching;
}

std::optional<MockBackend::Received> MockBackend::lastTo(const std::string& path) const
{
    std::lock_guard lock(m_lock);
    for (auto entry = m_received.rbegin(); entry != m_received.rend(); ++entry) {
        if (entry->path == path)
            return *entry;
    }
    return std::nullopt;
}

// Counts distinct client ports: requests from ports 40001, 40001 and 40002 came over two
// connections. Scripted requests count as well.
int MockBackend::connectionsUsed() const
{
    std::lock_guard lock(m_lock);
    std::set<int> ports;
    for (const Received& entry : m_received)
        ports.insert(entry.remotePort);
    return int(ports.size());
}

// One handler takes every path of these four methods; the choice by path is made in answerFor()
// and the functions it leads to.
void MockBackend::route()
{
    auto handler = [this](const httplib::Request& request, httplib::Response& response) {
        serve(request, response);
    };
    m_server->Get(".*", handler);
    m_server->Post(".*", handler);
    m_server->Put(".*", handler);
    m_server->Delete(".*", handler);
}

void MockBackend::serve(const httplib::Request& request, httplib::Response& response)
{
    Received received{.method = request.method,
                      .path = request.path,
                      .body = request.body,
                      .query = {request.params.begin(), request.params.end()},
                      .remotePort = request.remote_port};
    for (const auto& [name, value] : request.headers) {
        std::string lower = name;
        std::transform(lower.begin(), lower.end(), lower.begin(), ::tolower);
        received.headers.emplace(lower, value);
    }
    {
        // Recorded before the answer is worked out, so a test can already see a request whose
        // answer is still being delayed. The lock is let go again because the script or built-in
        // answer may take it.
        std::lock_guard lock(m_lock);
        m_received.push_back(received);
    }
    const Answer answer = answerFor(received);
    waitOrStop(answer.delaySeconds);
    response.status = answer.status;
    if (!answer.location.empty())
        response.set_header("Location", answer.location);
    response.set_content(answer.body, answer.contentType.c_str());
}

void MockBackend::waitOrStop(double seconds)
{
    if (seconds <= 0)
        return;
    // The wait gives up the lock while it sleeps, so other requests are served meanwhile. The
    // predicate ignores spurious wake-ups and ends the wait at once when the server is already
    // stopping.
    std::unique_lock lock(m_lock);
    m_stopWake.wait_for(lock, std::chrono::duration<double>(seconds),
                        [this] { return m_stopping; });
}

MockBackend::Answer MockBackend::answerFor(const Received& received)
{
    // The script is copied under the lock but run after it is released: it may call
    // builtInAnswer() or received(), which lock again, and a test may replace it while it runs. An
    // empty function counts as no script.
    Script script;
    {
        std::lock_guard lock(m_lock);
        if (auto found = m_scripts.find(received.path); found != m_scripts.end())
            script = found->second;
    }
    return script ? script(received) : builtInAnswer(received);
}

// The login page and the path families come first, and the functions for the families lock for
// themselves, so this one takes the lock only once they are ruled out.
MockBackend::Answer MockBackend::builtInAnswer(const Received& received)
{
    // Matches "/login/" with at most one segment before it: "/en/login/" and "/pt-BR/login/" do,
    // "/login" and "/a/b/login/" do not.
    static const std::regex loginPage(R"((/[A-Za-z-]+)?/login/)");
    if (received.method == "GET" && std::regex_match(received.path, loginPage)) {
        std::lock_guard lock(m_lock);
        // Codes and tokens draw on one counter: on a fresh mock the first login gives "mc_1", and
        // exchanging it gives "qn_mock_2".
        const std::string code = "mc_" + std::to_string(m_nextCode++);
        m_liveCodes.insert(code);
        const auto state = received.query.find("state");
        return {.status = 302,
                .body = "",
                .location = "quillon://auth?code=" + code +
                            "&state=" + (state == received.query.end() ? "" : state->second)};
    }
    if (received.path.rfind("/test/", 0) == 0)
        return answerTestPath(received);
    if (received.path.rfind("/api/auth/", 0) == 0)
        return answerAuth(received);
    if (received.path.rfind("/api/contrib/", 0) == 0 || received.path.rfind("/storage/", 0) == 0)
        return answerContribution(received);
    // This prefix has no closing slash because "/api/feedback" is itself an endpoint.
    if (received.path.rfind("/api/feedback", 0) == 0)
        return answerFeedback(received);

    std::lock_guard lock(m_lock);
    const std::string auth = received.header("authorization").value_or("");
    m_lastAuth = auth;
    const JsonObject body = bodyObject(received.body);
    if (received.path == "/api/stt-token") {
        // Kept before the override is looked up, so "/test/state" shows a refused request too.
        m_last["stt-token"] = {auth, received.body};
        if (auto status = m_statusOverrides.find("stt"); status != m_statusOverrides.end())
            return refusal(status->second);
        return json(200, JsonObject{{"provider", "soniox"},
                                    {"token", "mock-stt-token"},
                                    {"model", "mock"},
                                    {"max_seconds", 3600}});
    }
    if (received.path == "/api/polish") {
        m_last["polish"] = {auth, received.body};
        if (auto status = m_statusOverrides.find("polish"); status != m_statusOverrides.end())
            return refusal(status->second);
        // Polishing changes nothing: the sentences come back as the texts, in the same order and
        // number.
        return json(200,
                    JsonObject{{"texts", body.value("sentences").toArray()}, {"model", "mock"}});
    }
    if (received.path == "/api/learn-words") {
        JsonArray results;
        // One verdict for each pair, so three pairs give three results, each declining to learn.
        for (std::size_t i = 0; i < body.value("pairs").toArray().size(); ++i)
            results.push_back(JsonObject{{"learn", false}});
        return json(200, JsonObject{{"results", std::move(results)}, {"decided", true}});
    }
    // An unknown path outside the families above succeeds, whereas within them it gets 404.
    return json(200, JsonObject{{"ok", true}});
}

MockBackend::Answer MockBackend::answerAuth(const Received& received)
{
    std::lock_guard lock(m_lock);
    const std::string auth = received.header("authorization").value_or("");
    // Logout is handled before m_lastAuth is set, so its credential shows up only as "logout_auth"
    // and the last one used elsewhere stays visible.
    if (received.path == "/api/auth/logout") {
        m_logoutAuth = auth;
        return json(200, JsonObject{{"ok", true}});
    }
    m_lastAuth = auth;
    if (received.path == "/api/auth/exchange") {
        if (m_authDown)
            return json(404, JsonObject{{"error", "not_found"}});
        const QString code = bodyObject(received.body).value("code").toString();
        // Expired codes stay in their set, so each further try gets 410 again rather than the 400
        // of an unknown code.
        if (m_expiredCodes.count(code.toStdString()))
            return json(410, JsonObject{{"error", "code_expired"}});
        // The erase both checks the code and uses it up: a second exchange of the same code finds
        // nothing and gets 400.
        if (!m_liveCodes.erase(code.toStdString()))
            return json(400, JsonObject{{"error", "invalid_code"}});
        const std::string token = "qn_mock_" + std::to_string(m_nextCode++);
        return json(200, JsonObject{{"token", QString::fromStdString(token)},
                                    {"user", sampleUser("Sample")}});
    }
    if (received.path == "/api/auth/me") {
        if (m_authDown)
            return json(404, JsonObject{{"error", "not_found"}});
        // Reading the flag clears it, so it spoils a single request. With both flags set, the
        // first request gets 500 and the next 401.
        if (std::exchange(m_failNextMe, false))
            return json(500, JsonObject{{"error", "server_error"}});
        if (std::exchange(m_signOutNextMe, false))
            return json(401, JsonObject{{"error", "signed_out"}});
        if (auto status = m_statusOverrides.find("me"); status != m_statusOverrides.end())
            return refusal(status->second);
        return json(200, JsonObject{{"user", sampleUser("Renamed")}});
    }
    return json(404, JsonObject{{"error", "not_found"}});
}

MockBackend::Answer MockBackend::answerContribution(const Received& received)
{
    std::lock_guard lock(m_lock);
    const auto overridden = [this](const char* name) -> std::optional<int> {
        const auto status = m_statusOverrides.find(name);
        return status == m_statusOverrides.end() ? std::nullopt : std::optional(status->second);
    };
    const JsonObject body = bodyObject(received.body);
    if (received.path == "/api/contrib/start") {
        // The order matters: a status override answers before the bad-files count is touched, and
        // that count runs down before a refusal reason is given.
        if (const std::optional<int> status = overridden("contrib_start"))
            return refusal(*status);
        // A count of 2 refuses two starts and lets the third go on.
        if (m_badFilesLeft > 0) {
            --m_badFilesLeft;
            return json(400, JsonObject{{"error", "bad_files"}});
        }
        if (m_contribReason)
            return json(200, JsonObject{{"accept", false},
                                        {"reason", QString::fromStdString(*m_contribReason)}});
        const QString session = body.value("session").toString();
        JsonArray uploads;
        for (const JsonValue& file : body.value("files").toArray()) {
            const QString name = file.toObject().value("name").toString();
            // Session "s1" and file "a.wav" give the path "s1/a.wav", whose address leads back to
            // this mock under "/storage/", where the PUT branch below takes it.
            const QString path = session + u'/' + name;
            uploads.push_back(JsonObject{{"name", name},
                                         {"url", QString(baseAddress() + "/storage/" + path)},
                                         {"path", path}});
        }
        return json(200, JsonObject{{"accept", true}, {"uploads", std::move(uploads)}});
    }
    if (received.path.rfind("/storage/", 0) == 0) {
        if (received.method != "PUT")
            return json(405, JsonObject{{"error", "method"}});
        if (const std::optional<int> status = overridden("contrib_put"))
            return refusal(*status);
        const QByteArray digest = QCryptographicHash::hash(QByteArray::fromStdString(received.body),
                                                           QCryptographicHash::Sha256)
                                      .toHex();
        // Only the last path segment is kept as the name, "a.wav" for "/storage/s1/a.wav". Parts
        // are appended, so putting the same file twice leaves two entries.
        m_stored.push_back({received.path.substr(received.path.rfind('/') + 1),
                            received.header("content-type").value_or(""), received.body.size(),
                            digest.toStdString()});
        return {.status = 200, .body = ""};
    }
    if (received.path == "/api/contrib/finish") {
        if (const std::optional<int> status = overridden("contrib_finish"))
            return refusal(*status);
        return json(200, JsonObject{{"ok", true}});
    }
    if (received.path == "/api/contrib/delete") {
        if (const std::optional<int> status = overridden("contrib_delete"))
            return refusal(*status);
        return json(200, JsonObject{{"deleted", 0}, {"done", true}});
    }
    return json(404, JsonObject{{"error", "not_found"}});
}

// Only hands out the upload address. The upload itself goes to "/storage/", so
// answerContribution() stores it and "contrib_put" can refuse it.
MockBackend::Answer MockBackend::answerFeedback(const Received& received)
{
    std::lock_guard lock(m_lock);
    const auto overridden = [this](const char* name) -> std::optional<int> {
        const auto status = m_statusOverrides.find(name);
        return status == m_statusOverrides.end() ? std::nullopt : std::optional(status->second);
    };
    if (received.path == "/api/feedback/upload-url") {
        if (const std::optional<int> status = overridden("feedback_upload_url"))
            return refusal(*status);
        const QString name = bodyObject(received.body).value("name").toString();
        // The number keeps uploads of the same name apart: "shot.png" sent twice gets
        // "feedback/1/shot.png" and then "feedback/2/shot.png".
        const QString path = QStringLiteral("feedback/%1/").arg(m_nextUpload++) + name;
        return json(
            200, JsonObject{{"url", QString(baseAddress() + "/storage/" + path)}, {"path", path}});
    }
    if (received.path == "/api/feedback") {
        if (const std::optional<int> status = overridden("feedback"))
            return refusal(*status);
        return json(200, JsonObject{{"ok", true}});
    }
    return json(404, JsonObject{{"error", "not_found"}});
}

std::vector<MockBackend::StoredPart> MockBackend::storedParts() const
{
    std::lock_guard lock(m_lock);
    return m_stored;
}

MockBackend::Answer MockBackend::answerTestPath(const Received& received)
{
    std::lock_guard lock(m_lock);
    if (received.path == "/test/state") {
        JsonObject last;
        // Holds the latest request of each recorded kind. The body was stored as text and is
        // parsed only here, so one that was not an object shows as {}.
        for (const auto& [name, record] : m_last) {
            last.insert(QString::fromStdString(name),
                        JsonObject{{"auth", QString::fromStdString(record.first)},
                                   {"body", bodyObject(record.second)}});
        }
        return json(200, JsonObject{{"last_auth", QString::fromStdString(m_lastAuth)},
                                    {"logout_auth", QString::fromStdString(m_logoutAuth)},
                                    {"last", std::move(last)}});
    }
    if (received.path == "/test/set") {
        const JsonObject settings = bodyObject(received.body);
        // Members take effect one by one and those not named keep their state. {"polish": 403}
        // makes polish requests fail until {"polish": 200} removes the entry.
        for (const auto& member : settings.members()) {
            if (member.key == u"auth_down")
                m_authDown = member.value.toBool();
            else if (member.key == u"contrib_reason")
                m_contribReason = member.value.isString()
                                      ? std::optional(member.value.toString().toStdString())
                                      : std::nullopt;
            else if (member.key == u"contrib_bad_files")
                m_badFilesLeft = int(member.value.toInteger());
            else if (member.value.isNumber() && member.value.toInteger() != kNormalStatus)
                m_statusOverrides[member.key.toStdString()] = int(member.value.toInteger());
            else // 200 (or anything but a number) puts the normal answers back
                m_statusOverrides.erase(member.key.toStdString());
        }
    } else if (received.path == "/test/fail-next-me") {
        m_failNextMe = true;
    } else if (received.path == "/test/signout-next-me") {
        m_signOutNextMe = true;
    } else if (received.path == "/test/expire-codes") {
        // Moves the codes issued so far from live to expired, so exchanging one gives 410. Codes
        // from later logins are live as usual.
        m_expiredCodes.insert(m_liveCodes.begin(), m_liveCodes.end());
        m_liveCodes.clear();
    } else {
        return json(404, JsonObject{{"error", "not_found"}});
    }
    return json(200, JsonObject{{"ok", true}});
}

} // namespace quillon::testing
