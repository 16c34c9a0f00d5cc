/*
 * Picks, at each call, between a value from the installed environment and the production one.
 * Nothing is cached here, so a change of environment shows at the next call. Plain number fields
 * win whenever an environment is installed; the store pointer, the optional switches and the
 * folder win only when they are filled in.
 */
#include "contribution/ContributeEnvironment.h"

#include "services/FeatureSwitches.h"
#include "services/SessionStore.h"

namespace quillon::Contribute {

// With an environment's store the reference points into an object that the environment helps to
// own, so do not keep it beyond that scope.
platform::Defaults& defaults()
{
    if (const ContributeEnvironment* environment = ContributeEnvironment::installed();
        environment && environment->defaults)
        return *environment->defaults;
    return *platform::settings();
}

double abortDelay()
{
    const ContributeEnvironment* environment = ContributeEnvironment::installed();
    // An environment left at its defaults gives the same number as none, since the field starts
    // from the same constant.
    return environment ? environment->abortDelay : ContributeEnvironment::kAbortDelay;
}

double retryDelay()
{
    const ContributeEnvironment* environment = ContributeEnvironment::installed();
    return environment ? environment->retryDelay : ContributeEnvironment::kRetryDelay;
}

qint64 maxPartBytes()
{
    const ContributeEnvironment* environment = ContributeEnvironment::installed();
    return environment ? environment->maxPartBytes : kMaxPartBytes;
}

double deleteRetryUnit()
{
    const ContributeEnvironment* environment = ContributeEnvironment::installed();
    return environment ? environment->deleteRetryUnit : kDeleteRetryDelaySeconds;
}

double deleteRepeatPause()
{
    const ContributeEnvironment* environment = ContributeEnvironment::installed();
    return environment ? environment->deleteRepeatPause : kDeletePollDelaySeconds;
}

int deleteCallLimit()
{
    const ContributeEnvironment* environment = ContributeEnvironment::installed();
    return environment ? environment->deleteCallLimit : kDeleteMaxCalls;
}

bool accountFeatureOn()
{
    // Tests whether a value is present, not whether it is true: an environment's false turns the
    // feature off even when the settings switch it on.
    if (const ContributeEnvironment* environment = ContributeEnvironment::installed();
        environment && environment->accountFeature)
        return *environment->accountFeature;
    return featureAccountEnabled();
}

bool contributeFeatureOn()
{
    if (const ContributeEnvironment* environment = ContributeEnvironment::installed();
        environment && environment->contributeFeature)
        return *environment->contributeFeature;
    return featureContributeEnabled();
}

QString sessionFoldersRoot()
{
    if (const ContributeEnvironment* environment = ContributeEnvironment::installed();
        environment && !environment->sessionsRoot.isEmpty())
        return environment->sessionsRoot;
    return sessionsRoot();
}

} // namespace quillon::Contribute
