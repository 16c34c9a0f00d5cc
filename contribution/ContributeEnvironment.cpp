#include "contribution/ContributeEnvironment.h"

namespace quillon::Contribute {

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
    return environment ? environment->abortDelay : ContributeEnvironment::kAbortDelay;
}

} // namespace quillon::Contribute
