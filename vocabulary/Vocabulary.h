#pragma once
// Every rule about what goes into the vocabulary lists: cleaning input into terms, manual and
// learned additions within 300 terms (the oldest learned term makes room), exact undo of a
// learned addition, rejected words and seen-once candidates. The lists themselves live in the
// store these operations are pointed at.
//
// "Exact" comparison is canonical equivalence; "case-insensitive" compares root-locale lower-case
// forms exactly. Changing operations run on the main thread: an operation's read and write are
// not one transaction.

#include "core/ScopedSharedOverride.h"
#include "platform/Defaults.h"
#include "vocabulary/VocabularyStore.h"

#include <QStringList>

#include <memory>
#include <optional>
#include <vector>

namespace quillon::Vocabulary {

constexpr qsizetype kMaxTerms = 300;
constexpr qsizetype kMaxTermLength = 60; // characters
// Between the replaced word and the term in a pair key.
inline constexpr QChar kPairSeparator = QChar(0x1F);

// One learned term, with what is needed to undo its addition exactly.
struct LearnedAdd
{
    QString term;
    std::optional<QString> evicted; // the learned term pushed out to make room
    qsizetype evictedAt = 0;        // where it stood; 0 when nothing was evicted
    bool wasSeen = false;           // seenOnce held the lower-cased term before
    QStringList seenPairs;          // the seenOnce pair keys that led to the term
    bool operator==(const LearnedAdd&) const = default;
};

struct LearnedResult
{
    QStringList inList;            // the candidates now in the list (added or already there)
    std::vector<LearnedAdd> added; // the ones this call added
};

// ---- the two replaceable references ----
// The store every operation works on: the one a ScopedStore put in place (the application's
// services put theirs), else one over the user's files made on first use.
std::shared_ptr<VocabularyStore> store();
using ScopedStore = ScopedSharedOverride<VocabularyStore>;
// The settings autoLearn reads: the ones a ScopedDefaults put in place, else the process's.
std::shared_ptr<platform::Defaults> defaults();
struct DefaultsSlot; // tells this slot apart from platform::ScopedSettings
using ScopedDefaults = ScopedSharedOverride<platform::Defaults, DefaultsSlot>;

// Test hook: both references replaced for one scope, then restored.
class ScopedReferences
{
public:
    ScopedReferences(std::shared_ptr<VocabularyStore> store,
                     std::shared_ptr<platform::Defaults> defaults)
        : m_store(std::move(store))
        , m_defaults(std::move(defaults))
    {
    }

private:
    ScopedStore m_store;
    ScopedDefaults m_defaults;
};

// ---- operations ----
// The terms handed to speech recognition: `terms` without the tentative ones.
QStringList terms();
// One term per line, trimmed of spaces and tabs, cut to 60 characters, case-insensitive
// duplicates and empty lines dropped, at most 300.
QStringList parseList(const QString& text);
void addManual(const QStringList& words);
LearnedResult addLearned(const QStringList& candidates, const QStringList& protecting = {});
// The terms actually removed, in the order of `records`.
QStringList removeLearned(const std::vector<LearnedAdd>& records);
void reject(const QStringList& words);
void unreject(const QStringList& words);
// After the caller stored an edited `terms`: learned markers follow it; with the list as it was
// before, deleted learned terms are rejected and retyped words un-rejected.
void edited(const std::optional<QStringList>& before = std::nullopt);
void noteSeen(const QString& entry);
bool seenBefore(const QString& entry);
bool contains(const QString& term);
bool autoLearn();

} // namespace quillon::Vocabulary
