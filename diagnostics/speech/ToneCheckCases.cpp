/*
 * Holds the order in which the tone check's groups run, as one static list built on the first call
 * and shared by later ones.
 */
#include "diagnostics/speech/ToneCheckGroups.h"

namespace quillon::diagnostics {

const std::vector<ToneCheckGroup>& toneCheckGroups()
{
    using namespace tonecheck;
    static const std::vector<ToneCheckGroup> groups = {
        categoryDecisions, applicationLists, systemApplications, veryCasual,
        toneNotes,         renderedTone,     emptiedSentences,   paragraphJoins,
        shareCopy,         excitedEnding,    localTone,
    };
    return groups;
}

} // namespace quillon::diagnostics
