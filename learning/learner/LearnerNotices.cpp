// The learn notices on the pill and their actions: undo a learned word, add a word the user had
// removed before.
#include "learning/learner/LearningSettler.h"
#include "learning/learner/NoticeTexts.h"

#include "core/Executor.h"
#include "services/L.h"

namespace quillon {

namespace {

QString listSeparator()
{
    return L(QStringLiteral("clip.listSep"));
}

QStringList termsOf(const std::vector<Vocabulary::LearnedAdd>& records)
{
    QStringList terms;
    for (const Vocabulary::LearnedAdd& record : records)
        terms.append(record.term);
    return terms;
}

} // namespace

void LearningSettler::showLearnedNotice(const std::vector<Vocabulary::LearnedAdd>& records,
                                        const QMap<QString, QString>& from, std::optional<int> tag)
{
    const QStringList terms = termsOf(records);
    std::weak_ptr<LearningSettler> weak = weak_from_this();
    LearnNotice notice{
        .text = CorrectionRules::addedNoticeText(terms, from),
        .tag = tag,
        .actionTitle = L(QStringLiteral("learn.undo")),
        .seconds = kLearnedSeconds,
        .action = [weak, records, tag]() -> QString {
            const auto self = weak.lock();
            return self ? self->undoLearned(records, tag) : QString();
        },
        .kind = LearnNotice::Kind::told,
        .hold = true,
    };
    if (tag)
        notice.onShow = [weak, terms, watch = *tag] {
            if (const auto self = weak.lock())
                self->noteShown(terms, watch);
        };
    m_collaborators.notices->showNotice(std::move(notice));
}

void LearningSettler::showAskNotice(const QStringList& terms, const QMap<QString, QString>& from,
                                    std::optional<int> tag)
{
    std::weak_ptr<LearningSettler> weak = weak_from_this();
    m_collaborators.notices->showNotice(LearnNotice{
        .text = CorrectionRules::askNoticeText(terms, from),
        .tag = tag,
        .actionTitle = L(QStringLiteral("learn.add")),
        .seconds = kAskSeconds,
        .action = [weak, terms, tag, from]() -> QString {
            const auto self = weak.lock();
            return self ? self->addAsked(terms, tag, from) : QString();
        },
        .kind = LearnNotice::Kind::asked,
        .hold = true,
    });
}

void LearningSettler::showNotAddedNotice(const QString& joinedTerms)
{
    m_collaborators.notices->showNotice(LearnNotice{
        .text = L(QStringLiteral("learn.notAdded"), {joinedTerms}),
        .seconds = kNotAddedSeconds,
        .action = [] { return QString(); },
    });
}

void LearningSettler::noteShown(const QStringList& terms, int watch)
{
    if (!m_learning.count(watch) && m_evaluating != watch)
        return;
    QSet<QString>& shown = m_shownTerms[watch];
    for (const QString& term : terms)
        shown.insert(term);
}

QString LearningSettler::undoLearned(const std::vector<Vocabulary::LearnedAdd>& records,
                                     std::optional<int> tag)
{
    requireMainExecutor("LearningSettler::undoLearned");
    const QStringList removed = Vocabulary::removeLearned(records);
    Vocabulary::reject(removed);
    if (tag && m_learning.count(*tag)) {
        Learning& learning = m_learning[*tag];
        const QStringList terms = termsOf(records);
        std::erase_if(learning.added, [&](const Vocabulary::LearnedAdd& entry) {
            return terms.contains(entry.term);
        });
        for (const QString& term : terms) {
            learning.announced.removeAll(term);
            learning.past.insert(term);
        }
        updateTentative();
    }
    signalSettingsChanged();
    if (removed.isEmpty())
        return {};
    return L(QStringLiteral("learn.removed"), {removed.join(listSeparator())});
}

QString LearningSettler::addAsked(const QStringList& terms, std::optional<int> tag,
                                  const QMap<QString, QString>& from)
{
    requireMainExecutor("LearningSettler::addAsked");
    Vocabulary::unreject(terms);
    const Vocabulary::LearnedResult result =
        Vocabulary::addLearned(terms, QStringList(Vocabulary::store()->lists().tentative));
    if (tag && m_learning.count(-*tag)) {
        Learning& learning = m_learning[-*tag];
        for (const QString& term : terms) {
            learning.asking.removeAll(term);
            learning.past.insert(term);
        }
    }
    signalSettingsChanged();
    if (result.inList.isEmpty())
        return L(QStringLiteral("learn.full"));
    QStringList left;
    for (const QString& term : terms)
        if (!result.inList.contains(term))
            left.append(term);
    if (!left.isEmpty())
        showNotAddedNotice(left.join(listSeparator()));
    return CorrectionRules::addedNoticeText(result.inList, from);
}

} // namespace quillon
