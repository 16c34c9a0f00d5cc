#pragma once
// What a pointing action becomes in a result, for the pointing page's demo: a one-event sample
// session rendered by the session writer and read back by the paste line functions, as the text
// an AI agent is given (the home folder shown as "~") and as the lines a paste offers. Nothing
// is written: the sample's folder under ~/.quillon need not exist. Samples are cached per
// interface language and action; the cache empties itself when a new sample would make it hold
// more than 17. Main thread.

#include "onboarding/OnboardingModel.h"
#include "paste/ClipLines.h"

#include <vector>

namespace quillon::onboarding {

struct DemoSample
{
    QString agentText;
    std::vector<Clipboard::Group> lines;
    bool operator==(const DemoSample&) const = default;
};

// A new rendering of the action.
DemoSample renderDemoSample(const LearnSeen& seen);
// The cached rendering, made when missing.
const DemoSample& demoSample(const LearnSeen& seen);
inline constexpr int kMostCachedBeforeEmptying = 16;
int demoSampleCacheSize();

// The actions the demo measures so that its box keeps one size.
std::vector<LearnSeen> demoSizingKinds();

} // namespace quillon::onboarding
