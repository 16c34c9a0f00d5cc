#pragma once
// "--learn-task-check": the pointing practice of the onboarding, without a window. The practice
// area's model is driven with scripted drags, the onboarding model with the calls the practice
// area and its views make; each case checks the published state. The settings the onboarding
// model reads and writes are put back afterwards. The command waits in real time (about 8 s);
// the test runs the same cases in virtual time.

#include <QString>

#include <functional>
#include <vector>

namespace quillon::diagnostics {

struct LearnTaskCase
{
    QString name;
    bool passed = false;
};

// The 38 cases in their printed order. `wait` lets the given seconds pass with the main
// executor's work running.
std::vector<LearnTaskCase> learnTaskCases(const std::function<void(double)>& wait);
// Prints every case and the summary; 0 when every case held, else 1.
int runLearnTaskCheck(const std::function<void(double)>& wait);
int runLearnTaskCheckInRealTime();

} // namespace quillon::diagnostics
