#include "app/LearnerAdapter.h"

#include "contribution/Consent.h"
#include "services/Notifications.h"

namespace quillon::app {

void PillLearnNotices::showNotice(LearnNotice notice)
{
    PillNotice shown;
    shown.text = std::move(notice.text);
    if (notice.tag)
        shown.tag = *notice.tag;
    if (!notice.actionTitle.isEmpty())
        shown.actionTitle = std::move(notice.actionTitle);
    if (notice.action)
        shown.action = [action = std::move(notice.action)]() -> std::optional<QString> {
            return action();
        };
    shown.icon = LearnNotice::kIcon;
    shown.lifetime = notice.seconds;
    shown.ask = notice.kind == LearnNotice::Kind::asked;
    shown.holdOnHover = notice.hold;
    shown.onShow = std::move(notice.onShow);
    m_pill->showNotice(std::move(shown));
}

LearnerAdapter::LearnerAdapter(std::shared_ptr<PillPort> pill)
    : m_settler(std::make_shared<LearningSettler>(LearningSettler::Collaborators{
          std::make_shared<PillLearnNotices>(std::move(pill)),
          [] { notifications().post(notification::kSettingsChanged); }}))
    // With learning off a contributor's watch still runs: its correction record marks the
    // pasted field's events in a contribution (the record itself is never sent).
    , m_learner(std::make_shared<CorrectionLearner>(CorrectionLearner::Collaborators{
          m_settler, [] { return Contribute::consentBasis().has_value(); }}))
{
}

void LearnerAdapter::settle(bool nextRecording, const std::optional<QString>& reason)
{
    m_learner->settle(nextRecording, reason);
}

void LearnerAdapter::startWatching(const QString& pasted, const QString& sessionFolder)
{
    m_learner->startWatching(pasted,
                             sessionFolder.isEmpty() ? std::nullopt : std::optional(sessionFolder));
}

void LearnerAdapter::settleAllAtQuit()
{
    m_learner->settleAllAtQuit();
}

void LearnerAdapter::learnFromEdit(const QString& before, const QString& after,
                                   const QStringList& chunks)
{
    m_settler->learnFromEdit(before, after, chunks);
}

} // namespace quillon::app
