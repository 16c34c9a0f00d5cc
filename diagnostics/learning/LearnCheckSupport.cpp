/*
 * Provides the isolated surroundings in which learning scenarios run, and the functions that turn
 * their outcomes into report lines. LearnScene joins the settler to a pill controller through
 * ControllerLearnNotices, so a learned word ends up as a notice that the reporters can read back.
 * SelfCheckVocabulary puts a separate store and settings in place for as long as the scene lives.
 * Setup and teardown follow a strict order, since overrides, stub and hooks depend on one another.
 */
#include "diagnostics/learning/LearnCheckSupport.h"

#include "core/Files.h"
#include "core/Json.h"
#include "diagnostics/support/CaseLines.h"
#include "diagnostics/support/MainLoopRun.h"
#include "learning/CorrectionRecord.h"
#include "learning/learner/NoticeTexts.h"
#include "services/L.h"

#include <QCoreApplication>
#include <QDir>

namespace quillon::diagnostics {
namespace {

constexpr qsizetype kWholeListBelow = 7;
// Past the longest reply, for the answer to reach the settler.
constexpr double kReplyDelayMarginSeconds = 0.5;
constexpr qint64 kRecordReadLimit = 4 * 1024 * 1024;

// Lowers the case of the word but not of the entries, so the entries must already be in lower
// case: "Qt" is looked up as "qt".
bool hasLowerCased(const QStringList& entries, const QString& word)
{
    return entries.contains(word.toLower());
}

} // namespace

void LearnCounters::countCase(const RowOutcome& outcome)
{
    ++casesRun;
    failures += outcome.passed ? 0 : 1;
}

SelfCheckVocabulary::SelfCheckVocabulary()
    : m_store(VocabularyStore::isolatedForSelfCheck())
{
    // Put in place in the body, once both the store and the settings exist.
    m_inPlace.emplace(m_store, m_settings);
}

SelfCheckVocabulary::~SelfCheckVocabulary()
{
    // The override ends before the store is discarded; in the other order the process would still
    // refer to a discarded store.
    m_inPlace.reset();
    VocabularyStore::discardIsolated(m_store);
}

// The notice arrives by value, so its texts and callbacks can be moved into the pill's notice.
void ControllerLearnNotices::showNotice(LearnNotice notice)
{
    pill::PillNotice shown;
    shown.text = std::move(notice.text);
    // The tag and the action are set only when present, which leaves the pill notice's own
    // defaults otherwise.
    if (notice.tag)
        shown.tag = *notice.tag;
    shown.action = std::move(notice.actionTitle);
    if (notice.action)
        shown.perform = std::move(notice.action);
    shown.icon = LearnNotice::kIcon;
    shown.seconds = notice.seconds;
    shown.ask = notice.kind == LearnNotice::Kind::asked;
    shown.hold = notice.hold;
    shown.onShow = std::move(notice.onShow);
    m_pill->showNotice(std::move(shown));
}

// The pill is declared before the settler, so it already exists when the adapter handed to the
// settler captures it.
LearnScene::LearnScene()
    : settler(std::make_shared<LearningSettler>(
          LearningSettler::Collaborators{std::make_shared<ControllerLearnNotices>(pill), [] {}}))
    , separator(L("clip.listSep"))
{
    hooks.consentOverride = false;
    setModelAsking(false);
    // The earliest possible time as the end of the pause means that no pause is in force, whatever
    // an earlier run left behind; the destructor does the same for whatever runs next.
    CorrectionRules::pauseAskingUntil(WallTime::min());
}

LearnScene::~LearnScene()
{
    // A slow answer still under way ends first, so no question outlives the scene.
    runMainLoop(kLongestReplyDelaySeconds + kReplyDelayMarginSeconds);
    // This body runs before the members are destroyed, so the hooks, the stub and the isolated
    // vocabulary are still in place during the wait and these resets.
    settler->reset();
    pill->reset();
    CorrectionRules::pauseAskingUntil(WallTime::min());
    closeSession();
}

void LearnScene::installStub(LearnWordsReply reply)
{
    stub = std::make_unique<LearnWordsStub>(std::move(reply));
    hooks.learnWords = stub->hook();
    setModelAsking(true);
}

void LearnScene::openSession()
{
    // The folder name depends on the process id alone, so each session uses the same path; without
    // removing the old folder, a record from an earlier case could be read as the new one's.
    closeSession();
    sessionFolder = privateTempRoot() + u"/quillon-corrections-" +
                    QString::number(QCoreApplication::applicationPid());
    QDir().mkpath(sessionFolder);
    sessionStart = currentClock().wallTime();
}

void LearnScene::closeSession()
{
    // An empty path means no session is open, which makes repeated calls harmless and keeps an
    // empty path away from removeTree.
    if (!sessionFolder.isEmpty())
        (void)removeTree(sessionFolder);
    sessionFolder.clear();
}

void LearnScene::removeStub()
{
    // Asking stops first and the hook is cleared before the stub is destroyed, so the learner is
    // not left with a hook to a stub that is gone.
    setModelAsking(false);
    hooks.learnWords = {};
    stub.reset();
}

void LearnScene::setModelAsking(bool allowed)
{
    // The old override ends before the new one starts, so two are not in force at once.
    mayAsk.reset();
    mayAsk.emplace(allowed);
}

std::optional<QString> LearnScene::shownNotice() const
{
    const pill::PillPhase& phase = pill->model().phase;
    if (phase.kind != pill::PillPhase::Kind::notice)
        return std::nullopt;
    return CorrectionRules::termInToast(phase.text);
}

QString sign(bool passed)
{
    return passed ? QStringLiteral("✓") : QStringLiteral("✗");
}

QString orNone(const std::optional<QString>& text)
{
    return text.value_or(QStringLiteral("无"));
}

// The stub, the permission to ask the model and the session folder are not touched here; a case
// that changes them must restore them itself.
void resetLearnCase(LearnScene& scene)
{
    scene.pill->reset();
    scene.settler->reset();
    scene.vocabulary.store()->replaceForTesting({});
    scene.vocabulary.settings()->remove(kAutoLearnSetting);
}

QString toastText(const QStringList& words, const QString& separator, const QString& key)
{
    return L(key, {words.join(separator)});
}

// Eight entries from manualWords print as a count of 8 followed by 手动词7 and 手动词8; six entries are
// printed in full.
QString listSummary(const QStringList& list)
{
    if (list.size() < kWholeListBelow)
        return quotedList(list);
    return QString::number(list.size()) + u" 个，最后是 " + quotedList(list.mid(list.size() - 2));
}

QStringList manualWords(int count)
{
    QStringList words;
    for (int number = 1; number <= count; ++number)
        words.append(u"手动词" + QString::number(number));
    return words;
}

// A file that cannot be read, text that is not JSON and JSON that is not an object all give the
// same empty result.
std::optional<JsonObject> readCorrectionRecord(const QString& folder)
{
    const Result<QByteArray> bytes =
        readRegularFile(folder + u'/' + CorrectionRecord::kFileName, kRecordReadLimit);
    if (!bytes)
        return std::nullopt;
    const Result<JsonValue> parsed = parseJson(*bytes);
    if (!parsed || !parsed->isObject())
        return std::nullopt;
    return parsed->toObject();
}

RowOutcome reportLearnCase(const QString& label, bool passed, const QString& detail)
{
    return {passed, QStringList{sign(passed), label, detail}.join(u' ')};
}

// The written text follows the fixed phrase directly, so a caller that passes one must begin it
// with its own punctuation, as checkEditPairRow does. The verdict stays as it was.
RowOutcome withDifference(RowOutcome outcome, const QString& written, const char* why)
{
    outcome.line += u"  （本机与原定不同" + written + u"：" + QString::fromUtf8(why) + u"）";
    return outcome;
}

RowOutcome expectVocabulary(const LearnScene& scene, const QString& label, const QStringList& terms,
                            const std::optional<QString>& toast)
{
    const QStringList actual = scene.lists().terms;
    const std::optional<QString> shown = scene.shownNotice();
    // The order of the terms matters, and an absent toast requires that no notice is showing.
    const bool passed = actual == terms && shown == toast;
    const QString expectation =
        passed ? QString()
               : u"  （预期 词表: " + listSummary(terms) + u" 提示: " + orNone(toast) + u"）";
    return {passed, QStringList{sign(passed), label, QStringLiteral(" 词表:"), listSummary(actual),
                                QStringLiteral(" 提示:"), orNone(shown), expectation}
                        .join(u' ')};
}

RowOutcome expectUndo(LearnScene& scene, const QString& label, const QStringList& terms,
                      const std::optional<QString>& toast, const QStringList& rejected,
                      const QStringList& notRejected)
{
    scene.pill->runNoticeAction();
    // The phase is copied and the lists are read right after the button press, because the pill is
    // set to idle before the line is built.
    const pill::PillPhase phase = scene.pill->model().phase;
    const VocabularyLists lists = scene.lists();
    using Kind = pill::PillPhase::Kind;
    // With a toast given, the pill must be in its done phase and name those terms; without one, it
    // must have gone idle.
    const bool pillAsExpected =
        toast ? phase.kind == Kind::done && CorrectionRules::termInToast(phase.text) == *toast
              : phase.kind == Kind::idle;
    bool passed = pillAsExpected && lists.terms == terms;
    for (const QString& word : rejected)
        passed = passed && hasLowerCased(lists.rejected, word);
    for (const QString& word : notRejected)
        passed = passed && !hasLowerCased(lists.rejected, word);
    const QString expectation =
        passed ? QString()
               : u"  （预期 词表: " + listSummary(terms) + u" 说: " + orNone(toast) + u"）";
    // Clears the done message so that the next case does not start with it.
    scene.pill->setPhase(pill::PillPhase::idle());
    return {passed,
            QStringList{sign(passed), label, QStringLiteral(" 词表:"), listSummary(lists.terms),
                        QStringLiteral(" 胶囊:"), phase.description(), expectation}
                .join(u' ')};
}

} // namespace quillon::diagnostics
