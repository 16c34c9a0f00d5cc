#pragma once
// Every seam of the contribution code in one place. Production runs never install one: the
// process-wide settings, the real queue file, the system locale's region, the account's token and
// the backend serve then. A diagnostic run or a test installs a ContributeEnvironment for one
// scope (it is in place from construction until destruction); fill it before starting any work
// that reads it.

#include "contribution/RemoteDeletion.h"
#include "contribution/UploadParts.h"
#include "core/Json.h"
#include "core/ScopedOverride.h"
#include "core/Task.h"
#include "platform/Defaults.h"
#include "services/Backend.h"

#include <QString>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>

namespace quillon::Contribute {

struct ContributeEnvironment
{
    // The settings store of every contribution key; none: the process-wide store.
    std::shared_ptr<platform::Defaults> defaults;
    // Whether a default-on basis needs a seen notice.
    bool noticeRequired = true;
    // The region in place of the system locale's ("" stands for a locale without one).
    std::optional<QString> region;
    // The token in place of the account's stored one; none stands for "not readable".
    std::function<std::optional<QString>()> token;
    // The whole path of the queue file; empty: the application-support one.
    QString queueFile;
    // How long an abort of the upload running right now waits for it to stop.
    static constexpr double kAbortDelay = 5.0;
    double abortDelay = kAbortDelay;
    // The remote deletion's timing: the unit of its waits before retrying a server error, its
    // pause between two calls, and the most calls of one run.
    double deleteRetryUnit = kDeleteRetryDelaySeconds;
    double deleteRepeatPause = kDeletePollDelaySeconds;
    int deleteCallLimit = kDeleteMaxCalls;
    // Every JSON request of the contribution goes here instead of the backend when set: the
    // path, the body and the token (none when anonymous).
    std::function<Task<Backend::Reply<JsonObject>>(QString path, JsonObject body,
                                                   std::optional<QString> token)>
        post;

    // Whether a dictation is under way, asked directly in place of the application's test.
    std::function<bool()> busy;
    // How long a drain that found a dictation under way (or a failure to retry) waits.
    static constexpr double kRetryDelay = 60;
    double retryDelay = kRetryDelay;
    // Whether screenshots may go as HEIC, in place of what this system can encode.
    std::optional<bool> heic;
    // How a screenshot's copy is made, in place of the encoder; runs on the pool.
    std::function<Task<std::optional<EncodedShot>>(QString path, bool preferHEIC)> encodeShot;

    // The account and contribution features in place of the settings' switches.
    std::optional<bool> accountFeature;
    std::optional<bool> contributeFeature;
    // The folder whose direct children are the session folders; empty: the data folder.
    QString sessionsRoot;
    // Where the upload's temporary copies go; empty: the private temporary root.
    QString tempFolder;
    // Every part goes here instead of storage when set: the storage address and the file the
    // part is sent from. A normal return stands for a stored part.
    std::function<Task<void>(QUrl address, QString file)> put;
    // The session's sound in place of the copy taken from its recording (the path given);
    // the file it names joins the upload's temporary copies.
    std::function<std::optional<QString>(QString recording)> audio;
    // The largest part sent.
    qint64 maxPartBytes = kMaxPartBytes;

    ContributeEnvironment() = default;
    ContributeEnvironment(const ContributeEnvironment&) = delete;
    ContributeEnvironment& operator=(const ContributeEnvironment&) = delete;

    // The environment in place, or null in production.
    static const ContributeEnvironment* installed()
    {
        return ScopedOverride<ContributeEnvironment>::active();
    }

private:
    ScopedOverride<ContributeEnvironment> m_inPlace{*this};
};

// The settings store of the contribution keys.
platform::Defaults& defaults();
// The abort delay in place.
double abortDelay();
// The retry delay of the drain in place.
double retryDelay();
// The largest part in place.
qint64 maxPartBytes();
// The remote deletion's timing in place.
double deleteRetryUnit();
double deleteRepeatPause();
int deleteCallLimit();
// The feature switches, the environment's when it has them.
bool accountFeatureOn();
bool contributeFeatureOn();
// The folder of the session folders.
QString sessionFoldersRoot();

} // namespace quillon::Contribute
