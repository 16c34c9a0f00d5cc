/*
 * Turns the difference between two texts into vocabulary changes, notices and a correction record.
 * settleWatch carries a watch's state from one call to the next in m_learning: it evaluates the
 * texts, takes back what no longer stands, adds terms, updates the notices, may start a model
 * question, and then stores or erases the state. settleAllAtQuit drives the same path with
 * m_settlingNow set, so that waiting for an answer no longer keeps a watch open. learnFromEdit
 * follows similar rules but keeps no state between calls. These three entry points require the
 * main executor.
 */
#include "learning/learner/LearningSettler.h"

#include "core/Executor.h"
#include "learning/RuleEvaluator.h"
#include "learning/SpokenParagraphs.h"
#include "learning/TermPositions.h"
#include "learning/Tokenizer.h"
#include "learning/WordForms.h"
#include "services/L.h"

#include "core/IsoDate.h"
#include "core/Text.h"
#include "learning/ModelPairs.h"

namespace quillon {

using text::rootLower;

namespace {

bool standsAsCorrection(const QString& term, const QString& before, const QString& after)
{
    // The position is a token index and may be 0, so the test is whether there is a value, not
    // whether it is nonzero.
    return CorrectionRules::termPosition(term, before, after).has_value();
}

// Folds the list the same way as the terms later looked up in it. A lookup must pass its term
// through rootLower too, or a term with capitals would miss its entry.
QSet<QString> lowered(const QStringList& words)
{
    QSet<QString> out;
    for (const QString& word : words)
        out.insert(rootLower(word));
    return out;
}

QStringList wordsOf(const QString& text)
{
    QStringList words;
    for (const CorrectionRules::Token& token : CorrectionRules::tokenize(text))
        words.append(token.text);
    return words;
}

// The spot's text with the term's tokens, starting at token `at`, replaced by `word`.
QString withWordAt(const QString& text, int at, const QString& term, const QString& word)
{
    // For "use kube now" with at = 1, term "kube" and word "kubectl", the token range is 4 to 8,
    // so "use " + "kubectl" + " now" is joined. A term of several tokens is replaced from the
    // start of its first to the end of its last, with whatever stood between them.
    const CorrectionRules::Tokens tokens = CorrectionRules::tokenize(text);
    const int count = std::max<int>(1, CorrectionRules::tokenize(term).size());
    // A position that doesn't fit the text leaves it unchanged, which also keeps the two token
    // lookups below within bounds.
    if (at < 0 || at + count > tokens.size())
        return text;
    const int start = tokens[at].range.start;
    const int end = tokens[at + count - 1].range.end;
    return text.left(start) + word + text.mid(end);
}

} // namespace

// The separator keeps different pairs apart: without it "ab" and "c" would give the same key as
// "a" and "bc". The order matters as well, since a swapped pair is a different key.
QString pairKey(const QString& from, const QString& to)
{
    return from + Vocabulary::kPairSeparator + to;
}

QStringList LearningSettler::Learning::addedTerms() const
{
    QStringList terms;
    for (const Vocabulary::LearnedAdd& entry : added)
        terms.append(entry.term);
    return terms;
}

LearningSettler::LearningSettler(Collaborators collaborators)
    : m_collaborators(std::move(collaborators))
{
}

void LearningSettler::signalSettingsChanged()
{
    // Calling an empty std::function throws, so a settler built without this callback skips the
    // signal.
    if (m_collaborators.settingsChanged)
        m_collaborators.settingsChanged();
}

// May run many times for one watch, each time with a newer text. It changes a local copy of the
// watch's Learning, which reaches m_learning only near the end, so a new early return would lose
// the changes and leave m_evaluating set. The notices collaborator must be set, as it is
// dereferenced without a check.
void LearningSettler::settleWatch(const WatchVersion& version)
{
    requireMainExecutor("LearningSettler::settleWatch");
    const int n = version.watch;
    const QString& before = version.baseline;
    const QString& text = version.text;
    const bool final = version.isFinal();
    const bool confirmed = version.confirmed;

    Learning learning = m_learning.count(n) ? m_learning[n] : Learning{};
    if (!m_learning.count(n))
        learning.inFlightAt = currentClock().wallTime();
    learning.baseline = before;
    learning.final = text;
    learning.speech = version.speech;
    // Marks this watch as the one being evaluated and keeps the previous mark, which the last line
    // puts back, so that a nested call doesn't clear the outer one's.
    const std::optional<int> outerEvaluating = std::exchange(m_evaluating, n);
    if (final && learning.inFlight && !m_settlingNow)
        learning.settleConfirmed = confirmed;

    const bool autoLearn = Vocabulary::autoLearn();
    LearnNotices& notices = *m_collaborators.notices;
    // The notice about added terms is tagged n, the one that asks is tagged -n; the two differ
    // only for a nonzero watch number. Once a notice is gone, its terms move to past, which keeps
    // later settles of this watch from announcing or offering them again.
    if (!notices.hasNotice(n)) {
        for (const QString& term : learning.announced)
            learning.past.insert(term);
        learning.announced.clear();
    }
    if (!notices.hasNotice(-n)) {
        for (const QString& term : learning.asking)
            learning.past.insert(term);
        learning.asking.clear();
    }

    const QSet<QString> shown = m_shownTerms.count(n) ? m_shownTerms[n] : QSet<QString>{};
    const CorrectionRules::Evaluation evaluation =
        CorrectionRules::evaluate(before, text, version.speech);
    const QStringList addedTerms = learning.addedTerms();
    // A question needs a confirmed version and learning switched on, and the model must be neither
    // declined nor blocked for this watch. The pair loop below relies on this to choose between
    // asking and counting sightings.
    const bool canAsk = confirmed && autoLearn && CorrectionRules::canAskModel() &&
                        !learning.modelDeclined && !learning.modelBlocked;

    // Which terms to add and which to ask about; at most three count, handled ones included.
    QStringList toAdd;
    QStringList toAsk;
    QMap<QString, QString> modelFrom;
    if (autoLearn) {
        int counted = 0;
        // Terms added or offered by an earlier settle use up places too. With one such term in the
        // sure list, one new sure term and one pair seen before, the count reaches three and the
        // remaining candidates are passed over.
        const auto handled = [&](const QString& term) {
            return addedTerms.contains(term) || learning.asking.contains(term);
        };
        for (const QString& term : evaluation.sure) {
            if (counted >= kMaxCounted)
                break;
            if (handled(term)) {
                ++counted;
            } else if (confirmed && !Vocabulary::contains(term)) {
                toAdd.append(term);
                ++counted;
            }
        }
        // Pairs are less certain than the sure terms. One goes to the model if a question is
        // possible and the evaluation allows it; otherwise it is added only if its key was seen
        // before. Terms put in toAsk take no place in the count, because nothing has been decided
        // about them yet.
        for (const auto& [from, to] : evaluation.pairs) {
            if (counted >= kMaxCounted)
                break;
            if (handled(to)) {
                ++counted;
                continue;
            }
            if (!confirmed || Vocabulary::contains(to) || learning.modelSaidNo.contains(to))
                continue;
            if (canAsk && !evaluation.noModel.contains(to)) {
                if (!toAsk.contains(to))
                    toAsk.append(to);
            } else if (!learning.modelBlocked && !evaluation.modelOnly.contains(to)) {
                // A term marked pairKeyed counts its sightings per replaced word, so correcting
                // two different words to the same term doesn't add up to a second sighting. Other
                // terms count under the term alone.
                const QString key = evaluation.pairKeyed.contains(to) ? pairKey(from, to) : to;
                if (Vocabulary::seenBefore(key)) {
                    toAdd.append(to);
                    ++counted;
                } else if (final) {
                    // Only a final version notes the sighting. Interim versions of the same watch
                    // show the same correction again and would otherwise pass for a second one.
                    Vocabulary::noteSeen(key);
                }
            }
        }
        // Terms the model accepted earlier are checked again here, because the text may have
        // changed since the question was sent. One that no longer stands as a correction is
        // skipped but stays in modelAccepted, so it can still be added if a later version brings
        // it back.
        for (auto it = learning.modelAccepted.cbegin(); it != learning.modelAccepted.cend(); ++it) {
            if (!confirmed || counted >= kMaxCounted)
                break;
            const QString& term = it.key();
            if (handled(term) || toAdd.contains(term) || Vocabulary::contains(term) ||
                !standsAsCorrection(term, before, text))
                continue;
            toAdd.append(term);
            modelFrom.insert(term, it.value());
            ++counted;
        }
    }

    // Taking back what the user undid, whatever the setting.
    std::vector<Vocabulary::LearnedAdd> takenBack;
    QList<std::pair<QString, QString>> extensions;
    QStringList evaluationTerms = evaluation.sure;
    for (const auto& pair : evaluation.pairs)
        evaluationTerms.append(pair.second);
    // Goes through the terms this watch added and looks only at those that no longer stand as a
    // correction. Losing that status isn't enough to remove one: the user may just have deleted
    // the sentence, so each branch below looks for a sign that the term itself was undone.
    for (auto it = learning.added.begin(); it != learning.added.end();) {
        const QString& term = it->term;
        if (standsAsCorrection(term, before, text)) {
            ++it;
            continue;
        }
        std::optional<CorrectionRules::SpotReplacement> now;
        if (learning.spots.contains(term)) {
            const Spot& spot = learning.spots[term];
            now = CorrectionRules::spotReplacement(spot.at, term, spot.text, text);
        }
        bool takeBack = false;
        // The user went on typing in the same word. The shorter term is dropped and the longer one
        // is remembered for its own evaluation below.
        if (now && now->word && CorrectionRules::extendsWord(*now->word, term)) {
            extensions.append({term, *now->word});
            takeBack = true;
        } else if (!shown.contains(term)) {
            // A term not in the watch's shown set goes without further evidence.
            takeBack = true;
        } else if (!learning.from.contains(term) ||
                   CorrectionRules::occurrenceCount(learning.from[term], text) >=
                       CorrectionRules::occurrenceCount(learning.from[term], before)) {
            // The replaced word is unknown or back at its old count. If it stood once in the
            // baseline, the correction took it to 0; typing it again gives 1 >= 1 and the term is
            // taken back. Deleting the whole passage gives 0 >= 1, which is false, so the term can
            // stay.
            takeBack = true;
        } else if (now) {
            // Another evaluated term now fills the spot, so the user has chosen a different
            // correction there.
            for (const QString& other : evaluationTerms) {
                if (other != term && CorrectionRules::containsWords(now->words, wordsOf(other))) {
                    takeBack = true;
                    break;
                }
            }
        }
        if (takeBack) {
            // The entry is copied before the erase, which invalidates it and the term reference
            // taken from it.
            takenBack.push_back(*it);
            it = learning.added.erase(it);
        } else {
            ++it;
        }
    }
    if (!takenBack.empty())
        Vocabulary::removeLearned(takenBack);

    // A learned word the user lengthened is judged again in its longer form.
    QMap<QString, QString> extensionFrom;
    if (confirmed && autoLearn) {
        for (const auto& [term, longer] : extensions) {
            if (Vocabulary::contains(longer) || toAdd.contains(longer))
                continue;
            // An extension is recorded only when its term has a spot, so this lookup finds one.
            // The longer word is put into the text saved when the term was added and judged there,
            // rather than in the current text.
            const Spot spot = learning.spots.value(term);
            const CorrectionRules::Evaluation longerEvaluation = CorrectionRules::evaluate(
                before, withWordAt(spot.text, spot.at, term, longer), version.speech);
            const QString replaced = learning.from.value(term);
            if (longerEvaluation.sure.contains(longer)) {
                toAdd.append(longer);
                extensionFrom.insert(longer, longerEvaluation.from.value(longer, replaced));
                continue;
            }
            for (const auto& pair : longerEvaluation.pairs) {
                if (pair.second != longer)
                    continue;
                // As with other pairs, the longer word needs an earlier sighting, and only a final
                // version notes a new one. The break ends the search at the first pair that yields
                // this word.
                if (Vocabulary::seenBefore(longer)) {
                    toAdd.append(longer);
                    extensionFrom.insert(longer, pair.first);
                } else if (final) {
                    Vocabulary::noteSeen(longer);
                }
                break;
            }
        }
    }

    // Starts from the terms already offered and keeps those that still stand. With learning
    // switched off the list stays empty, so an open question to the user is withdrawn below.
    QStringList stillAsking;
    if (autoLearn) {
        for (const QString& term : learning.asking)
            if (standsAsCorrection(term, before, text))
                stillAsking.append(term);
    }
    // A word the user removed before is offered, not added.
    const QSet<QString> rejected = lowered(Vocabulary::store()->lists().rejected);
    QStringList finalAdd;
    for (const QString& term : toAdd) {
        // The comparison ignores case through rootLower. A rejected term is offered unless it is
        // in past, so an offer that has already come and gone isn't repeated in this watch.
        if (!rejected.contains(rootLower(term)))
            finalAdd.append(term);
        else if (!learning.past.contains(term) && !stillAsking.contains(term))
            stillAsking.append(term);
    }

    // Finds the word a term replaced, for the notices and for later undo checks. The first map
    // that knows the term wins, so the current evaluation goes before extensions and model
    // answers; the plain pairs are the last resort.
    const auto replacedWord = [&](const QString& term) -> std::optional<QString> {
        const std::initializer_list<const QMap<QString, QString>*> maps = {
            &evaluation.from, &extensionFrom, &modelFrom, &learning.modelAccepted};
        for (const QMap<QString, QString>* map : maps) {
            if (map->contains(term))
                return map->value(term);
        }
        for (const auto& [from, to] : evaluation.pairs)
            if (to == term)
                return from;
        return std::nullopt;
    };

    QStringList notAdded;
    if (!finalAdd.isEmpty()) {
        const QStringList protecting =
            addedTerms + QStringList(Vocabulary::store()->lists().tentative);
        const Vocabulary::LearnedResult result = Vocabulary::addLearned(finalAdd, protecting);
        for (const Vocabulary::LearnedAdd& entry : result.added) {
            learning.added.push_back(entry);
            // A term can be taken back and added again within one watch. Without the removal, its
            // older replaced word would stay in the map and distort the check that compares
            // occurrence counts.
            if (const auto word = replacedWord(entry.term))
                learning.from.insert(entry.term, *word);
            else
                learning.from.remove(entry.term);
            // Saves the text together with the token index, because the index means nothing in a
            // later version of the text.
            if (const auto at = CorrectionRules::termPosition(entry.term, before, text))
                learning.spots.insert(entry.term, Spot{text, *at});
        }
        for (const QString& term : finalAdd) {
            // Entering the term in past makes sure the user hears of the failed addition once, not
            // at every settle of the watch.
            if (!result.inList.contains(term) && !learning.past.contains(term)) {
                notAdded.append(term);
                learning.past.insert(term);
            }
        }
    }

    QStringList announce;
    for (const QString& term : learning.addedTerms())
        if (!learning.past.contains(term))
            announce.append(term);
    // The notice is touched only when the list of terms changes, so a settle that alters nothing
    // doesn't show it again. An empty list drops it.
    if (announce != learning.announced) {
        learning.announced = announce;
        if (announce.isEmpty()) {
            notices.dropNotice(n);
        } else {
            std::vector<Vocabulary::LearnedAdd> records;
            for (const Vocabulary::LearnedAdd& entry : learning.added)
                if (announce.contains(entry.term))
                    records.push_back(entry);
            showLearnedNotice(records, learning.from, n);
        }
    }
    if (stillAsking != learning.asking) {
        learning.asking = stillAsking;
        if (stillAsking.isEmpty()) {
            notices.dropNotice(-n);
        } else {
            QMap<QString, QString> from;
            for (const QString& term : stillAsking)
                if (const auto word = replacedWord(term))
                    from.insert(term, *word);
            showAskNotice(stillAsking, from, -n);
        }
    }
    if (!notAdded.isEmpty())
        showNotAddedNotice(notAdded.join(L(QStringLiteral("clip.listSep"))));
    if (!takenBack.empty() || !finalAdd.isEmpty())
        signalSettingsChanged();

    // No question starts during the settling at quit. The evaluated terms travel along as
    // confirmed, the undecided ones as unsure.
    if (canAsk && !toAsk.isEmpty() && !m_settlingNow) {
        CorrectionRules::ModelPairRequest request{before, text, version.speech,
                                                  {},     {},   kMaxModelPairs};
        for (const QString& term : toAsk)
            request.unsure.insert(term);
        for (const QString& term : evaluationTerms)
            request.confirmed.insert(term);
        const QList<CorrectionRules::ModelPair> pairs = CorrectionRules::modelPairs(request);
        QStringList keys;
        for (const CorrectionRules::ModelPair& pair : pairs)
            keys.append(pairKey(pair.from, pair.to));
        // An unchanged set of pairs isn't sent twice in a row. If an answer is still pending, only
        // the requery flag is set, so one question is open per watch at a time, and sentCount
        // limits how many a watch may send.
        if (!pairs.isEmpty() && keys != learning.sentPairs) {
            if (learning.inFlight) {
                learning.requery = true;
            } else if (learning.sentCount < kMaxQuestions) {
                learning.inFlight = true;
                learning.sentPairs = keys;
                ++learning.sentCount;
                learning.inFlightPairs.clear();
                for (const CorrectionRules::ModelPair& pair : pairs)
                    learning.inFlightPairs.append({pair.from, pair.to});
                // The same time goes into the question and into the watch's state.
                learning.inFlightAt = currentClock().wallTime();
                if (final)
                    learning.settleConfirmed = confirmed;
                askModel(Question{n, pairs, request.unsure, learning.inFlightAt});
            }
        }
    }

    // The record is written once, when the watch closes. Until then its info is kept in
    // settleRecord, because a pending answer can still change the decisions it describes.
    if (version.record) {
        if (!final || (learning.inFlight && !m_settlingNow)) {
            learning.settleRecord = version.record;
        } else {
            // Reached with a question in flight only during the settling at quit, so the
            // unanswered pairs are logged as pending.
            if (learning.inFlight) {
                JsonArray pairs;
                for (const auto& [from, to] : learning.inFlightPairs)
                    pairs.push_back(
                        JsonObject{{QStringLiteral("from"), from}, {QStringLiteral("to"), to}});
                learning.queries.push_back(JsonObject{
                    {QStringLiteral("sent_at"), isoDate(learning.inFlightAt)},
                    {QStringLiteral("status"), QStringLiteral("pending_at_quit")},
                    {QStringLiteral("pairs"), std::move(pairs)},
                });
            }
            QSet<QString> candidates;
            for (auto it = evaluation.from.cbegin(); it != evaluation.from.cend(); ++it)
                candidates.insert(it.key());
            for (const QString& term : learning.addedTerms())
                candidates.insert(term);
            for (const QString& term : stillAsking)
                candidates.insert(term);
            for (const auto& extension : extensions)
                candidates.insert(extension.second);
            for (auto it = learning.modelAccepted.cbegin(); it != learning.modelAccepted.cend();
                 ++it)
                candidates.insert(it.key());
            // A QSet has no defined order and removes duplicates; sorting gives the record a
            // stable order.
            QStringList candidateTerms(candidates.begin(), candidates.end());
            candidateTerms.sort();
            std::optional<JsonObject> record = CorrectionRecord::make(CorrectionRecord::Draft{
                before, text, version.speech, *version.record, confirmed, currentClock().wallTime(),
                candidateTerms, recordDecision(autoLearn, evaluation, learning, stillAsking)});
            if (record && !learning.queries.empty())
                record->insert(QStringLiteral("model_queries"), learning.queries);
            CorrectionRecord::save(record, version.record->dir);
        }
    }

    // A final version that still waits for an answer keeps its state, along with whether it was
    // confirmed, so that a later settle can finish it with the same confirmation.
    if (final && (!learning.inFlight || m_settlingNow)) {
        m_learning.erase(n);
        m_shownTerms.erase(n);
    } else {
        if (final)
            learning.settleConfirmed = confirmed;
        m_learning[n] = learning;
    }
    // Must come after the erase or store above, since the tentative list is built from m_learning.
    // Closing a watch is what removes its terms from that list.
    updateTentative();
    m_evaluating = outerEvaluating;
}

// Returns a function that names the outcome for a term. It captures its data by value, so it
// doesn't depend on the arguments staying alive.
CorrectionRecord::DecisionFunction
LearningSettler::recordDecision(bool autoLearn, const CorrectionRules::Evaluation& evaluation,
                                const Learning& learning, const QStringList& stillAsking) const
{
    QSet<QString> pairTerms;
    for (const auto& pair : evaluation.pairs)
        pairTerms.insert(pair.second);
    bool answered = false;
    for (const JsonValue& query : learning.queries)
        answered = answered || query.toObject()["status"].toString() == "answered";
    const QSet<QString> sure(evaluation.sure.begin(), evaluation.sure.end());
    const QStringList added = learning.addedTerms();
    const QMap<QString, QString> accepted = learning.modelAccepted;
    const QSet<QString> rejected = lowered(Vocabulary::store()->lists().rejected);
    // The order of the tests decides between overlapping states: a rejected term that is offered
    // again reads "asked", not "undone", and a term the model accepted reads "learned_model" only
    // if it was also added. For a leftover pair term, a single answered query in the watch turns
    // "pending" into "model_no".
    return [=](const QString& term) -> QString {
        if (!autoLearn && (sure.contains(term) || pairTerms.contains(term)))
            return QStringLiteral("learning_off");
        if (added.contains(term))
            return accepted.contains(term) ? QStringLiteral("learned_model")
                                           : QStringLiteral("learned");
        if (stillAsking.contains(term))
            return QStringLiteral("asked");
        if (rejected.contains(rootLower(term)))
            return QStringLiteral("undone");
        if (accepted.contains(term))
            return QStringLiteral("model_yes_not_added");
        if (pairTerms.contains(term))
            return answered ? QStringLiteral("model_no") : QStringLiteral("pending");
        return Vocabulary::contains(term) ? QStringLiteral("in_dictionary")
                                          : QStringLiteral("ignored");
    };
}

// An edit counts as confirmed and final, so sightings are noted straight away. No model is asked,
// which is why modelOnly terms are skipped, and the notices carry no watch tag.
void LearningSettler::learnFromEdit(const QString& before, const QString& after,
                                    const QStringList& chunks)
{
    requireMainExecutor("LearningSettler::learnFromEdit");
    if (!Vocabulary::autoLearn())
        return;
    const CorrectionRules::Evaluation evaluation = CorrectionRules::evaluate(before, after, chunks);
    QStringList toAdd;
    for (const QString& term : evaluation.sure) {
        if (toAdd.size() >= kMaxCounted)
            break;
        if (!Vocabulary::contains(term))
            toAdd.append(term);
    }
    for (const auto& [from, to] : evaluation.pairs) {
        if (toAdd.size() >= kMaxCounted)
            break;
        if (Vocabulary::contains(to) || evaluation.modelOnly.contains(to))
            continue;
        const QString key = evaluation.pairKeyed.contains(to) ? pairKey(from, to) : to;
        if (Vocabulary::seenBefore(key))
            toAdd.append(to);
        else
            Vocabulary::noteSeen(key);
    }
    const QSet<QString> rejected = lowered(Vocabulary::store()->lists().rejected);
    QStringList adding;
    QStringList rejectedAgain;
    for (const QString& term : toAdd)
        (rejected.contains(rootLower(term)) ? rejectedAgain : adding).append(term);
    QMap<QString, QString> from = evaluation.from;
    // Completes the replaced words from the pairs without overwriting: the evaluation's own entry
    // wins, then the first pair for a term.
    for (const auto& [replaced, term] : evaluation.pairs)
        if (!from.contains(term))
            from.insert(term, replaced);
    if (!adding.isEmpty()) {
        const Vocabulary::LearnedResult result =
            Vocabulary::addLearned(adding, QStringList(Vocabulary::store()->lists().tentative));
        if (!result.added.empty())
            showLearnedNotice(result.added, from, std::nullopt);
        QStringList notAdded;
        for (const QString& term : adding)
            if (!result.inList.contains(term))
                notAdded.append(term);
        if (!notAdded.isEmpty())
            showNotAddedNotice(notAdded.join(L(QStringLiteral("clip.listSep"))));
        signalSettingsChanged();
    }
    if (!rejectedAgain.isEmpty())
        showAskNotice(rejectedAgain, from, std::nullopt);
}

// The current version goes first, so that its newest text is in m_learning, or already closed,
// before the open watches are copied. The flush comes last to include what these settles changed.
void LearningSettler::settleAllAtQuit(const std::optional<WatchVersion>& current)
{
    requireMainExecutor("LearningSettler::settleAllAtQuit");
    m_settlingNow = true;
    if (current)
        settleWatch(*current);
    // Settling a final version erases its entry, so the loop runs over a copy; iterating
    // m_learning itself would leave it on an invalid iterator.
    const std::map<int, Learning> open = m_learning;
    for (const auto& [watch, learning] : open) {
        // Without a stored confirmation the watch settles as unconfirmed: nothing new is added,
        // but terms the user undid are still taken back.
        settleWatch(WatchVersion{watch, learning.baseline, learning.final, learning.speech,
                                 WatchVersion::Stage::final,
                                 learning.settleConfirmed.value_or(false), learning.settleRecord});
    }
    Vocabulary::store()->flush(kQuitFlushLimit);
    m_settlingNow = false;
}

// Rebuilds the whole list from the open learnings. A term added by two watches therefore stays
// tentative until neither holds it.
void LearningSettler::updateTentative()
{
    QSet<QString> tentative;
    for (const auto& [watch, learning] : m_learning)
        for (const Vocabulary::LearnedAdd& entry : learning.added)
            tentative.insert(entry.term);
    Vocabulary::store()->setTentative(tentative);
}

void LearningSettler::reset()
{
    m_learning.clear();
    m_shownTerms.clear();
    // With no learnings left this empties the vocabulary's tentative list, which would otherwise
    // keep the terms of the cleared watches.
    updateTentative();
}

} // namespace quillon
