#pragma once
// What the correction-learning diagnostics share: an isolated vocabulary with in-memory settings
// for the length of one diagnostic, the scene in which the real settling of the learner, the
// real vocabulary and the real pill meet, the reset between two groups of cases, and the case
// reporters with their small text functions. Main thread only.

#include "diagnostics/learning/LearnWordsStub.h"
#include "learning/SpokenParagraphs.h"
#include "learning/learner/LearnerHooks.h"
#include "learning/learner/LearningSettler.h"
#include "pill/PillController.h"
#include "platform/MemoryDefaults.h"
#include "vocabulary/Vocabulary.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

namespace quillon::diagnostics {

// Absent: automatic learning is on.
inline const QString kAutoLearnSetting = QStringLiteral("vocabularyAutoLearn");

struct RowOutcome
{
    bool passed = false;
    QString line;
};

// The two counters every reporter of one run updates.
struct LearnCounters
{
    qint64 casesRun = 0;
    qint64 failures = 0;

    // A reported scenario case: counted as run, and as failed when it failed.
    void countCase(const RowOutcome& outcome);
};

// Fresh in-memory settings and an isolated vocabulary store in place of the process's for the
// object's life; the isolated store's folder is removed when it goes.
class SelfCheckVocabulary
{
public:
    SelfCheckVocabulary();
    ~SelfCheckVocabulary();
    SelfCheckVocabulary(const SelfCheckVocabulary&) = delete;
    SelfCheckVocabulary& operator=(const SelfCheckVocabulary&) = delete;

    const std::shared_ptr<VocabularyStore>& store() const { return m_store; }
    const std::shared_ptr<platform::MemoryDefaults>& settings() const { return m_settings; }

private:
    std::shared_ptr<platform::MemoryDefaults> m_settings =
        std::make_shared<platform::MemoryDefaults>();
    std::shared_ptr<VocabularyStore> m_store;
    std::optional<Vocabulary::ScopedReferences> m_inPlace;
};

// The learn notices as notices of the real pill controller.
class ControllerLearnNotices : public LearnNotices
{
public:
    explicit ControllerLearnNotices(std::shared_ptr<pill::PillController> pill)
        : m_pill(std::move(pill))
    {
    }
    void showNotice(LearnNotice notice) override;
    bool hasNotice(int tag) const override { return m_pill->hasNotice(tag); }
    void dropNotice(int tag) override { m_pill->dropNotice(tag); }

private:
    std::shared_ptr<pill::PillController> m_pill;
};

// Everything a scenario case drives and reads: the isolation, the learner's hooks (no model
// questions, no watching without learning, no pause), the pill and the learner's settling.
// Member order is the order the overrides nest in.
struct LearnScene
{
    SelfCheckVocabulary vocabulary;
    // The backend's model once a case put the stub in its place; it outlives the hooks.
    std::unique_ptr<LearnWordsStub> stub;
    LearnerHooks hooks;
    // Whether the learner may ask the model; a case that wants the model replaces it.
    std::optional<CorrectionRules::CanAskModelOverride> mayAsk;
    std::shared_ptr<pill::PillController> pill = pill::PillController::make();
    std::shared_ptr<LearningSettler> settler;
    QString separator;
    // What a case's own learned addition added, for it to take back later.
    std::vector<Vocabulary::LearnedAdd> kept;
    // The stub's question count when a case noted it.
    int questionsNoted = 0;
    // Where settles with a record write it ("quillon-corrections-<pid>" in the private
    // temporary root), and when its paste happened; empty while no session is open.
    QString sessionFolder;
    WallTime sessionStart;

    // The stub's questions since the count was noted; 0 without a stub.
    int questionsSinceNoted() const { return stub ? stub->callCount() - questionsNoted : 0; }

    LearnScene();
    ~LearnScene();
    LearnScene(const LearnScene&) = delete;
    LearnScene& operator=(const LearnScene&) = delete;

    // A fresh session folder; the previous one removed.
    void openSession();
    void closeSession();
    // No stub, no model questions.
    void removeStub();
    // Lets the learner ask the model, or not, from now on.
    void setModelAsking(bool allowed);
    // The stub answers the learner's questions with `reply` from now on, and asking is allowed.
    void installStub(LearnWordsReply reply);
    VocabularyLists lists() const { return vocabulary.store()->lists(); }
    // The pill's notice in the form that names its terms only; none unless a notice shows.
    std::optional<QString> shownNotice() const;
};

// Between two groups: no notice, no open learning, empty lists, automatic learning on.
void resetLearnCase(LearnScene& scene);

// "✓" for a passed case, else "✗".
QString sign(bool passed);
// The text, or "无".
QString orNone(const std::optional<QString>& text);
// The notice expected for the words: the localised key's text over the joined words.
QString toastText(const QStringList& words, const QString& separator, const QString& key);
// The list's text form below 7 entries, else its count and its last two entries.
QString listSummary(const QStringList& list);
// "手动词1" … "手动词<n>".
QStringList manualWords(int count);
// The JSON object of the folder's correction record; none when it is missing or no object.
std::optional<JsonObject> readCorrectionRecord(const QString& folder);
RowOutcome reportLearnCase(const QString& label, bool passed, const QString& detail = {});
// The line of a case judged by what this desktop shows instead of what the case was written
// for: it says what was written (how, may be empty) and why the result differs here.
RowOutcome withDifference(RowOutcome outcome, const QString& written, const char* why);
RowOutcome expectVocabulary(const LearnScene& scene, const QString& label, const QStringList& terms,
                            const std::optional<QString>& toast);
// Presses the shown notice's button first, then judges; the pill is idle afterwards.
RowOutcome expectUndo(LearnScene& scene, const QString& label, const QStringList& terms,
                      const std::optional<QString>& toast, const QStringList& rejected,
                      const QStringList& notRejected);

} // namespace quillon::diagnostics
