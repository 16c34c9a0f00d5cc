#pragma once
// "--tone-check": fixed cases through everything that decides or carries a tone (the category
// decision and application lists, tone notes, local transforms, the check of sentences a note
// emptied, the share copy without the note, the session writer's use of the tone).

#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

namespace quillon::diagnostics {

struct ToneCheckOutcome
{
    QString label;
    QString result; // "nil" for nothing, "true"/"false" for yes and no
    QString expected;
    bool passed() const { return result == expected; }
};

// One group of cases; groups run in order and a group's cases may depend on each other.
using ToneCheckGroup = std::function<std::vector<ToneCheckOutcome>()>;
const std::vector<ToneCheckGroup>& toneCheckGroups();

// Runs every group; the application-list cases read the workspace in place.
std::vector<ToneCheckOutcome> runToneCheckCases();
// One line per case and a second for a failure, then "全部通过" or "有失败"; the exit status.
int printToneCheck(const std::vector<ToneCheckOutcome>& outcomes);

} // namespace quillon::diagnostics
