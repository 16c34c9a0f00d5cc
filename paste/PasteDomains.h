#pragma once
// The published lists of web sites where image pastes work and where only text does: fetched
// from the backend, kept in "paste-domains.json" in the support folder, fetched again once a
// day old, and matched by the longest domain a host lies under. The same file remembers which
// domains were reported, for the reports of verified image pastes.

#include "core/Clock.h"
#include "core/Json.h"
#include "core/ScopedOverride.h"
#include "core/Task.h"

#include <QSet>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

namespace quillon::PasteDomains {

struct List
{
    int version = 1;
    QStringList images;
    QStringList text;
    bool operator==(const List&) const = default;
};

// The most entries kept of each list.
constexpr qsizetype kMostEntries = 5000;
constexpr double kFreshSeconds = 86400;

// The host lower-cased with one leading "www." removed.
QString hostKey(const QString& host);
// Only version 1 with two lists of strings; entries trimmed, lower-cased, empty ones dropped.
std::optional<List> parseList(const JsonObject& answer);
// No fetch, a day old, or a fetch after now (a clock set back).
bool isStale(std::optional<WallTime> fetchedAt, WallTime now);
// The length of the longest entry the key equals or lies under; -1 for none.
int matches(const QStringList& list, const QString& key);
// True when the first list names the host more specifically, false when the second does.
std::optional<bool> preference(const QString& host, const QStringList& first,
                               const QStringList& second);

} // namespace quillon::PasteDomains

namespace quillon::PasteDomains {

// The content of "paste-domains.json".
struct Cache
{
    std::optional<WallTime> fetchedAt;
    std::optional<List> list;
    // Domain keys already reported, oldest first.
    QStringList reported;
    bool operator==(const Cache&) const = default;
};

// The most domain keys remembered as reported.
constexpr qsizetype kMostReported = 2000;

// The cache in memory, whether a fetch is under way, and the file's writer with its queue: the
// application's services own one, and a test or a tool puts its own in place for its scope
// (ScopedInstance<PasteDomains::Store>). Nothing makes one of its own: using the cache with none
// in place ends the process. Its end waits for the queued writes (at most 5 s); a fetch or a
// report still out then finds it gone and drops its answer.
class Store
{
public:
    struct State;

    Store();
    Store(const Store&) = delete;
    Store& operator=(const Store&) = delete;

    // Held by the store alone: work under way holds it weakly.
    const std::shared_ptr<State>& state() const { return m_state; }

private:
    std::shared_ptr<State> m_state;
};

// The store in place.
Store& store();

// All of these belong to the main executor. The file is read once per store; writes go to the
// serial queue "quillon.pastedomains", each with its own copy of the cache.
const Cache& loadCache();
void saveCache(Cache cache);
// A background fetch of the lists when they are stale and no fetch is under way.
void refreshIfStale();
// The anonymous fetch itself; an unusable or failed answer leaves the cache as it was.
Task<void> fetchList();
// Stores the lists and returns once the file holds them (diagnostics).
void storeList(const List& list, std::optional<WallTime> fetchedAt);
// Points the cache at another file and forgets the one in memory (diagnostics and tests).
void useCacheFile(const QString& path);
QString cacheFile();
// Whether a fetch is under way.
bool fetching();

// ---- the reports of verified image pastes ----

enum class ReportOutcome { done, stopForNow, retryLater };

// Whether and how the user allows contribution: the application puts the contribution's answer
// in place with ScopedOverride<Consent> (a test its own); without one nothing is allowed.
class Consent
{
public:
    virtual ~Consent() = default;
    // The basis of the permission, none when contribution is not allowed.
    virtual std::optional<QString> basis() const = 0;
    // The version of the stored explicit consent, none when it rests on a server default.
    virtual std::optional<int> version() const = 0;
    // Whether a contribution request may be made, and the bearer token to send.
    virtual std::pair<bool, std::optional<QString>> bearerToken() const = 0;
};

// Sends a verified image paste's outcome for a public domain, once per domain, only under the
// user's contribution consent; returns at once.
void report(const QString& host, bool landed);
// Only names that look like public, registrable web domains.
bool isReportable(const QString& host);
ReportOutcome outcome(int status);
Task<ReportOutcome> postReport(JsonObject body, std::optional<QString> token);
void finishReport(const QString& key, ReportOutcome outcome);
// Whether a 404 or 429 answer stopped reporting for this run.
bool reportsStopped();

// The reporting of one run: whether a 404 or 429 answer stopped it, and the keys whose report
// is under way. Main executor only.
struct ReportState
{
    bool stopped = false;
    QSet<QString> underWay;
};

// Test hook: a fresh run's report state (not stopped, nothing under way) for one scope.
struct ReportHooks
{
    ReportHooks() = default;
    ReportHooks(const ReportHooks&) = delete;
    ReportHooks& operator=(const ReportHooks&) = delete;

private:
    ReportState m_state;
    ScopedOverride<ReportState> m_inPlace{m_state};
};

} // namespace quillon::PasteDomains
