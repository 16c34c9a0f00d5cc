#pragma once
// The groups of the tone check, in their order (ToneCheck.h runs them).

#include "diagnostics/speech/ToneCheck.h"

namespace quillon::diagnostics::tonecheck {

std::vector<ToneCheckOutcome> categoryDecisions();
std::vector<ToneCheckOutcome> applicationLists();
std::vector<ToneCheckOutcome> systemApplications();
std::vector<ToneCheckOutcome> veryCasual();
std::vector<ToneCheckOutcome> toneNotes();
std::vector<ToneCheckOutcome> renderedTone();
std::vector<ToneCheckOutcome> emptiedSentences();
std::vector<ToneCheckOutcome> paragraphJoins();
std::vector<ToneCheckOutcome> shareCopy();
std::vector<ToneCheckOutcome> excitedEnding();
std::vector<ToneCheckOutcome> localTone();

QString yesNo(bool value);

} // namespace quillon::diagnostics::tonecheck
