#pragma once
// The learner port over the correction learner: its watch of a pasted field, the settling of
// what the watch saw, and the learn notices on the recording pill.

#include "app/ControllerPorts.h"
#include "learning/learner/CorrectionLearner.h"
#include "learning/learner/LearningSettler.h"

#include <memory>

namespace quillon::app {

// The learn notices as notices of the recording pill.
class PillLearnNotices : public LearnNotices
{
public:
    explicit PillLearnNotices(std::shared_ptr<PillPort> pill)
        : m_pill(std::move(pill))
    {
    }
    void showNotice(LearnNotice notice) override;
    bool hasNotice(int tag) const override { return m_pill->hasNotice(tag); }
    void dropNotice(int tag) override { m_pill->dropNotice(tag); }

private:
    std::shared_ptr<PillPort> m_pill;
};

class LearnerAdapter : public LearnerPort
{
public:
    explicit LearnerAdapter(std::shared_ptr<PillPort> pill);

    void settle(bool nextRecording, const std::optional<QString>& reason) override;
    void startWatching(const QString& pasted, const QString& sessionFolder) override;
    void settleAllAtQuit() override;
    void learnFromEdit(const QString& before, const QString& after,
                       const QStringList& chunks) override;
    // The talk-key tap saw Return or keypad Enter.
    void returnPressed() { m_learner->returnPressed(); }
    // Whether a watch runs that found its paste in the field (diagnostics and tests).
    bool isTracking() const { return m_learner->isTracking(); }

private:
    std::shared_ptr<LearningSettler> m_settler;
    std::shared_ptr<CorrectionLearner> m_learner;
};

} // namespace quillon::app
