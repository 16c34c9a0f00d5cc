#pragma once
// Backend: the one client of the product's own HTTPS JSON API. Every subsystem that talks to the
// backend goes through request(), which adds the standard headers and the bearer token, accepts
// only a 200 reply whose body is a JSON object and turns everything else into an error. Refusals
// that concern the account are handed to it. Nothing is kept between requests but the device
// identifier in the settings.
//
// Addresses: https is required unless the host is this machine; TLS is always verified; a
// redirect never carries the token to another origin; the preview-bypass header goes out only
// from the test build.

#include "core/Json.h"
#include "core/Result.h"
#include "core/Task.h"
#include "services/CloudGateBlock.h"
#include "services/HttpTransport.h"
#include "services/RecordingDiag.h"
#include "services/UrlError.h"

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <cstdint>
#include <exception>
#include <functional>
#include <optional>
#include <vector>

namespace quillon::Backend {

// Why a request gave no object: no reply came back (the transport's URL error), a status other
// than 200, a 200 whose body is not the expected shape or no JSON at all, or a body that JSON
// cannot carry (nothing was sent then).
class Failure : public std::exception
{
public:
    enum class Kind { transport, http, badResponse, unparsable, unsendable };

    static Failure transport(UrlError error);
    // Any status but 200; the body decoded as UTF-8, or empty when it does not decode.
    static Failure http(int status, QString body);
    // The expected status with JSON of the wrong shape.
    static Failure badResponse();
    // The expected status with a body that is not JSON, or JSON neither object nor array.
    static Failure unparsable(QString detail);
    // A request body holding a number JSON cannot carry (a NaN or an infinity).
    static Failure unsendable(QString detail);

    Kind kind() const { return m_kind; }
    int status() const { return m_status; }
    const QString& body() const { return m_body; }
    bool isHttp(int status) const { return m_kind == Kind::http && m_status == status; }
    // The transport's error of a transport failure.
    const std::optional<UrlError>& urlError() const { return m_urlError; }

    // The text shown to the user.
    QString description() const;
    const char* what() const noexcept override;

private:
    Failure(Kind kind, int status, QString body);
    Kind m_kind;
    int m_status;
    // The reply's body text (http), or what went wrong (unparsable, unsendable).
    QString m_body;
    std::optional<UrlError> m_urlError;
    mutable QByteArray m_what;
};

// What a request to the backend, or a reader of its answer, gives.
template<typename T> using Reply = Result<T, Failure>;

// The timing facts of one request.
struct Connection
{
    // Milliseconds from just before sending to the reply or the failure.
    std::int64_t ms = 0;
    // The connection was reused; absent when unknown.
    std::optional<bool> reused;
    // Milliseconds spent connecting; absent when unknown or no connection was made.
    std::optional<std::int64_t> connectMs;
    // Absent when the request failed in transport.
    std::optional<int> status;
    // The failure kind of a transport failure.
    std::optional<QString> failure;

    Connection() = default;
    // The facts come from the last network-load hop of the metrics, else from the last hop.
    Connection(std::int64_t ms, const std::optional<HttpMetrics>& metrics,
               std::optional<int> status, std::optional<QString> failure);

    // Into the recording's diagnostics: "polish_req_ms" always; "polish_conn_reused",
    // "polish_connect_ms", "polish_req_status" (not when 200) and "polish_req_failed" when known.
    void record(RecordingDiag& into) const;
};

struct RequestOptions
{
    // Sent as compact JSON for every method but "GET" ("{}" when absent).
    std::optional<JsonObject> body;
    // Seconds; every caller states its own.
    double timeout = 60;
    // The bearer token; the account's stored token when absent.
    std::optional<QString> token;
    // Called once, on the requesting task, before the reply is evaluated.
    std::function<void(const Connection&)> metrics;
    // Neither the device identifier nor any bearer token.
    bool anonymous = false;
    // Send the device identifier (unless anonymous).
    bool device = true;
};

// QUILLON_API whenever it is set (even empty), else the "apiBase" setting, else the built-in
// base address, https on the product's own host (productHost()).
QUrl baseURL();
// A web page of the product on the base host, with the interface language as the first path
// segment unless it is "en".
QUrl webURL(const QString& page, const std::optional<QString>& anchor = std::nullopt);
// The stored device identifier; a new lower-case UUID, stored, on first use.
QString deviceID();

// Sends the request and gives the reply's JSON object or its Failure. The caller resumes on its
// own executor.
Task<Reply<JsonObject>> request(QString path, QString method, RequestOptions options = {});

// A reply body as text: UTF-8, or empty when it is not valid UTF-8.
QString bodyText(const QByteArray& body);

// The reply body's "error" when the body is a JSON object whose "error" is a string.
std::optional<QString> errorCode(const QString& body);
// The cloud block a refused reply calls for: signIn for 401 "sign_in_required" (while the account
// feature is on), update for 426 "update_required"; none otherwise.
std::optional<CloudGate::Block> cloudBlock(int status, const std::optional<QString>& body);
// "timeout", "offline", "cancelled", "url_<code>" or "error".
QString failureKind(const Failure& failure);

struct SttTokenAnswer
{
    std::optional<QString> provider;
    QString token;
    std::optional<QString> model;
    std::optional<std::int64_t> maxSeconds;
};
// The speech credential ("api/stt-token", 5 s).
Task<Reply<SttTokenAnswer>> sttToken(std::optional<QString> recording = std::nullopt);

struct WordPair
{
    QString from;
    QString to;
};
struct LearnWordsAnswer
{
    struct Result
    {
        bool learn = false;
        std::optional<QString> term;
    };
    std::vector<Result> results;
    bool decided = true;
};
// The learning decision on correction pairs ("api/learn-words", 30 s).
Task<Reply<LearnWordsAnswer>> learnWords(std::vector<WordPair> pairs);

} // namespace quillon::Backend
