#pragma once
// The pill port over the pill's controller, and the result card shown beside the pill, whose
// edits go to the correction learner when it closes.

#include "app/ControllerPorts.h"
#include "app/ResultCardPresenter.h"
#include "pill/ActionLineTip.h"
#include "pill/PillController.h"

namespace quillon::app {

class PillAdapter : public PillPort
{
public:
    // `learner` may be none until learnEditsWith names it (the learner's adapter needs the pill).
    // `onSetUp` runs when the launch sets the pill up (the window appears then).
    // `pillFrame` gives the pill window's frame, which the result card stands on.
    PillAdapter(
        std::shared_ptr<pill::PillController> pill, std::shared_ptr<LearnerPort> learner,
        std::function<void()> onSetUp = [] {},
        std::function<QRect()> pillFrame = [] { return QRect(); });
    ~PillAdapter() override
    {
        m_pill->setResultCardCloser([](Seconds) {});
    }
    void setHint(const QString& hint) override;
    void setPhase(PillPhase phase, const QString& text = {}) override;
    PillPhase phase() const override;
    QString doneText() const override;
    void showDone(const QString& text, double seconds) override;
    void showNotice(PillNotice notice) override;
    void dropNotice(std::int64_t tag) override { m_pill->dropNotice(tag); }
    bool hasNotice(std::int64_t tag) const override { return m_pill->hasNotice(tag); }
    void showActionLineTip(const QString& result) override
    {
        pill::showActionLineTip(*m_pill, result, pill::AgentPaste::yes);
    }
    void showResultCard(const QString& text, const QString& sessionFolder) override;
    void closeResultCard(const QString& sessionFolder) override;
    ResultCardPresenter& resultCard() { return *m_card; }
    // The learner the card's edits go to from now on.
    void learnEditsWith(std::shared_ptr<LearnerPort> learner) { m_learner = std::move(learner); }
    bool resultCardVisible() const override { return m_pill->resultCardSession().has_value(); }
    void pushLevel(double level) override { m_pill->pushLevel(level); }
    void noteCapture(const std::vector<InputEvent>& recent, double since,
                     const QRectF& displayBounds) override
    {
        m_pill->noteCapture(recent, since, displayBounds);
    }
    std::vector<double> levels() const override { return m_pill->model().levels; }
    void setElapsed(int seconds) override { m_pill->setElapsed(seconds); }
    void setRemaining(std::optional<int> seconds) override { m_remaining = seconds; }
    void setUp(std::function<void()> onRecord, std::function<void()> onStop,
               std::function<void()> onCancel) override
    {
        m_pill->setUp(std::move(onRecord), std::move(onStop), std::move(onCancel));
        m_onSetUp();
    }

private:
    std::shared_ptr<pill::PillController> m_pill;
    std::shared_ptr<LearnerPort> m_learner;
    std::function<void()> m_onSetUp;
    std::optional<int> m_remaining;
    std::unique_ptr<ResultCardPresenter> m_card;
};

} // namespace quillon::app
