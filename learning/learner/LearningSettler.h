#pragma once
// Settling what a watch saw: the difference between the pasted text and a version of the field
// becomes vocabulary (terms learned at once, at their second sighting, or once the backend's
// model confirmed them), words learned earlier in the watch and since undone are taken back, the
// pill tells the user with an undo or add action, and a final settle writes the watch's
// correction record. A learning stays open (its terms tentative) until its watch is settled for
// good. The same rules, without a watch, learn from an edit of the result card.
//
// Main thread only: every member is the main executor's.

#include "learning/CorrectionTypes.h"
#include "learning/learner/LearnNotices.h"
#include "learning/learner/WatchTypes.h"
#include "services/Backend.h"
#include "vocabulary/Vocabulary.h"

#include <QMap>
#include <QSet>

#include <map>
#include <memory>

namespace quillon {

class LearningSettler : public WatchSettling, public std::enable_shared_from_this<LearningSettler>
{
public:
    static constexpr int kMaxCounted = 3;    // terms one settle deals with
    static constexpr int kMaxQuestions = 3;  // per watch
    static constexpr int kMaxModelPairs = 4; // per question
    static constexpr double kModelTimeout = 30;
    static constexpr double kAskPause = 600; // after the backend said 429
    static constexpr double kQuitFlushLimit = 2;
    static constexpr double kLearnedSeconds = 6;
    static constexpr double kAskSeconds = 8;
    static constexpr double kNotAddedSeconds = 6;

    struct Collaborators
    {
        std::shared_ptr<LearnNotices> notices;
        // The dictionary page shows the vocabulary again.
        std::function<void()> settingsChanged;
    };

    explicit LearningSettler(Collaborators collaborators);

    void settleWatch(const WatchVersion& version) override;
    void settleAllAtQuit(const std::optional<WatchVersion>& current) override;
    // An edit of the result card: final at once, nothing asked, nothing recorded.
    void learnFromEdit(const QString& before, const QString& after, const QStringList& chunks);
    // The vocabulary's tentative list: every term an open learning added.
    void updateTentative();
    void reset();
    std::size_t shownWatchCount() const { return m_shownTerms.size(); }
    bool hasOpenLearning(int watch) const { return m_learning.count(watch) > 0; }

private:
    struct Spot
    {
        QString text;
        int at = 0;
    };
    struct Learning
    {
        std::vector<Vocabulary::LearnedAdd> added;
        QStringList announced;
        QStringList asking;
        QSet<QString> past;
        QString baseline;
        QString final;
        QStringList speech;
        QMap<QString, QString> from;
        QMap<QString, Spot> spots;
        bool inFlight = false;
        bool requery = false;
        QStringList sentPairs;
        int sentCount = 0;
        QList<std::pair<QString, QString>> inFlightPairs;
        WallTime inFlightAt;
        QMap<QString, QString> modelAccepted;
        QSet<QString> modelSaidNo;
        bool modelDeclined = false;
        bool modelBlocked = false;
        std::optional<bool> settleConfirmed;
        JsonArray queries;
        std::optional<CorrectionRecord::Info> settleRecord;

        QStringList addedTerms() const;
    };
    // One question to the backend's model, as settling starts it.
    struct Question
    {
        int watch = 0;
        QList<CorrectionRules::ModelPair> pairs;
        QSet<QString> asked;
        WallTime sentAt;
    };
    struct Outcome
    {
        std::optional<Backend::LearnWordsAnswer> answer;
        std::optional<Backend::Failure> failure; // none with no answer: the time limit passed
    };

    void askModel(Question question);
    void modelAnswered(const Question& question, const Outcome& outcome);
    void acceptAnswer(Learning& learning, const Question& question,
                      const Backend::LearnWordsAnswer& answer);
    CorrectionRecord::DecisionFunction recordDecision(bool autoLearn,
                                                      const CorrectionRules::Evaluation& evaluation,
                                                      const Learning& learning,
                                                      const QStringList& stillAsking) const;

    void showLearnedNotice(const std::vector<Vocabulary::LearnedAdd>& records,
                           const QMap<QString, QString>& from, std::optional<int> tag);
    void showAskNotice(const QStringList& terms, const QMap<QString, QString>& from,
                       std::optional<int> tag);
    void showNotAddedNotice(const QString& joinedTerms);
    void noteShown(const QStringList& terms, int watch);
    QString undoLearned(const std::vector<Vocabulary::LearnedAdd>& records, std::optional<int> tag);
    QString addAsked(const QStringList& terms, std::optional<int> tag,
                     const QMap<QString, QString>& from);
    void signalSettingsChanged();

    Collaborators m_collaborators;
    std::map<int, Learning> m_learning;
    std::map<int, QSet<QString>> m_shownTerms;
    std::optional<int> m_evaluating;
    bool m_settlingNow = false;
};

// The pair key under which a correction's sightings count: replaced word, U+001F, term.
QString pairKey(const QString& from, const QString& to);

} // namespace quillon
