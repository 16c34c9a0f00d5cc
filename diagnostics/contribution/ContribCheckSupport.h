#pragma once
// What the cases of "--contrib-check" share: the run's fixtures, the queue's waits and the
// stub's answers.

#include "diagnostics/contribution/ContribCheck.h"

#include "contribution/AbortRecords.h"
#include "contribution/Consent.h"
#include "contribution/LifeCycle.h"
#include "contribution/QueueDrain.h"
#include "contribution/RemoteDeletion.h"
#include "contribution/SensitiveSessions.h"
#include "contribution/SessionMarker.h"
#include "contribution/UploadParts.h"
#include "contribution/UploadQueue.h"
#include "contribution/UploadSession.h"
#include "core/Files.h"
#include "core/SharedResult.h"
#include "core/StandardOutput.h"
#include "services/Backend.h"
#include "services/UrlError.h"
#include "ui/settings/ContributeSettingRow.h"

namespace quillon::diagnostics::contribcheck {

using namespace Contribute;

constexpr double kRecordedSecondsAgo = 1000;
constexpr double kShortAbortDelay = 0.4;
constexpr double kShortDeleteRetryUnit = 0.01;
// How long a read of the queue waits for the work queued before it.
constexpr Seconds kQueueHopLimit{5};

inline const QString kStartPath = QStringLiteral("api/contrib/start");
inline const QString kFinishPath = QStringLiteral("api/contrib/finish");
inline const QString kDeletePath = QStringLiteral("api/contrib/delete");
inline const QString kClickEvent =
    QStringLiteral("{\"t\":0,\"kind\":\"click\",\"app\":\"Notes\",\"bundle\":\"com.apple.Notes\","
                   "\"shown\":true}\n");

QString newRunFolder();

void writeQuietly(const QString& path, const QString& text);

// A session folder with its text, the given events and empty diagnostics and metadata.
QString makeSession(const QString& name, const QString& events, const QString& base);

WallTime now();

// The names of the folder's entries that are the upload's temporary copies (their names begin
// with the copies' prefix); none when the folder cannot be read.
QStringList leftoverTempFiles(const QString& folder);

bool signedOutState();

void signOut();

void markAndEnqueue(ContribCheckRun& run, const QString& session);

// Waits until the contribution queue has done the work handed to it before (the hand-overs).
void settleContributionQueue();

std::vector<QueueSnapshotEntry> queuedRows();

std::size_t queuedCount();

QStringList queuedContributors();

// A drain of every row handed over before it.
Task<void> drain();

// A run that found no account reads as nil, like one that failed.
std::optional<DeleteResult> answeredRun(DeleteResult result);
// The deletion with the account; none when it threw or found no account.
Task<std::optional<DeleteResult>> deleteWithAccount();

void resetStub(ContribCheckRun& run, ContribCheckStub::Answers answers);

// Writes the rows as the queue file and has the queue read it again.
void writeQueueFile(ContribCheckRun& run, const JsonArray& rows);

ContribCheckStub::Answer answerWith(std::initializer_list<std::pair<QString, JsonValue>> fields);

// A case that runs no asynchronous step.
ContribCase at(QString label, std::function<ContribOutcome(ContribCheckRun&)> body);

using Answer = ContribCheckStub::Answer;

Answer failingWith(int status, const QString& body);

Answer failingWith(UrlError::Code code);

QString resultText(const std::optional<DeleteResult>& result);

bool isUnfinished(const std::optional<DeleteResult>& result, std::int64_t deleted);

QStringList bodyTexts(const std::vector<JsonObject>& bodies, const QString& key);

int deleteCalls(const ContribCheckRun& run);

Task<void> ignoreResult(Task<std::optional<DeleteResult>> deletion);

bool allAre(const QStringList& texts, const QString& text);

using SteadyClock = std::chrono::steady_clock;

Task<void> sleepSeconds(double seconds);

// Waits for the condition, checking every 50 ms, until it holds or the limit has passed; the
// case's own check then decides. The limit is generous: a loaded machine encodes the screenshots
// of an upload in seconds, and the wait ends as soon as the condition holds.
Task<void> pollUntil(std::function<bool()> condition, double limitSeconds = 20);

// The drain of every row handed over before it, and how long it took.
Task<double> timedDrain();

QString compactText(const JsonValue& value);

JsonArray asArray(const std::vector<JsonObject>& objects);

bool isAbortOf(const JsonObject& finish, const std::optional<QString>& session = std::nullopt);

int finishCalls(const ContribCheckRun& run);

JsonObject queueRow(const QString& dir, const QString& contributor, const QString& account,
                    std::initializer_list<std::pair<QString, JsonValue>> more);

QString basisText();

QStringList queuedDirs();

bool hasFinish(const ContribCheckRun& run, const QString& session);

QSet<QString> abortedFinishSessions(const ContribCheckRun& run);

// The server's default "on" and the region read through the run's region.
void setRegion(ContribCheckRun& run, const std::optional<QString>& code);

JsonObject firstBody(const ContribCheckRun& run, const QString& path);

JsonObject finishMeta(const ContribCheckRun& run);

std::vector<Answer> standardStartAnswers();

Task<void> drainSessionA(ContribCheckRun& run, std::vector<Answer> startAnswers);

Answer badFiles();

// Whether the deletion with the account ended asking to sign in.
Task<bool> deletionAsksToSignIn();

// The case groups, in the chain's order.
std::vector<ContribCase> consentCases();
std::vector<ContribCase> idCases();
std::vector<ContribCase> deletionCases();
std::vector<ContribCase> drainCases();
std::vector<ContribCase> abortCases();
std::vector<ContribCase> entryCases();
std::vector<ContribCase> localFileCases();
std::vector<ContribCase> regionCases();
std::vector<ContribCase> noticeCases();
std::vector<ContribCase> choiceCases();
std::vector<ContribCase> refusalCases();
std::vector<ContribCase> screenshotCases();
std::vector<ContribCase> fallbackCases();
std::vector<ContribCase> fullQueueCases();
std::vector<ContribCase> welcomeCardCases();

} // namespace quillon::diagnostics::contribcheck
