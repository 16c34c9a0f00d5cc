#pragma once
// The scenario groups whose tables live in files of their own; `learnCaseGroups` puts them in
// their place among the others.

#include "diagnostics/learning/LearnScenarios.h"

#include <QList>
#include <QString>

#include <utility>

namespace quillon::diagnostics {

// Edits in Japanese, Korean and Chinese through the learner with the stub's scripted answers.
LearnCaseGroup cjkSamples();
// Two corrected spots in one sentence, the model terms accepted for a pair, and the learner
// while the cloud is unusable.
LearnCaseGroup severalSpotsAndTheUnusableCloud();

// [("from", "to"), …]: the pairs as a case's detail prints them.
QString tupleList(const QList<std::pair<QString, QString>>& pairs);

} // namespace quillon::diagnostics
