#pragma once
// The correction learner's test and diagnostic hooks, in place for one scope.

#include "core/ScopedOverride.h"
#include "core/Task.h"
#include "services/Backend.h"

#include <QString>

#include <functional>
#include <optional>
#include <vector>

namespace quillon {

struct LearnerHooks
{
    // Receives the learner's debug lines, which quote field text.
    std::function<void(const QString& line)> trace;
    // Replaces every accessibility read of the field; the trust, front-application and terminal
    // checks are skipped while it is set.
    std::function<std::optional<QString>()> testField;
    // Stands in for the contribution consent that lets a watch run with learning off.
    std::optional<bool> consentOverride;
    // Answers the learn-words questions in place of the backend.
    std::function<Task<Backend::Reply<Backend::LearnWordsAnswer>>(std::vector<Backend::WordPair>)>
        learnWords;
    // The time limit of a question, in place of 30 s.
    std::optional<double> modelTimeout;

    LearnerHooks() = default;
    LearnerHooks(const LearnerHooks&) = delete;
    LearnerHooks& operator=(const LearnerHooks&) = delete;

    static LearnerHooks* active() { return ScopedOverride<LearnerHooks>::active(); }
    static void traceLine(const QString& line)
    {
        if (const LearnerHooks* hooks = active(); hooks && hooks->trace)
            hooks->trace(line);
    }
    static bool simulatesField()
    {
        const LearnerHooks* hooks = active();
        return hooks && hooks->testField;
    }

private:
    ScopedOverride<LearnerHooks> m_inPlace{*this};
};

} // namespace quillon
