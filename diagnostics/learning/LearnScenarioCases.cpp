// The case tables of the scenario stage, group by group.
#include "diagnostics/learning/LearnScenarioGroups.h"
#include "diagnostics/learning/LearnScenarios.h"

#include "core/Files.h"
#include "core/Json.h"
#include "diagnostics/learning/LearnCheck.h"
#include "diagnostics/learning/LearnCheckSupport.h"
#include "diagnostics/support/CaseLines.h"
#include "learning/CorrectionRecord.h"
#include "learning/ModelPairs.h"
#include "learning/RuleEvaluator.h"
#include "learning/SpokenParagraphs.h"
#include "learning/TermPositions.h"
#include "learning/WordForms.h"
#include "platform/MemoryDefaults.h"
#include "ui/settings/Prefs.h"

#include <algorithm>

namespace quillon::diagnostics {
namespace {

using Stage = LearnStep::Stage;
using Certainty = LearnStep::Certainty;
using List = ListCondition::List;
using Holds = ListCondition::Holds;

// A step that hands the learner one version of an edited text. The watch number stands for one
// tracking of one paste: cases that repeat a number continue that tracking, and a new number
// counts as a separate sighting. `text` is the whole text as it stands now, to be compared with
// the pasted text and not with the version before it, so a revert is written by passing `pasted`
// again.
LearnStep settle(int watch, const QString& pasted, const QString& text, Stage stage,
                 Certainty certainty = Certainty::confirmed)
{
    // Designated initializers have to follow the order in which LearnStep declares its members.
    // Members left out here, such as `record` and `chunks`, keep their defaults; the group for
    // correction records fills those two through a helper of its own.
    return {.kind = LearnStep::Kind::settle,
            .watch = watch,
            .pasted = pasted,
            .text = text,
            .stage = stage,
            .certainty = certainty};
}

// For kinds that need a word list at most, such as resetCase, clearNotices or setTerms. Steps that
// carry a text, a duration or a model reply are written out with designated initializers or built
// by another helper.
LearnStep step(LearnStep::Kind kind, QStringList words = {})
{
    return {.kind = kind, .words = std::move(words)};
}

// The words are those the notice names, which can be fewer than the words in the vocabulary: after
// a second fix the table expects vocabulary(both, added(wispr)), where the list holds two words
// and the notice speaks of the new one.
ExpectedToast added(const QStringList& words)
{
    return {QStringLiteral("learn.added"), words};
}
// Expected where a word was rejected before, by undo or by deletion, and is then corrected again.
// The vocabulary beside it stays without the word until the notice is pressed.
ExpectedToast ask(const QStringList& words)
{
    return {QStringLiteral("learn.ask"), words};
}
// The notice that replaces an "added" one after its undo is pressed, naming the words that were
// taken out again.
ExpectedToast removed(const QStringList& words)
{
    return {QStringLiteral("learn.removed"), words};
}
// For words that found no place in a full vocabulary. It can stand beside a list that did not
// change at all, as with the 300 manual words.
ExpectedToast notAdded(const QStringList& words)
{
    return {QStringLiteral("learn.notAdded"), words};
}

// Expects the complete vocabulary after the steps, so a case on a full list has to spell out all
// 300 terms. The toast is left out where the notice is gone, still queued or not raised; a word
// can therefore be expected in the list with no notice beside it.
LearnExpectation vocabulary(QStringList terms, std::optional<ExpectedToast> toast = std::nullopt)
{
    return {.kind = LearnExpectation::Kind::vocabulary,
            .terms = std::move(terms),
            .toast = std::move(toast)};
}

// Expects the state after the button of the current notice is pressed, be it undo or accept.
// Unlike in vocabulary() the toast has no default, so a press that says nothing must pass
// std::nullopt. `rejected` and `notRejected` name words that must or must not count as rejected
// afterwards: undoing one word of two gives press(zglm, removed(wispr), wispr, zglm).
LearnExpectation press(QStringList terms, std::optional<ExpectedToast> toast,
                       QStringList rejected = {}, QStringList notRejected = {})
{
    return {.kind = LearnExpectation::Kind::press,
            .terms = std::move(terms),
            .toast = std::move(toast),
            .rejected = std::move(rejected),
            .notRejected = std::move(notRejected)};
}

// Looks at the stored lists behind the vocabulary, such as automatic, rejected or seenOnce. A
// condition without a third value is meant as "the entry is there"; Holds::no asks for its
// absence. Several conditions in one case belong together, for instance that the pair is recorded
// while the bare word is not.
LearnExpectation condition(std::vector<ListCondition> conditions)
{
    return {.kind = LearnExpectation::Kind::condition, .conditions = std::move(conditions)};
}

// For results that the other kinds can't express. The verdict is a pass flag and a detail text.
// The function is stored in the table and runs after the group's builder has returned, so a lambda
// passed here must capture the builder's locals by value. Helpers such as `edit`, which run while
// the table is being built, may capture by reference.
LearnExpectation check(std::function<LearnExpectation::Verdict(LearnScene&)> verdict)
{
    return {.kind = LearnExpectation::Kind::check, .check = std::move(verdict)};
}

// Occupies the pill with another message, so that a learning notice raised afterwards has to
// queue. The cases pass 30 seconds, long enough for that message to be still up when the next
// steps run.
LearnStep showDone(const QString& text, double seconds)
{
    return {.kind = LearnStep::Kind::showDone, .text = text, .seconds = seconds};
}

using TextPairs = std::vector<std::pair<QString, QString>>;

// 4 * 1024 * 1024 is 4194304. It is the limit handed to readUtf8File when a case looks at the
// record as raw text.
constexpr qint64 kRecordTextLimit = 4 * 1024 * 1024;

// Every pair gives `expected`; the samples are tried in order.
bool allGive(const TextPairs& pairs, bool expected,
             const std::function<bool(const QString&, const QString&)>& test)
{
    // Stops at the first pair that disagrees and does not tell which one it was, so the verdicts
    // built on it carry no detail. An empty list passes, which means that a sample list must not
    // be emptied by mistake.
    return std::all_of(pairs.begin(), pairs.end(),
                       [&](const auto& pair) { return test(pair.first, pair.second) == expected; });
}

// One misheard word through the life of its correction.
LearnCaseGroup oneWord()
{
    // The three texts differ in one word: pasted ZJRM, corrected to ZGLM, then changed on to ZGLN.
    // ZGLM and ZGLN let a case tell "replaced in place" from "added beside".
    const QString t = QStringLiteral("去看一下 ZJRM 的存档");
    const QString g = QStringLiteral("去看一下 ZGLM 的存档");
    const QString n = QStringLiteral("去看一下 ZGLN 的存档");
    const QStringList zglm{QStringLiteral("ZGLM")};
    // In this group the rejected list is checked with the lower-case form, while the automatic
    // list is checked with the word as typed.
    const QString lower = QStringLiteral("zglm");
    // Fixes the pasted text to `t`, so that a case gives just the watch and the current text.
    // Capturing by reference works because the lambda is called only while the return value below
    // is being built.
    const auto edit = [&](int watch, const QString& text, Stage stage,
                          Certainty certainty = Certainty::confirmed) {
        return std::vector<LearnStep>{settle(watch, t, text, stage, certainty)};
    };
    using K = LearnStep::Kind;
    // The cases run on from each other, so their order is part of the test. Watch 1 adds ZGLM,
    // follows edits, and ends with an undo; the same watch then ignores the word, while watch 2
    // asks about it because it was undone. Accepting makes it the user's own choice, so a revert
    // in watch 2 keeps it. Watch 3 finds it already there. After deletion watch 4 asks again, and
    // once that notice was dismissed the final settle neither adds nor asks.
    return {
        QStringLiteral("one word"),
        {
            {u"改完停手：马上加进词表，说“已加入”"_qs, edit(1, g, Stage::live),
             vocabulary(zglm, added(zglm))},
            {u"加的词标成学到的"_qs, {}, condition({{List::automatic, "ZGLM"}})},
            {u"同一版再算一次：不变"_qs, edit(1, g, Stage::live), vocabulary(zglm, added(zglm))},
            {u"接着改成另一个词：ZGLM 拿掉、换成 ZGLN，提示就地换掉"_qs, edit(1, n, Stage::live),
             vocabulary({"ZGLN"}, added({"ZGLN"}))},
            {u"改回原样：拿掉，提示收起"_qs, edit(1, t, Stage::live), vocabulary({})},
            {u"又改对了：再加"_qs, edit(1, g, Stage::live), vocabulary(zglm, added(zglm))},
            {u"点“撤销”：从词表拿掉，记成撤销过的"_qs, {}, press({}, removed(zglm), {lower})},
            {u"撤销之后同一版再算（发出去）：这次跟踪里不再管它，不加也不问"_qs,
             edit(1, g, Stage::final), vocabulary({})},
            {u"另一次跟踪里又改对撤销过的词：不自动加，改成问"_qs, edit(2, g, Stage::live),
             vocabulary({}, ask(zglm))},
            {u"点“加入”：加进词表，不再算撤销过"_qs, {}, press(zglm, added(zglm), {}, zglm)},
            {u"点了“加入”之后又改回去：词还在（是用户自己点的）"_qs, edit(2, t, Stage::live),
             vocabulary(zglm)},
            {u"发出去（最后结算）"_qs, edit(2, g, Stage::final), vocabulary(zglm)},
            {u"另一次跟踪里同样的修改：词表里有了，不动"_qs, edit(3, g, Stage::final),
             vocabulary(zglm)},
            {u"在词表页面删掉学到的词：记成删过的"_qs,
             {step(K::deleteTerms)},
             condition({{List::rejected, lower}})},
            {u"删掉之后又改对：改成问"_qs, edit(4, g, Stage::live), vocabulary({}, ask(zglm))},
            {u"问着的时候改回去：收回"_qs, edit(4, t, Stage::live), vocabulary({})},
            {u"又改对：再问"_qs, edit(4, g, Stage::live), vocabulary({}, ask(zglm))},
            {u"问了没点、提示收起之后发出去：不加，也不问第二遍"_qs,
             {step(K::clearNotices), settle(4, t, g, Stage::final)},
             vocabulary({})},
            {u"手动加回去：不再算删过"_qs,
             {step(K::addManual, zglm)},
             condition({{List::rejected, lower, Holds::no}, {List::automatic, "ZGLM", Holds::no}})},
            {u"删掉手动加的词：不算删过学到的词（下次改对照常自动加）"_qs,
             {step(K::deleteTerms)},
             condition({{List::rejected, lower, Holds::no}})},
            {u"没法确定这一版是改完了的：不加"_qs,
             {step(K::resetCase), settle(5, t, g, Stage::final, Certainty::unconfirmed)},
             vocabulary({})},
            {u"加了之后"_qs, edit(6, g, Stage::live), vocabulary(zglm, added(zglm))},
            {u"结算时没法确定最后一版，但词还成立：留着"_qs,
             edit(6, g, Stage::final, Certainty::unconfirmed), vocabulary(zglm, added(zglm))},
        }};
}

// Two words in one edit, and a vocabulary at its 300 terms.
LearnCaseGroup twoWordsAndTheFullList()
{
    // w0 is the pasted text with both words wrong; w2 has both fixed, wg just ZGLM and ww just
    // Wispr. Going from w0 to wg to w2 fixes the words one by one, and going on to ww takes ZGLM
    // back while Wispr stays.
    const QString w0 = QStringLiteral("让 ZJRM 和 Whisper Flow 对比一下");
    const QString w2 = QStringLiteral("让 ZGLM 和 Wispr Flow 对比一下");
    const QString wg = QStringLiteral("让 ZGLM 和 Whisper Flow 对比一下");
    const QString ww = QStringLiteral("让 ZJRM 和 Wispr Flow 对比一下");
    const QString t = QStringLiteral("去看一下 ZJRM 的存档");
    const QString g = QStringLiteral("去看一下 ZGLM 的存档");
    // From "Whisper Flow" to "Wispr Flow" the learned word is Wispr alone, since Flow is the same
    // on both sides.
    const QStringList both{QStringLiteral("ZGLM"), QStringLiteral("Wispr")};
    const QStringList zglm{QStringLiteral("ZGLM")};
    const QStringList wispr{QStringLiteral("Wispr")};
    // Words that stand for earlier learning. They go in through addLearned, which sets them apart
    // from the manual filler words: learned words may be pushed out of a full list, manual ones
    // may not.
    const QStringList old{u"旧词甲"_qs, u"旧词乙"_qs};
    const QStringList firstOld{u"旧词甲"_qs};
    const auto edit = [&](int watch, const QString& text, Stage stage = Stage::live) {
        return std::vector<LearnStep>{settle(watch, w0, text, stage)};
    };
    // Appends one step to a list taken by value, so a case can put a reset or a cleared notice
    // before its settle without changing the shared step it starts from.
    const auto then = [](std::vector<LearnStep> steps, LearnStep next) {
        steps.push_back(std::move(next));
        return steps;
    };
    using K = LearnStep::Kind;
    // Starts a case that must not see what earlier cases left behind. Cases with a reset also take
    // a fresh watch number, so that they do not continue an earlier tracking.
    const LearnStep reset = step(K::resetCase);
    const LearnStep clearNotices = step(K::clearNotices);
    // The limit is 300 terms. 298 manual plus 2 learned is full; two new words push out both old
    // ones, 298 + 2 = 300, and undo brings the old ones back, still marked as learned. With 299
    // manual and 1 learned there is one place, so ZGLM gets in and Wispr does not. In that case
    // the learned word is put at the front before the edit, so that the revert can be checked by
    // position: it must return before the 299, not after them.
    return {
        QStringLiteral("two words and the full list"),
        {
            {u"一次改对两个词：一起加，一条提示"_qs, edit(20, w2), vocabulary(both, added(both))},
            {u"点“撤销”：两个都拿掉"_qs, {}, press({}, removed(both), both)},
            {u"先改对一个：加"_qs, then({reset}, settle(21, w0, wg, Stage::live)),
             vocabulary(zglm, added(zglm))},
            {u"提示收起后又改对另一个：只说新的那个"_qs,
             then({clearNotices}, settle(21, w0, w2, Stage::live)), vocabulary(both, added(wispr))},
            {u"点“撤销”：只拿掉提示上说的 Wispr"_qs, {}, press(zglm, removed(wispr), wispr, zglm)},
            {u"提示收起之后把 ZGLM 改回去：不声不响地拿掉，不弹提示"_qs, edit(21, ww),
             vocabulary({})},
            {u"又改对 ZGLM：不声不响地加回去（刚才说过了）；撤销过的 Wispr 不再管"_qs, edit(21, w2),
             vocabulary(zglm)},
            {u"发出去：不变"_qs, edit(21, w2, Stage::final), vocabulary(zglm)},
            {u"一起加两个"_qs, then({reset}, settle(22, w0, w2, Stage::live)),
             vocabulary(both, added(both))},
            {u"把其中一个改回去（提示还在）：拿掉它，提示就地换成剩下的"_qs, edit(22, wg),
             vocabulary(zglm, added(zglm))},
            {u"这时点“撤销”：拿掉剩下的那个"_qs, {}, press({}, removed(zglm), zglm)},
            {u"词表满了，其中两个是以前学到的：挤掉它们，这一次的两个都加进去"_qs,
             {reset, step(K::setTerms, manualWords(298)), step(K::addLearned, old),
              settle(30, w0, w2, Stage::live)},
             vocabulary(manualWords(298) + both, added(both))},
            {u"点“撤销”：拿掉这两个，挤掉的旧词原样放回"_qs,
             {},
             press(manualWords(298) + old, removed(both))},
            {u"放回的旧词还标成学到的"_qs,
             {},
             condition({{List::automatic, old[0]}, {List::automatic, old[1]}})},
            {u"词表满了，只有一个是以前学到的，一次改对两个：挤掉它，只放得下一个"_qs,
             {reset, step(K::setTerms, manualWords(10)), step(K::addLearned, firstOld),
              step(K::setTerms, firstOld + manualWords(299)), settle(31, w0, w2, Stage::live)},
             vocabulary(manualWords(299) + zglm, added(zglm))},
            {u"改回去：拿掉 ZGLM，旧词甲放回最前面（排在后面的“没能加入 Wispr”接着显示）"_qs,
             edit(31, w0), vocabulary(firstOld + manualWords(299), notAdded(wispr))},
            {u"词表被 300 个手动加的词占满：加不进，说一声"_qs,
             {reset, step(K::setTerms, manualWords(300)), settle(32, t, g, Stage::live)},
             vocabulary(manualWords(300), notAdded(zglm))},
            {u"同一次跟踪里再算：不再说"_qs,
             {clearNotices, settle(32, t, g, Stage::final)},
             vocabulary(manualWords(300))},
            {u"加了 ZGLM"_qs,
             {reset, settle(33, t, g, Stage::live)},
             vocabulary(zglm, added(zglm))},
            {u"提示还在时用户在词表里手动加了它，再点“撤销”：手动的词不拿，什么也不说"_qs,
             {step(K::addManual, zglm)},
             press(zglm, std::nullopt, {}, zglm)},
        }};
}

// The reason attached to an alternative expectation. ICU splits Chinese text with a dictionary, so
// its data decides whether the name falls into one-character words. Cases that depend on this give
// the usual expectation first and then, as last member, pairs of another accepted expectation and
// this text.
constexpr const char* kNameSegmented =
    "ICU segments 成井俊二 into the words 成井 and 俊二, so the name rule finds no one-character "
    "word in the name and keeps no pair for 车井群 → 成井俊二: nothing is recorded or learned";

// Pairs learned at their second sighting, a word typed in steps, and sound-alike names.
LearnCaseGroup seenOncePairs()
{
    // A change of mind, not a mishearing: the two words do not sound alike. One such change proves
    // little, so it is recorded at the first settle and learned when the same change turns up in
    // another watch.
    const QString c = QStringLiteral("今天先看 Claude 的结果");
    const QString x = QStringLiteral("今天先看 Codex 的结果");
    const QString serverBrush = QStringLiteral("我们试一下 ServerBrush 的接口");
    const QString cerebras = QStringLiteral("我们试一下 cerebras 的接口");
    // The word is typed in steps: f1 is the halfway state, f2 the finished one. Stopping at f1 for
    // a moment is enough to have Wisp added, so the learner must be able to replace it when the
    // rest of the word follows.
    const QString f0 = QStringLiteral("我们用 Whisper Flow 来做对比");
    const QString f1 = QStringLiteral("我们用 Wisp Flow 来做对比");
    const QString f2 = QStringLiteral("我们用 Wispr Flow 来做对比");
    const QString misheard = u"车井群怎么今天没来呀？"_qs;
    const QString name = u"成井俊二怎么今天没来呀？"_qs;
    const QString nameTerm = u"成井俊二"_qs;
    // The record for "seen once" of this one pair, not of the name alone. The misheard side is
    // written with a space between its characters, here and in the other group that looks for the
    // same record. The case below checks both halves of the rule: the pair key is in seenOnce and
    // the bare name is not.
    const QString record = pairKey(u"车 井 群"_qs, nameTerm);
    const QStringList codex{QStringLiteral("Codex")};
    const QStringList wisp{QStringLiteral("Wisp")};
    const QStringList wispr{QStringLiteral("Wispr")};
    // Two different misheard words lead to this term, in watch 12 and in watch 13, and together
    // they count as two sightings. That is the contrast to the name cases, where another original
    // starts its own count.
    const QStringList zhipu{u"智谱"_qs};
    using K = LearnStep::Kind;
    const LearnStep reset = step(K::resetCase);
    // A sighting is counted when a watch settles: watch 8 runs live twice and adds nothing, its
    // final settle makes the record, and watch 9 learns at its first live run. Reverting in watch
    // 9 returns the record, which is why the same change adds the word again. For the name, watch
    // 18 records the pair, watch 19 starts from another misheard form and so does not complete it,
    // and watch 24 repeats the pair of 18 and learns. The noteSeen, keepLearned and removeKept
    // cases work on the lists without an edit.
    return {
        QStringLiteral("seen-once pairs"),
        {
            {u"改主意的词，边改边学时算一次：不加也不记"_qs,
             {reset, settle(8, c, x, Stage::live)},
             vocabulary({})},
            {u"同上再算一次"_qs, {settle(8, c, x, Stage::live)}, vocabulary({})},
            {u"第一次结算：只记下来"_qs, {settle(8, c, x, Stage::final)}, vocabulary({})},
            {u"另一次跟踪里又改了同一对：一改完就加（不用等结算）"_qs,
             {settle(9, c, x, Stage::live)},
             vocabulary(codex, added(codex))},
            {u"改回去：拿掉"_qs, {settle(9, c, c, Stage::live)}, vocabulary({})},
            {u"又改成它：照样一改就加（“见过一次”的记录在拿掉时放回去了）"_qs,
             {settle(9, c, x, Stage::final)},
             vocabulary(codex, added(codex))},
            {u"ServerBrush → cerebras 第一次：只记着"_qs,
             {reset, settle(44, serverBrush, cerebras, Stage::final)},
             vocabulary({})},
            {u"又一次：加进去的是用户打的 cerebras"_qs,
             {settle(45, serverBrush, cerebras, Stage::live)},
             vocabulary({"cerebras"}, added({"cerebras"}))},
            {u"打到 Wisp 停了一会儿：加 Wisp"_qs,
             {reset, settle(10, f0, f1, Stage::live)},
             vocabulary(wisp, added(wisp))},
            {u"补成 Wispr 后马上清空，最后一版没法确定：Wisp 拿掉，Wispr 也不加，提示收起"_qs,
             {settle(10, f0, f2, Stage::final, Certainty::unconfirmed)},
             vocabulary({})},
            {u"（另一次）打到 Wisp 停了一会儿：加 Wisp"_qs,
             {settle(11, f0, f1, Stage::live)},
             vocabulary(wisp, added(wisp))},
            {u"补成 Wispr 后清空，最后一版能确定：换成 Wispr，提示就地换掉"_qs,
             {settle(11, f0, f2, Stage::final)},
             vocabulary(wispr, added(wispr))},
            {u"质朴 → 智谱 第一次：只记着"_qs,
             {reset, settle(12, u"去看一下质朴的存档"_qs, u"去看一下智谱的存档"_qs, Stage::final)},
             vocabulary({})},
            {u"知普 → 智谱 又一次：改完就加"_qs,
             {settle(13, u"用知普的模型跑"_qs, u"用智谱的模型跑"_qs, Stage::live)},
             vocabulary(zhipu, added(zhipu))},
            {u"车井群 → 成井俊二 第一次（问不了模型）：只记着"_qs,
             {reset, settle(18, misheard, name, Stage::final)},
             vocabulary({})},
            {u"读音相近的按这一对记“见过一次”，不按词记"_qs,
             {},
             condition({{List::seenOnce, record}, {List::seenOnce, nameTerm, Holds::no}}),
             {{condition(
                   {{List::seenOnce, record, Holds::no}, {List::seenOnce, nameTerm, Holds::no}}),
               kNameSegmented}}},
            {u"从别的读音（成井群）改成成井俊二：不算第二次，只记着"_qs,
             {settle(19, u"成井群说他晚点到"_qs, u"成井俊二说他晚点到"_qs, Stage::final)},
             vocabulary({})},
            {u"又一次 车井群 → 成井俊二：改完就加"_qs,
             {settle(24, misheard, name, Stage::live)},
             vocabulary({nameTerm}, added({nameTerm})),
             {{vocabulary({}), kNameSegmented}}},
            {u"学进词表：按对记的“见过一次”一起清掉"_qs,
             {reset, step(K::noteSeen, {record}), step(K::keepLearned, {nameTerm})},
             condition({{List::seenOnce, record, Holds::no}, {List::keptSeenPairs, record}})},
            {u"拿掉：按对记的“见过一次”放回去"_qs,
             {step(K::removeKept)},
             condition({{List::seenOnce, record}, {List::seenBefore, nameTerm, Holds::no}})},
            {u"挪起名 → 罗启明 第一次：不当场学"_qs,
             {reset, settle(25, u"我昨天碰到挪起名了"_qs, u"我昨天碰到罗启明了"_qs, Stage::final)},
             vocabulary({})},
        }};
}

// Three word rules over their samples, a case change seen twice, the result card, rewrites.
LearnCaseGroup rulesCardAndRewrites()
{
    const QString t = QStringLiteral("去看一下 ZJRM 的存档");
    const QString g = QStringLiteral("去看一下 ZGLM 的存档");
    // One sentence through a growing edit. a1 fixes JRM to GLM, a2 rewrites the rest of the
    // sentence around it, a3 adds a word, and a4 puts JRM back in the rewritten sentence. GLM has
    // to survive a2 and a3 although most words around it changed, and must go at a4.
    const QString a0 = QStringLiteral("Ask JRM about the invoice today");
    const QString a1 = QStringLiteral("Ask GLM about the invoice today");
    const QString a2 = QStringLiteral("Ask GLM about that bill now");
    const QString a3 = QStringLiteral("Ask GLM about that bill now please");
    const QString a4 = QStringLiteral("Ask JRM about that bill now");
    const QStringList zglm{QStringLiteral("ZGLM")};
    const QStringList glm{QStringLiteral("GLM")};
    const QStringList cursor{QStringLiteral("Cursor")};
    using K = LearnStep::Kind;
    const LearnStep reset = step(K::resetCase);
    // An edit in the result card has a before and an after text but no watch or stage. It is one
    // finished edit, so a single step is enough to learn or to ask.
    const LearnStep card{.kind = K::editCard, .pasted = t, .text = g};
    // Tests the sound comparison by itself; the scene is not used.
    const auto nearSounds = [](LearnScene&) -> LearnExpectation::Verdict {
        const auto near = [](const QString& a, const QString& b) {
            return CorrectionRules::nearSound(a, b);
        };
        // The first list must count as near: similar syllables, even with one extra at the end as
        // in the name pair. The second must not, and for different reasons: 涉及 and 设计 or 事件 and 实践
        // sound the same apart from tone, 张三 and 李四 are unlike, and 急 and 及时 share just one
        // syllable. A change to the rule should keep a sample for each of these reasons.
        return {allGive({{u"车井群"_qs, u"成井俊二"_qs}, {u"公司"_qs, u"工资"_qs}}, true, near) &&
                    allGive({{u"涉及"_qs, u"设计"_qs},
                             {u"存档"_qs, u"账单"_qs},
                             {u"张三"_qs, u"李四"_qs},
                             {u"方案"_qs, u"计划"_qs},
                             {u"急"_qs, u"及时"_qs},
                             {u"车井群"_qs, u"成井俊二郎君"_qs},
                             {u"然后它"_qs, u"让他"_qs},
                             {u"车景头"_qs, u"车井群"_qs},
                             {u"一钱水"_qs, u"以前说"_qs},
                             {u"事件"_qs, u"实践"_qs}},
                            false, near),
                {}};
    };
    // Tests one function with both values of its last argument, named full and restricted here.
    const auto inflections = [](LearnScene&) -> LearnExpectation::Verdict {
        const auto full = [](const QString& a, const QString& b) {
            return CorrectionRules::isInflection(a, b, true);
        };
        const auto restricted = [](const QString& a, const QString& b) {
            return CorrectionRules::isInflection(a, b, false);
        };
        // The full rule covers endings, doubled consonants, a dropped e, y to i and irregular
        // forms. Doubling is not accepted for each word: stopped and stop match, seemmed and seem
        // do not. A word is no inflection of itself, as run and run show. The restricted rule
        // refuses lead and led as well as run and running, but still takes http and https as one
        // word.
        return {allGive({{"config", "configs"},
                         {"stopped", "stop"},
                         {"run", "running"},
                         {"ran", "run"},
                         {"went", "go"},
                         {"children", "child"},
                         {"making", "make"},
                         {"used", "use"},
                         {"cities", "city"},
                         {"tried", "try"},
                         {"lead", "led"}},
                        true, full) &&
                    allGive({{"whisper", "wispr"},
                             {"model", "modal"},
                             {"ran", "go"},
                             {"run", "run"},
                             {"seem", "seemmed"}},
                            false, full) &&
                    allGive({{"lead", "led"}, {"run", "running"}}, false, restricted) &&
                    allGive({{"http", "https"}}, true, restricted),
                {}};
    };
    const auto nameKeys = [](LearnScene&) -> LearnExpectation::Verdict {
        // Compares two keys with each other and not with a written-out key, so the form of the key
        // may change as long as spellings of one name keep meeting.
        const auto sameKey = [](const QString& a, const QString& b) {
            return CorrectionRules::nameKey(a) == CorrectionRules::nameKey(b);
        };
        // Steven and Stephen must share a key, Will and Bill must not, since they are different
        // names. The acronym checks depend on case: LEDs is the plural of an acronym, Leds is an
        // ordinary word form. GLM must not count as a common acronym; it is a word that this group
        // expects to be learned from JRM.
        return {allGive({{"Steven", "Stephen"},
                         {"Sara", "Sarah"},
                         {"Mark", "Marc"},
                         {"Rob", "Robb"},
                         {"Aiden", "Aidan"},
                         {"Sofia", "Sophia"}},
                        true, sameKey) &&
                    allGive({{"Will", "Bill"}, {"Mark", "Max"}}, false, sameKey) &&
                    CorrectionRules::isCommonAcronym("LEDs") &&
                    CorrectionRules::isCommonAcronym("CEO") &&
                    !CorrectionRules::isCommonAcronym("GLM") &&
                    !CorrectionRules::isCommonAcronym("Leds"),
                {}};
    };
    // Where the change is one of spelling or case, the second sighting goes by the corrected word:
    // watch 14 starts from "curser" and watch 15 from "cursor", and Cursor is still learned at the
    // second. The last four cases share watch 50, so that one word is followed through a rewrite,
    // a dismissed notice and a revert. With the notice gone, the revert removes the word without a
    // new message.
    return {
        QStringLiteral("rules, result card and rewrites"),
        {
            {u"nearSound：che jing qun ≈ cheng jing jun (+er)；读音一样的、不像的、只有一个音节对上的不算"_qs,
             {},
             check(nearSounds)},
            {u"isInflection：词尾、双写辅音、去 e、y 变 i、不规则的；别的词不算"_qs,
             {},
             check(inflections)},
            {u"nameKey：拼法不同的同一个名字一样，念起来不同的不一样；isCommonAcronym 认复数"_qs,
             {},
             check(nameKeys)},
            {u"curser → Cursor 第一次：只记着"_qs,
             {settle(14, u"用 curser 改一下"_qs, u"用 Cursor 改一下"_qs, Stage::final)},
             vocabulary({})},
            {u"cursor → Cursor 又一次：加"_qs,
             {settle(15, u"让 cursor 看一下"_qs, u"让 Cursor 看一下"_qs, Stage::final)},
             vocabulary(cursor, added(cursor))},
            {u"结果卡片里改对：加进词表，说“已加入”"_qs,
             {reset, card},
             vocabulary(zglm, added(zglm))},
            {u"点“撤销”"_qs, {}, press({}, removed(zglm), zglm)},
            {u"结果卡片里又改对撤销过的词：改成问"_qs, {card}, vocabulary({}, ask(zglm))},
            {u"JRM → GLM：加"_qs,
             {reset, settle(50, a0, a1, Stage::live)},
             vocabulary(glm, added(glm))},
            {u"接着整句换了说法（规则那边算重写）：GLM 还在，提示不变"_qs,
             {settle(50, a0, a2, Stage::live)},
             vocabulary(glm, added(glm))},
            {u"提示收起后又改了几处：还在"_qs,
             {step(K::clearNotices), settle(50, a0, a3, Stage::live)},
             vocabulary(glm)},
            {u"把 GLM 改回 JRM：拿掉（提示已经收起，不再弹）"_qs,
             {settle(50, a0, a4, Stage::live)},
             vocabulary({})},
        }};
}

// Edits around a learned word, notices that wait their turn, and tentative words.
LearnCaseGroup editsAroundTheWord()
{
    const QString t = QStringLiteral("去看一下 ZJRM 的存档");
    const QString g = QStringLiteral("去看一下 ZGLM 的存档");
    const QString f0 = QStringLiteral("我们用 Whisper Flow 来做对比");
    const QString f1 = QStringLiteral("我们用 Wisp Flow 来做对比");
    // Two sentences, with the corrected word in the second. pCut drops that sentence whole, so the
    // word disappears from the text without having been changed back. What happens then depends on
    // whether the user had seen the notice.
    const QString p = u"第一句话不用改。去看一下 ZJRM 的存档"_qs;
    const QString pFixed = u"第一句话不用改。去看一下 ZGLM 的存档"_qs;
    const QString pCut = u"第一句话不用改。"_qs;
    // GLM already stands in the first sentence, so finding GLM in the text does not prove that the
    // corrected place is still there. The second case removes the old GLM and expects the learned
    // one to stay.
    const QString elsewhere = u"GLM 的文档在这里。去看一下 JRM 的存档"_qs;
    // Two places whose words begin alike, ZJRM and ZJRMX. When the first sentence is deleted and
    // the second word becomes ZGLMX, this must count as a new word and not as ZGLM typed further.
    const QString twoSpots = u"看 ZJRM。顺便问一下 ZJRMX 的价格"_qs;
    const QStringList zglm{QStringLiteral("ZGLM")};
    const QStringList glm{QStringLiteral("GLM")};
    const QStringList wisp{QStringLiteral("Wisp")};
    const QStringList wispr{QStringLiteral("Wispr")};
    const QStringList both{QStringLiteral("ZGLM"), QStringLiteral("ZGLMX")};
    using K = LearnStep::Kind;
    const LearnStep reset = step(K::resetCase);
    // `g` is captured by value because the verdict runs after this builder has returned.
    const auto extendsAndReplacement = [g](LearnScene&) -> LearnExpectation::Verdict {
        // The 4 counts the characters 去看一下 that stand before ZGLM in `g`, without the space; as a
        // QString index the word would start at 5. In the new text 我的存档 follows these four
        // characters, and ZGLMX stands further on.
        const std::optional<CorrectionRules::SpotReplacement> replaced =
            CorrectionRules::spotReplacement(4, QStringLiteral("ZGLM"), g,
                                             u"去看一下我的存档和 ZGLMX"_qs);
        // Going from Wisp to Wispr is typing on, so the longer word replaces the shorter. GLMs and
        // GLMing are GLM with an ending, so GLM itself has to stay the learned word.
        const bool extendsRight = !CorrectionRules::extendsWord("GLMs", "GLM") &&
                                  !CorrectionRules::extendsWord("GLMing", "GLM") &&
                                  CorrectionRules::extendsWord("Wispr", "Wisp");
        // Passes when there is no replacement, when there is one without a word, or when the word
        // is another than ZGLMX. The order of the tests matters: `replaced` and then `word` must
        // be known to hold a value before they are dereferenced.
        const bool replacementRight = !replaced || !replaced->word || *replaced->word != "ZGLMX";
        const QString detail = replaced ? u"words " + quotedList(replaced->words) + u" word " +
                                              replaced->word.value_or(QStringLiteral("nil"))
                                        : QStringLiteral("nil");
        return {extendsRight && replacementRight, detail};
    };
    // Runs after a watch was settled while its notice was still queued and the pill then went
    // idle. A notice that appears that late must not leave an entry for a watch that has ended, so
    // the count has to be 0.
    const auto nothingShown = [](LearnScene& scene) -> LearnExpectation::Verdict {
        const std::size_t shown = scene.settler->shownWatchCount();
        return {shown == 0, QString::number(shown)};
    };
    // While a watch is open, a learned word is in the vocabulary but held back as tentative. The
    // case before expects ZGLM in the list; here Vocabulary::terms(), the words for recognition,
    // must be empty at the same moment. Comparing sets leaves the order of the tentative list
    // open.
    const auto tentativeOnly = [](LearnScene& scene) -> LearnExpectation::Verdict {
        const QStringList forRecognition = Vocabulary::terms();
        const QStringList tentative = scene.lists().tentative;
        return {forRecognition.isEmpty() &&
                    QSet<QString>(tentative.begin(), tentative.end()) == QSet<QString>{"ZGLM"},
                quotedList(forRecognition) + u' ' + quotedList(tentative)};
    };
    // Both halves are needed: the word has to reach the recognition list and leave the tentative
    // one. Checking the first alone would miss a word that is in both.
    const auto final = [](LearnScene& scene) -> LearnExpectation::Verdict {
        const QStringList forRecognition = Vocabulary::terms();
        return {forRecognition == QStringList{"ZGLM"} && scene.lists().tentative.isEmpty(), {}};
    };
    // Whether a word outlives the deletion of its sentence depends on the notice. In watch 62 it
    // was shown and not undone, so ZGLM stays; in watch 63 a 30-second message kept it queued, so
    // the word goes; in watch 71 it was shown and then pushed back by a recording, which still
    // counts as seen. That case leaves the pill recording, so watch 72 runs the idle step first,
    // before its reset.
    return {
        QStringLiteral("edits around the word"),
        {
            {u"别处本来就有 GLM，这里 JRM → GLM：加"_qs,
             {settle(60, elsewhere, u"GLM 的文档在这里。去看一下 GLM 的存档"_qs, Stage::live)},
             vocabulary(glm, added(glm))},
            {u"把别处本来就有的那个 GLM 连句删了：这里改对的还在，不拿掉"_qs,
             {settle(60, elsewhere, u"去看一下 GLM 的存档"_qs, Stage::live)},
             vocabulary(glm, added(glm))},
            {u"JRM → GLM：加"_qs,
             {reset, settle(61, t, g, Stage::live)},
             vocabulary(zglm, added(zglm))},
            {u"接着写成 ZGLM-4：还算在（后面接着连字符）"_qs,
             {settle(61, t, u"去看一下 ZGLM-4 的存档"_qs, Stage::live)},
             vocabulary(zglm, added(zglm))},
            {u"写成 ZGLM's：也算在"_qs,
             {settle(61, t, u"去看一下 ZGLM's 的存档"_qs, Stage::live)},
             vocabulary(zglm, added(zglm))},
            {u"改对：加（提示显示出来了）"_qs,
             {reset, settle(62, p, pFixed, Stage::live)},
             vocabulary(zglm, added(zglm))},
            {u"把改对的那句整句删了：用户看到了“已加入”没撤销，留着"_qs,
             {settle(62, p, pCut, Stage::live)},
             vocabulary(zglm, added(zglm))},
            {u"改对：加，提示还排着队"_qs,
             {reset, showDone(u"已粘贴"_qs, 30), settle(63, p, pFixed, Stage::live)},
             vocabulary(zglm)},
            {u"提示还没显示就把那句删了：拿掉（用户没看到过）"_qs,
             {settle(63, p, pCut, Stage::live)},
             vocabulary({})},
            {u"打到 Wisp 停了一会儿：加 Wisp（提示显示了）"_qs,
             {reset, settle(70, f0, f1, Stage::live)},
             vocabulary(wisp, added(wisp))},
            {u"补成 Wispr 并改写整句：Wisp 拿掉，Wispr 照当时那句话学上"_qs,
             {settle(70, f0, u"我们改用 Wispr 这个工具做一次完整的评测"_qs, Stage::live)},
             vocabulary(wispr, added(wispr))},
            {u"改对：加，提示显示了"_qs,
             {reset, settle(71, p, pFixed, Stage::live)},
             vocabulary(zglm, added(zglm))},
            {u"开始录制、提示退回队列，结算时那句已经删了：用户看到过，留着"_qs,
             {step(K::recording), settle(71, p, pCut, Stage::final, Certainty::unconfirmed)},
             vocabulary(zglm)},
            {u"改对 ZJRM：加"_qs,
             {step(K::idle), reset,
              settle(72, twoSpots, u"看 ZGLM。顺便问一下 ZJRMX 的价格"_qs, Stage::live)},
             vocabulary(zglm, added(zglm))},
            {u"那句删了、另一处改成 ZGLMX：ZGLM 留着，ZGLMX 加上"_qs,
             {settle(72, twoSpots, u"顺便问一下 ZGLMX 的价格"_qs, Stage::live)},
             vocabulary(both, added(both))},
            {u"JRM → GLM：加"_qs,
             {reset, settle(64, "Ask JRM about it", "Ask GLM about it", Stage::live)},
             vocabulary(glm, added(glm))},
            {u"接着写成 GLMs：GLM 还在"_qs,
             {settle(64, "Ask JRM about it", "Ask GLMs about it", Stage::live)},
             vocabulary(glm, added(glm))},
            {u"extends 不算词尾；replacement 只给对着原来位置的那个词"_qs,
             {reset},
             check(extendsAndReplacement)},
            {u"加了，提示排着队"_qs,
             {showDone(u"录制中"_qs, 30), settle(65, t, g, Stage::live)},
             vocabulary(zglm)},
            {u"结算"_qs, {settle(65, t, g, Stage::final)}, vocabulary(zglm)},
            {u"结算完才显示的提示：不留下记录"_qs, {step(K::idle)}, check(nothingShown)},
            {u"边改边学加了 ZGLM"_qs,
             {reset, settle(51, t, g, Stage::live)},
             vocabulary(zglm, added(zglm))},
            {u"还在跟踪：词表里有，但不交给识别"_qs, {}, check(tentativeOnly)},
            {u"结算（发出去）"_qs, {settle(51, t, g, Stage::final)}, vocabulary(zglm, added(zglm))},
            {u"结算后定下来：交给识别"_qs, {}, check(final)},
        }};
}

// Learning switched off midway, the quit, a second full list, the recording pill, model-only
// words.
LearnCaseGroup switchedOffQuitAndModelOnly()
{
    // As in the earlier groups, one-word and two-word texts before and after the fix; wg corrects
    // ZGLM alone, so that w2 can follow in the same watch as a second fix.
    const QString t = QStringLiteral("去看一下 ZJRM 的存档");
    const QString g = QStringLiteral("去看一下 ZGLM 的存档");
    const QString w0 = QStringLiteral("让 ZJRM 和 Whisper Flow 对比一下");
    const QString w2 = QStringLiteral("让 ZGLM 和 Wispr Flow 对比一下");
    const QString wg = QStringLiteral("让 ZGLM 和 Whisper Flow 对比一下");
    const QString f0 = QStringLiteral("我们用 Whisper Flow 来做对比");
    const QString f1 = QStringLiteral("我们用 Wisp Flow 来做对比");
    // The recognizer split one word in two. Joining them gives a word that the rules leave to the
    // model, so without a model it must not be learned, not even at a second sighting.
    const QString redisSpoken = QStringLiteral("用 red is 做缓存");
    const QStringList zglm{QStringLiteral("ZGLM")};
    const QStringList wisp{QStringLiteral("Wisp")};
    using K = LearnStep::Kind;
    const LearnStep reset = step(K::resetCase);
    const auto final = [](LearnScene& scene) -> LearnExpectation::Verdict {
        return {scene.lists().tentative.isEmpty() && Vocabulary::terms() == QStringList{"ZGLM"},
                {}};
    };
    // At quit there is no final settle for the watch, so the last version computed decides. Wisp
    // still stood in it and must therefore be in the list and no longer tentative.
    const auto wispFinal = [](LearnScene& scene) -> LearnExpectation::Verdict {
        const VocabularyLists lists = scene.lists();
        return {lists.terms == QStringList{"Wisp"} && lists.tentative.isEmpty(),
                quotedList(lists.terms)};
    };
    // Entering the recording phase a second time, also after a settings change, must not restart
    // the running display.
    const auto recordingKept = [](LearnScene& scene) -> LearnExpectation::Verdict {
        constexpr double kLevel = 0.5;
        constexpr int kSeconds = 30;
        pill::PillModel& model = scene.pill->model();
        scene.pill->setPhase(pill::PillPhase::recording());
        // Fills the meter with a value that a restart would wipe. The size stays as the model has
        // it. 0.5 has an exact binary form, so the later comparison with == is exact.
        model.levels.assign(model.levels.size(), kLevel);
        model.elapsed = kSeconds;
        // The settings notice comes between the two recording phases, so that whatever listens to
        // it has its chance to disturb the levels or the elapsed time before they are compared.
        ui::Prefs::shared().notifyChanged();
        scene.pill->setPhase(pill::PillPhase::recording());
        // Checks the levels and the elapsed seconds. If the model had no levels, all_of would be
        // true for the empty range and the seconds alone would decide.
        const bool kept = std::all_of(model.levels.begin(), model.levels.end(),
                                      [&](double level) { return level == kLevel; }) &&
                          model.elapsed == kSeconds;
        // The result is already computed, so the pill returns to idle whether the check passed or
        // failed, and the next case does not start in a recording.
        scene.pill->setPhase(pill::PillPhase::idle());
        return {kept, {}};
    };
    const auto modelOnlyWords = [](LearnScene&) -> LearnExpectation::Verdict {
        // The third argument is the list of pasted passages; giving the whole `before` text as one
        // passage leaves no change out of scope.
        const auto modelOnly = [](const QString& before, const QString& after) {
            return CorrectionRules::evaluate(before, after, {before}).modelOnly;
        };
        // Joining "red is" and changing a single Chinese character are left to the model, and for
        // the latter the set holds just 月, the character that changed. Joining several words into
        // getUserById is not model-only, so without a model the usual second sighting still
        // applies to it.
        return {modelOnly(u"用 red is 做缓存"_qs, u"用 redis 做缓存"_qs) ==
                        QSet<QString>{"redis"} &&
                    modelOnly(u"模型是越之暗面的"_qs, u"模型是月之暗面的"_qs) ==
                        QSet<QString>{u"月"_qs} &&
                    modelOnly(u"调用 get user by id 拿数据"_qs, u"调用 getUserById 拿数据"_qs)
                        .isEmpty(),
                {}};
    };
    // Switching learning off midway does not drop the watch: its final settle still removes a word
    // that was reverted (watch 52) and keeps one that holds (watch 53). Watch 54 follows a
    // learningOff with just a reset before it, so it counts on the reset to switch learning on
    // again. In watch 55 the list has 299 manual words and one learned; ZGLM takes that place, and
    // Wispr then finds nothing to push out, because a word added in the same watch is not given
    // up.
    return {QStringLiteral("switched off, quit, full list, pill, model-only words"),
            {
                {u"边改边学加了 ZGLM"_qs,
                 {settle(52, t, g, Stage::live)},
                 vocabulary(zglm, added(zglm))},
                {u"功能中途关掉、结算时已经改回去了：拿掉（不是留着）"_qs,
                 {step(K::learningOff), settle(52, t, t, Stage::final, Certainty::unconfirmed)},
                 vocabulary({})},
                {u"边改边学加了 ZGLM"_qs,
                 {step(K::learningOn), settle(53, t, g, Stage::live)},
                 vocabulary(zglm, added(zglm))},
                {u"功能中途关掉、结算时还成立：留着，定下来"_qs,
                 {step(K::learningOff), settle(53, t, g, Stage::final, Certainty::unconfirmed)},
                 vocabulary(zglm, added(zglm))},
                {u"定下来了"_qs, {}, check(final)},
                {u"边改边学加了 Wisp（打到一半）"_qs,
                 {reset, settle(54, f0, f1, Stage::live)},
                 vocabulary(wisp, added(wisp))},
                {u"App 退出时：最后算过的那一版里 Wisp 还成立，定下来"_qs,
                 {step(K::quit)},
                 check(wispFinal)},
                {u"词表满了（299 个手动 + 1 个旧的学到的），先改对 ZGLM：挤掉旧词甲"_qs,
                 {reset, step(K::setTerms, manualWords(299)), step(K::addLearned, {u"旧词甲"_qs}),
                  settle(55, w0, wg, Stage::live)},
                 vocabulary(manualWords(299) + zglm, added(zglm))},
                {u"同一次又改对 Wispr：放不下也不挤掉刚加的 ZGLM"_qs,
                 {settle(55, w0, w2, Stage::live)},
                 vocabulary(manualWords(299) + zglm, added(zglm))},
                {u"录音中再设一次“录音中”：声波、倒计时不动"_qs, {reset}, check(recordingKept)},
                {u"redis、月 只给模型；getUserById 问不了模型时照旧“再见到一次才学”"_qs,
                 {reset},
                 check(modelOnlyWords)},
                {u"问不了模型、redis 以前见过：也不学"_qs,
                 {step(K::noteSeen, {"redis"}),
                  settle(90, redisSpoken, u"用 redis 做缓存"_qs, Stage::final)},
                 vocabulary({})},
            }};
}

// Detail text for a verdict, so that a failing case shows which pairs would have been sent.
QString pairsText(const QList<std::pair<QString, QString>>& pairs)
{
    return quotedList(pairLabels(pairs));
}

// What may be sent to the model, and the first question through the stub.
LearnCaseGroup modelPairsAndTheFirstAnswer()
{
    using CorrectionRules::correctionPairs;
    const QString s = QStringLiteral("我们试一下 ServerBrush 的接口");
    const QString k = QStringLiteral("我们试一下 cerebras 的接口");
    const QStringList cerebras{QStringLiteral("cerebras")};
    using K = LearnStep::Kind;
    using Verdict = LearnExpectation::Verdict;
    // `unsure` holds the corrected words that the rules could not decide; a changed place without
    // one of them is not sent. If no passages are given, the whole `before` text counts as one, so
    // that context may be taken from all of it.
    const auto pairs = [](const QString& before, const QString& after, QSet<QString> unsure,
                          std::optional<QStringList> chunks = std::nullopt) {
        return correctionPairs(before, after, chunks.value_or(QStringList{before}), unsure,
                               LearningSettler::kMaxModelPairs);
    };
    const auto labels = [](const QList<std::pair<QString, QString>>& list) {
        return pairLabels(list);
    };
    // The verdicts of this group capture with [=], which copies the helper lambdas `pairs` and
    // `labels` into them; the helpers themselves are gone when the verdict runs.
    const auto carriesContext = [=](LearnScene&) -> Verdict {
        // A Chinese change takes along up to three characters on either side. Here there are three
        // before the word and two after it, which is the complete sentence.
        const auto chinese = pairs(u"明天和质朴开会"_qs, u"明天和智谱开会"_qs, {u"智谱"_qs});
        // The first five words changed in a row, one more than a place may have. The whole place
        // is dropped, although just one of its words is unsure.
        const auto longPlace =
            pairs("Aa1 bb cc dd ee ff gg hh ii jj", "Ax1 bx cx dx ex ff gg hh ii jj", {"bx"});
        // Being listed as unsure does not help a word that looks like a password: the pair must
        // still be held back.
        const auto password =
            pairs(u"我的密码是 hello world"_qs, u"我的密码是 Xk9mQ2vL7p"_qs, {"Xk9mQ2vL7p"});
        return {labels(chinese) == QStringList{u"明天和质朴开会→明天和智谱开会"_qs} &&
                    longPlace.isEmpty() && password.isEmpty(),
                pairsText(chinese) + u' ' + pairsText(longPlace) + u' ' + pairsText(password)};
    };
    // Five separate places changed and five words are unsure, but four pairs may go out. The check
    // on the first pair makes sure that the cut falls at the end of the text and not at its start.
    const auto firstFour = [=](LearnScene&) -> Verdict {
        const auto sent =
            pairs(u"aaa 一 bbb 一 ccc 一 ddd 一 eee"_qs, u"xxx 一 yyy 一 zzz 一 www 一 vvv"_qs,
                  {"xxx", "yyy", "zzz", "www", "vvv"});
        return {sent.size() == 4 && sent.front().first.startsWith(u"aaa"), pairsText(sent)};
    };
    // Three places changed: a number, the unsure word, and an ordinary word the rules have
    // decided. One pair must remain, and without Chinese context, since the word is in Latin
    // letters.
    const auto onlyTheUnsure = [=](LearnScene&) -> Verdict {
        const auto sent = pairs(u"电话 555 0100，找 ServerBrush 的 model 组"_qs,
                                u"电话 555 0199，找 cerebras 的 modal 组"_qs, {"cerebras"});
        return {labels(sent) == QStringList{u"ServerBrush→cerebras"_qs}, pairsText(sent)};
    };
    // The unsure name stands next to a number that changed too, so both belong to one place, and
    // the number takes the whole place out. The helper's limits: digits with a hyphen count as a
    // long number, digits behind letters as in RTX4090 do not, nor do three digits.
    const auto longNumbers = [=](LearnScene&) -> Verdict {
        const auto sent =
            pairs(u"找 Gira 1234 5678 的单子"_qs, u"找 Jira 4111 1111 的单子"_qs, {"Jira"});
        return {sent.isEmpty() && CorrectionRules::isLongNumber("4111-1111") &&
                    !CorrectionRules::isLongNumber("RTX4090") &&
                    !CorrectionRules::isLongNumber("123"),
                pairsText(sent)};
    };
    // A place that consists of digits is not sent even if its word is marked unsure. The address
    // test must find an address inside Chinese text too, but must not take a dotted name such as
    // foo.bar for one.
    const auto numbersAndAddresses = [=](LearnScene&) -> Verdict {
        using CorrectionRules::looksLikeDomain;
        const auto sent = pairs(u"号码 555 0100"_qs, u"号码 555 0199"_qs, {"0199"});
        return {sent.isEmpty() && looksLikeDomain("someone@example.com") &&
                    looksLikeDomain("https://qq.com") &&
                    looksLikeDomain("github.com/quillon/app") &&
                    looksLikeDomain(u"看 example.com"_qs) && !looksLikeDomain("Node.js") &&
                    !looksLikeDomain("foo.bar") && !looksLikeDomain("cerebras"),
                pairsText(sent)};
    };
    // The passage starts in the middle of the text. The three characters before it were typed by
    // the user, so the pair has to begin at the passage's edge and carries context on the right
    // alone.
    const auto insideThePaste = [=](LearnScene&) -> Verdict {
        const auto sent = pairs(u"明天和质朴开会"_qs, u"明天和智谱开会"_qs, {u"智谱"_qs},
                                QStringList{u"质朴开会"_qs});
        return {labels(sent) == QStringList{u"质朴开会→智谱开会"_qs}, pairsText(sent)};
    };
    // Both samples come out eight characters long. With three changed characters the context is 3
    // before and 2 after; with two changed it is 3 and 3. The context shrinks so that the longer
    // change can still be sent.
    const auto threeCharacters = [=](LearnScene&) -> Verdict {
        const auto three = pairs(u"今天下午和斗暴鞋作的团队开会"_qs,
                                 u"今天下午和豆包写作的团队开会"_qs, {u"豆包写"_qs});
        const auto two =
            pairs(u"今天下午和质朴的同事开会"_qs, u"今天下午和智谱的同事开会"_qs, {u"智谱"_qs});
        return {labels(three) == QStringList{u"下午和斗暴鞋作的→下午和豆包写作的"_qs} &&
                    labels(two) == QStringList{u"下午和质朴的同事→下午和智谱的同事"_qs},
                pairsText(three) + u' ' + pairsText(two)};
    };
    const auto serverLimits = [](LearnScene&) -> Verdict {
        using CorrectionRules::fitsServer;
        // One emoji outside the basic plane, which takes two UTF-16 units in a QString. 40 of them
        // are 80 units and must fit, 41 must not.
        const QString grin = QString::fromUcs4(U"\U0001F600");
        // There is a limit on words and one on length, and both are met from either side: three
        // model names are too many where two fit, and 15 Chinese characters are too long where 7
        // fit. The local count must agree with the service, or a question would be sent just to be
        // refused.
        return {!fitsServer("GPT-5 Llama-3.1 Qwen2.5-72B") && fitsServer("GPT-5 Llama") &&
                    !fitsServer(grin.repeated(41)) && fitsServer(grin.repeated(40)) &&
                    fitsServer(u"月之暗面的模型"_qs) && !fitsServer(u"字"_qs.repeated(15)),
                {}};
    };
    // The arguments are the model's term, the text before, the text after and the unsure words.
    // "cere" fails as a piece of a word, "modal" because it was not the unsure word, and 暗面
    // because it lacks the changed 月 and was there before. The whole 月之暗面 passes, as it contains
    // the unsure character. The last sample is unsure and new but has 61 characters, which is too
    // long.
    const auto acceptedTerms = [](LearnScene&) -> Verdict {
        using CorrectionRules::acceptsModelTerm;
        const QString tooLong = QString(61, u'a');
        return {acceptsModelTerm("cerebras", "ServerBrush", "cerebras", {"cerebras"}) &&
                    !acceptsModelTerm("cere", "ServerBrush", "cerebras", {"cerebras"}) &&
                    !acceptsModelTerm("modal", "model", "modal", {"cerebras"}) &&
                    acceptsModelTerm(u"月之暗面"_qs, u"越之暗面"_qs, u"月之暗面"_qs, {u"月"_qs}) &&
                    !acceptsModelTerm(u"暗面"_qs, u"越之暗面"_qs, u"月之暗面"_qs, {u"月"_qs}) &&
                    !acceptsModelTerm(tooLong, "x", tooLong, {tooLong}),
                {}};
    };
    const auto identifiers = [](LearnScene&) -> Verdict {
        using CorrectionRules::isCodeIdentifier;
        // Capitals inside a word do not make it an identifier: names such as iPadOS stay ordinary
        // words, while getUserById counts as code.
        return {!isCodeIdentifier("iPadOS") && !isCodeIdentifier("jQueryUI") &&
                    !isCodeIdentifier("iPhoneSE") && isCodeIdentifier("getUserById"),
                {}};
    };
    const auto localDoesNotAsk = [](LearnScene& scene) -> Verdict {
        // The learner's own decision: no override, the settings of a local-only setup.
        scene.mayAsk.reset();
        // Starts as true, the failing value, so the case passes only if the call below really
        // answers no.
        bool asks = true;
        {
            // The settings in memory replace the current ones for this block, and the question
            // must be put inside it. ScopedSettings needs a named object: an unnamed one would be
            // destroyed at the end of its own statement, before canAskModel() runs.
            auto settings = std::make_shared<platform::MemoryDefaults>();
            settings->setObject(QStringLiteral("transcriptionMode"), QStringLiteral("local"));
            const platform::ScopedSettings inPlace(settings);
            asks = CorrectionRules::canAskModel();
        }
        // Ends the use of the learner's own decision that began with the reset above, so that the
        // following cases again run with a fixed answer.
        scene.setModelAsking(false);
        return {!asks, {}};
    };
    // The two card edits ran twice before this. A word left to the model must not be learned at
    // the second sighting and must not leave a record either, so both the lookup and the raw list
    // are checked.
    const auto cardModelOnly = [](LearnScene& scene) -> Verdict {
        const QStringList seen = scene.lists().seenOnce;
        return {!Vocabulary::seenBefore(u"月"_qs) && !Vocabulary::seenBefore("alot") &&
                    !seen.contains(u"月"_qs) && !seen.contains("alot"),
                quotedList(scene.lists().terms)};
    };
    const auto askedOnce = [](LearnScene& scene) -> Verdict {
        // Without a stub, or before its first call, the list is empty and the comparison fails;
        // the null pointer is not followed.
        const QStringList sent =
            scene.stub ? scene.stub->lastCallPairs().value_or(QStringList()) : QStringList();
        return {sent == QStringList{u"ServerBrush→cerebras"_qs}, quotedList(sent)};
    };
    // A word the model approved gets no shortcut: until its watch ends it is tentative and
    // withheld from recognition, like a word added by the rules.
    const auto tentative = [](LearnScene& scene) -> Verdict {
        const QStringList list = scene.lists().tentative;
        return {Vocabulary::terms().isEmpty() &&
                    QSet<QString>(list.begin(), list.end()) == QSet<QString>{"cerebras"},
                {}};
    };
    const auto card = [](const QString& before, const QString& after) {
        return LearnStep{.kind = LearnStep::Kind::editCard, .pasted = before, .text = after};
    };
    // Two changes the rules leave to the model: a single Chinese character, and two English words
    // written as one.
    const LearnStep moon = card(u"去看一下越之暗面的模型"_qs, u"去看一下月之暗面的模型"_qs);
    const LearnStep alot = card("I like it a lot", "I like it alot");
    // The settle that raises the question expects an empty vocabulary, since the answer comes
    // later; the wait of 0.3 seconds in the next case lets it arrive. Watch 91 stays open and its
    // notice stays up at the end, because the next group presses undo on that very notice.
    return {
        QStringLiteral("model pairs and the first answer"),
        {
            {u"modelPairs：汉字带上前后的字、一处超过 4 个英文词就不发、像密码的不发"_qs,
             {},
             check(carriesContext)},
            {u"modelPairs：多于 4 处只发前 4 处"_qs, {}, check(firstFour)},
            {u"modelPairs：只发拿不准的词那一处（改号码、model → modal 不发）"_qs,
             {},
             check(onlyTheUnsure)},
            {u"modelPairs：一边有 4 位以上的数（卡号、电话）整处不发"_qs, {}, check(longNumbers)},
            {u"modelPairs：只有数字的、邮箱、网址不发"_qs, {}, check(numbersAndAddresses)},
            {u"modelPairs：汉字两边带的字不出贴进去的那段话"_qs, {}, check(insideThePaste)},
            {u"modelPairs：中文句子中间改 3 个字也发（少带几个字），改 2 个的照旧两边各带 3 个"_qs,
             {},
             check(threeCharacters)},
            {u"fitsServer：和后台一样数词、数长度"_qs, {}, check(serverLimits)},
            {u"acceptsModelTerm：只收拿不准的词、整词、不在原来的里"_qs, {}, check(acceptedTerms)},
            {u"isCodeIdentifier：iPadOS、jQueryUI 不算，getUserById 算"_qs, {}, check(identifiers)},
            {u"云端转写和整理都关了：不问模型"_qs, {}, check(localDoesNotAsk)},
            {u"结果卡片：只给模型的词改两次也不学、不记"_qs,
             {moon, alot, moon, alot},
             check(cardModelOnly)},
            {u"拿不准的改动：先不加，问模型"_qs,
             {step(K::resetCase), LearnStep{.kind = K::installStub, .reply = replyCerebrasOnly()},
              settle(91, s, k, Stage::live)},
             vocabulary({})},
            {u"模型说要学：加进词表、提示能撤销（和确定的词一样）"_qs,
             {LearnStep{.kind = K::wait, .seconds = 0.3}},
             vocabulary(cerebras, added(cerebras))},
            {u"发出去的只有那一处：ServerBrush → cerebras"_qs, {}, check(askedOnce)},
            {u"模型加的词跟踪结束前也先不交给识别"_qs, {}, check(tentative)},
        }};
}

// What the learner does with the model's answers, and where it falls back to its own rules.
LearnCaseGroup modelAnswers()
{
    const QString u0 = QStringLiteral("我们试一下 ServerBrush 的接口");
    const QString u1 = QStringLiteral("我们试一下 cerebras 的接口");
    const QString n0 = u"车井群怎么今天没来呀？"_qs;
    const QString n1 = u"成井俊二怎么今天没来呀？"_qs;
    const QString name = u"成井俊二"_qs;
    const QStringList cerebras{QStringLiteral("cerebras")};
    using K = LearnStep::Kind;
    using Verdict = LearnExpectation::Verdict;
    const LearnStep reset = step(K::resetCase);
    // Gives the stub's answer time to arrive and be used. It stands in the case after the
    // question, so that the state before the answer can be checked too.
    const LearnStep wait{.kind = K::wait, .seconds = 0.3};
    // Changes the answer of the stub that is already installed; it was put in place by the group
    // before this one.
    const auto reply = [](LearnWordsReply answer) {
        return LearnStep{.kind = K::setReply, .reply = std::move(answer)};
    };
    // Runs after the final settle of watch 91, which saw the same text as its live run. A count of
    // 1 shows that the same places were not asked about twice.
    const auto askedOnce = [](LearnScene& scene) -> Verdict {
        const int count = scene.stub ? scene.stub->callCount() : 0;
        return {count == 1, QString::number(count)};
    };
    // The name opens the sentence, so there is no context on its left; on the right the three
    // characters 怎么今 go along and the rest of the sentence stays behind.
    const auto sentTheSmallPlace = [](LearnScene& scene) -> Verdict {
        const QStringList sent =
            scene.stub ? scene.stub->lastCallPairs().value_or(QStringList()) : QStringList();
        return {sent == QStringList{u"车井群怎么今→成井俊二怎么今"_qs}, quotedList(sent)};
    };
    const auto seenOnce = [](const QString& entry, ListCondition::Holds holds) {
        return condition({{List::seenOnce, entry, holds}});
    };
    const QString nameRecord = pairKey(u"车 井 群"_qs, name);
    // The key for a name and its other spelling, in lower case. The record is bound to this pair,
    // so a correction from a third spelling to the same name does not complete it.
    const QString stevenRecord = pairKey("steven", "stephen");
    // The count starts at the last noteQuestions step. Both parts are needed: no question was
    // asked, and the change still left its record, so the rules handled it even though a model was
    // available.
    const auto notAskedAndRecorded = [stevenRecord](LearnScene& scene) -> Verdict {
        return {scene.questionsSinceNoted() == 0 && scene.lists().seenOnce.contains(stevenRecord),
                QString::number(scene.questionsSinceNoted())};
    };
    const auto neverAsked = [](LearnScene& scene) -> Verdict {
        return {scene.questionsSinceNoted() == 0, QString::number(scene.questionsSinceNoted())};
    };
    // The first cases continue watch 91 from the group before. After that, the kinds of answer
    // differ in what they leave: "learn" adds at the first sighting, "don't learn" adds nothing
    // and leaves no record, and an undecided answer falls back to the rules, which record the
    // first sighting. For Steven and Stephen no question is asked: watch 106 records the pair, 107
    // starts from another spelling and does not count, and 108 completes it.
    return {
        QStringLiteral("model answers"),
        {
            {u"模型加的词点“撤销”：拿掉，记成撤销过的"_qs,
             {},
             press({}, removed(cerebras), cerebras)},
            {u"同一版再算：不再问（问过了）"_qs,
             {settle(91, u0, u1, Stage::final)},
             vocabulary({})},
            {u"同样的几处不重复问"_qs, {}, check(askedOnce)},
            {u"车井群 → 成井俊二：先不加，问模型"_qs,
             {reset, reply(replyPersonName()), settle(104, n0, n1, Stage::live)},
             vocabulary({})},
            {u"模型说要学：第一次改就加"_qs,
             {wait},
             vocabulary({name}, added({name})),
             {{vocabulary({}), kNameSegmented}}},
            {u"发出去的只有那一小处：车井群怎么今 → 成井俊二怎么今"_qs,
             {},
             check(sentTheSmallPlace),
             {{check([](LearnScene& scene) -> Verdict {
                   // The alternative for the other ICU splitting accepts whatever pair was sent as
                   // long as it is not the usual one. The stub must still be there, so a lost stub
                   // does not pass for this case.
                   return {scene.stub && scene.stub->lastCallPairs() !=
                                             QStringList{u"车井群怎么今→成井俊二怎么今"_qs},
                           {}};
               }),
               kNameSegmented}}},
            {u"车井群 → 成井俊二，模型没回答：先不加"_qs,
             {reset, reply(replyUndecided()), settle(105, n0, n1, Stage::live)},
             vocabulary({})},
            {u"结算：退回本机，第一次见只记下来"_qs,
             {wait, settle(105, n0, n1, Stage::final)},
             vocabulary({})},
            {u"模型没回答：记下“见过一次”（同一对第二次才学）"_qs,
             {},
             seenOnce(nameRecord, Holds::yes),
             {{seenOnce(nameRecord, Holds::no), kNameSegmented}}},
            {u"Steven → Stephen 第一次（能问模型）：不问、不学，只记着"_qs,
             {reset, reply(replyAcceptAll()), step(K::noteQuestions),
              settle(106, "Steven said it's fine", "Stephen said it's fine", Stage::final)},
             vocabulary({})},
            {u"名字的另一种拼法：不问模型，按这一对记“见过一次”"_qs,
             {wait},
             check(notAskedAndRecorded)},
            {u"Ask Stephan → Stephen：换了原来的拼法，不算第二次"_qs,
             {settle(107, "Ask Stephan today", "Ask Stephen today", Stage::final)},
             vocabulary({})},
            {u"又一次 Steven → Stephen：学"_qs,
             {settle(108, "Ask Steven now", "Ask Stephen now", Stage::live)},
             vocabulary({"Stephen"}, added({"Stephen"}))},
            {u"名字的另一种拼法：从头到尾没问过模型"_qs, {wait}, check(neverAsked)},
            {u"模型说不学"_qs,
             {reset, reply(replyDeclineAll()), settle(92, u0, u1, Stage::live)},
             vocabulary({})},
            {u"结算：不加，也不记“见过一次”"_qs,
             {wait, settle(92, u0, u1, Stage::final)},
             vocabulary({})},
            {u"模型说不学：不记“见过一次”"_qs, {}, seenOnce("cerebras", Holds::no)},
            {u"没有模型回答（decided: false）"_qs,
             {reset, reply(replyUndecided()), settle(93, u0, u1, Stage::live)},
             vocabulary({})},
            {u"结算：按本机的老办法，第一次见只记下来"_qs,
             {wait, settle(93, u0, u1, Stage::final)},
             vocabulary({})},
            {u"decided: false 退回本机：记下“见过一次”"_qs, {}, seenOnce("cerebras", Holds::yes)},
        },
        LearnCaseGroup::Start::continuing};
}

// How questions to the model are limited, refused, timed out and answered late.
LearnCaseGroup modelLimitsAndLateAnswers()
{
    const QString u0 = QStringLiteral("我们试一下 ServerBrush 的接口");
    // The return type is written out so that the result becomes a QString here. If Qt's string
    // builder is switched on, a deduced type would be an expression that refers to temporaries
    // which end with this statement.
    const auto u = [](const QString& word) -> QString {
        return u"我们试一下 "_qs + word + u" 的接口"_qs;
    };
    const QString u1 = u("cerebras");
    // Two changes in one sentence: model to modal is decided by the rules, the other word is
    // unsure. The group uses it to see that the decided change is neither sent nor learned.
    const QString m0 = QStringLiteral("我们用这个 model 跑一下 ServerBrush");
    const QString m1 = QStringLiteral("我们用这个 modal 跑一下 cerebras");
    const QStringList cerebras{QStringLiteral("cerebras")};
    const QStringList zorblax{QStringLiteral("Zorblax")};
    using K = LearnStep::Kind;
    using Verdict = LearnExpectation::Verdict;
    const LearnStep reset = step(K::resetCase);
    // Sets the point from which questions are counted. It goes before the settle that may ask;
    // placed later it would miss that question.
    const LearnStep note = step(K::noteQuestions);
    const auto wait = [](double seconds) { return LearnStep{.kind = K::wait, .seconds = seconds}; };
    const auto reply = [](LearnWordsReply answer) {
        return LearnStep{.kind = K::setReply, .reply = std::move(answer)};
    };
    // Returns a verdict for the given number of questions. The inner lambda copies `count`,
    // because the parameter is gone by the time the verdict runs.
    const auto asked = [](int count) {
        return [count](LearnScene& scene) -> Verdict {
            return {scene.questionsSinceNoted() == count,
                    QString::number(scene.questionsSinceNoted())};
        };
    };
    const auto notSeen = [](LearnScene& scene) {
        return !scene.lists().seenOnce.contains("cerebras");
    };
    const auto paused = [](LearnScene& scene) -> Verdict {
        // The pause after a rate limit lasts ten minutes, 600 seconds. Asking for at least 590
        // more allows for the time that the waits and steps since then have used up.
        constexpr auto kAtLeast = std::chrono::seconds(590);
        const bool stillPaused =
            CorrectionRules::askPausedUntil() > currentClock().wallTime() + kAtLeast;
        // No question from watch 99 could also mean that the edit gave no reason to ask, so the
        // decision itself is tested as well. The count is still 1, the question of watch 94,
        // because no noteQuestions step ran in between.
        const bool asks = CorrectionRules::canAskModel();
        return {scene.questionsSinceNoted() == 1 && !asks && stillPaused,
                QString::number(scene.questionsSinceNoted())};
    };
    // The two refusals differ in reach. A rate limit ends the questions of its watch and pauses
    // those of later watches, so endPause has to come before the next part. A question that was
    // too long ends nothing: watch 100 asks again for another word and learns it, two questions in
    // total. After a refusal nothing is learned or recorded. The group is a variable because more
    // cases are appended below.
    LearnCaseGroup group{
        QStringLiteral("model limits, failures and late answers"),
        {
            {u"后台限流（429）"_qs,
             {reset, reply(replyRateLimited()), note, settle(94, u0, u1, Stage::live)},
             vocabulary({})},
            {u"改了另一处再停手：这次跟踪里不再问"_qs,
             {wait(0.3), settle(94, u0, u"我们试一下 cerebras 的新接口"_qs, Stage::live)},
             vocabulary({})},
            {u"结算：不学、不记"_qs, {settle(94, u0, u1, Stage::final)}, vocabulary({})},
            {u"429：不学、不重试、不记“见过一次”"_qs, {}, check([=](LearnScene& scene) -> Verdict {
                 return {scene.questionsSinceNoted() == 1 && notSeen(scene),
                         QString::number(scene.questionsSinceNoted())};
             })},
            {u"429 之后另一次跟踪：先不问"_qs,
             {reset, reply(replyCerebrasAll()), settle(99, u0, u1, Stage::live)},
             vocabulary({})},
            {u"429 之后 10 分钟内不问"_qs, {wait(0.3)}, check(paused)},
            {u"后台说太长（413）"_qs,
             {step(K::endPause), reset, note, reply(replyTooLarge()),
              settle(100, u0, u1, Stage::live)},
             vocabulary({})},
            {u"改成别的词再停手：还能问"_qs,
             {wait(0.3), reply(replyZorblax()), settle(100, u0, u("Zorblax"), Stage::live)},
             vocabulary({})},
            {u"413 之后另一处照样问、照样学"_qs, {wait(0.3)}, vocabulary(zorblax, added(zorblax))},
            {u"413 不结束这次跟踪的提问"_qs, {}, check(asked(2))},
        }};
    // Five different words for one place in one watch. They have to differ, because a place that
    // was already asked about is not asked again and the limit on questions would not be reached.
    const QStringList versions{"cerebrax", "cerebrao", "cerebrau", "cerebrai", "cerebray"};
    for (int i = 0; i < versions.size(); ++i) {
        std::vector<LearnStep> steps;
        // The first round clears the state, starts the count and lets the model decline, so that
        // no version is learned. The later rounds wait for the answer to the version before, so
        // that an open question is not what holds the next one back.
        if (i == 0)
            steps = {reset, note, reply(replyDeclineAll())};
        else
            steps = {wait(0.3)};
        steps.push_back(settle(101, u0, u(versions[i]), Stage::live));
        group.cases.push_back(
            {u"改成 "_qs + versions[i] + u"（第 "_qs + QString::number(i + 1) + u" 版）"_qs, steps,
             vocabulary({})});
    }
    // The stub accepts whatever it is asked, so a sent modal would have been learned. One question
    // with the single unsure pair shows that the other change stayed here.
    const auto onlyTheUnsureSpot = [](LearnScene& scene) -> Verdict {
        const QStringList sent =
            scene.stub ? scene.stub->lastCallPairs().value_or(QStringList()) : QStringList();
        return {scene.questionsSinceNoted() == 1 && sent == QStringList{u"ServerBrush→cerebras"_qs},
                quotedList(sent)};
    };
    // The first case checks the loop above: five versions, three questions. The later ones depend
    // on their times. Watch 95 has a limit of 0.2 seconds, an answer after 1.0 and a wait of 0.6,
    // so it settles after the limit and before the answer, and the rules take over. Watch 96 then
    // sets the usual limit again, gets its answer after 0.4 seconds and waits 1.2, but by then the
    // word has changed. Watch 97 is settled first and answered after 0.3 seconds.
    const std::vector<LearnCase> rest{
        {u"一次跟踪最多问 3 次"_qs, {wait(0.3)}, check(asked(3))},
        {u"拿不准的和规则不学的混在一句里"_qs,
         {reset, reply(replyAcceptAll()), note, settle(102, m0, m1, Stage::live)},
         vocabulary({})},
        {u"只学拿不准的那个（cerebras），modal 不学"_qs,
         {wait(0.3)},
         vocabulary(cerebras, added(cerebras))},
        {u"只发拿不准的那一处"_qs, {}, check(onlyTheUnsureSpot)},
        {u"模型给了别的词"_qs,
         {reset, reply(replyInterface()), settle(103, u0, u1, Stage::live)},
         vocabulary({})},
        {u"结算"_qs, {wait(0.3), settle(103, u0, u1, Stage::final)}, vocabulary({})},
        {u"模型给的词不是拿不准的那个：不加，也不退回本机记“见过”"_qs,
         {},
         check([=](LearnScene& scene) -> Verdict {
             // The model offered a word other than the unsure one. That counts as an answer, so
             // the rules do not step in, and the change is not recorded as seen once.
             const QStringList terms = scene.lists().terms;
             return {terms.isEmpty() && notSeen(scene), quotedList(terms)};
         })},
        {u"模型一直不回"_qs,
         {reset, LearnStep{.kind = K::modelTimeout, .seconds = 0.2}, reply(replyCerebrasAll(1.0)),
          settle(95, u0, u1, Stage::live)},
         vocabulary({})},
        {u"超时：按本机的老办法"_qs, {wait(0.6), settle(95, u0, u1, Stage::final)}, vocabulary({})},
        {u"超时：不学，退回本机记下“见过一次”"_qs, {}, check([=](LearnScene& scene) -> Verdict {
             // The opposite of the refusals above: after a timeout the change is left to the
             // rules, and these record the first sighting without learning it.
             return {!notSeen(scene) && scene.lists().terms.isEmpty(), {}};
         })},
        {u"问了模型，回答还没回来"_qs,
         {LearnStep{.kind = K::modelTimeout, .seconds = LearningSettler::kModelTimeout}, reset,
          reply(replyCerebrasOnly(0.4)), settle(96, u0, u1, Stage::live)},
         vocabulary({})},
        {u"回答回来之前又改了那一处（cerebras → Cerebro）"_qs,
         {settle(96, u0, u("Cerebro"), Stage::live)},
         vocabulary({})},
        {u"回答回来时 cerebras 已经不在了：不加"_qs,
         {wait(1.2)},
         check([](LearnScene& scene) -> Verdict {
             const QStringList terms = scene.lists().terms;
             // Compares trimmed and in lower case, so the word is found in another spelling too.
             // Other terms do not fail the case; the question is just whether the late answer
             // brought back a word no longer in the text.
             const bool added = std::any_of(terms.begin(), terms.end(), [](const QString& term) {
                 return term.trimmed().toLower() == u"cerebras";
             });
             return {!added, quotedList(terms)};
         })},
        {u"改完就发出去了：结算时还在等回答"_qs,
         {reset, reply(replyCerebrasOnly(0.3)), settle(97, u0, u1, Stage::final)},
         vocabulary({})},
        {u"回答回来再结算：加上并定下来（交给识别）"_qs,
         {wait(0.8)},
         check([](LearnScene& scene) -> Verdict {
             const VocabularyLists lists = scene.lists();
             // The watch had already ended when the answer came, so the word must be final at
             // once: in the list, not tentative, and handed to recognition.
             return {lists.terms == QStringList{"cerebras"} && lists.tentative.isEmpty() &&
                         Vocabulary::terms() == QStringList{"cerebras"},
                     quotedList(lists.terms) + u' ' + quotedList(lists.tentative)};
         })},
    };
    // Appended after the loop's cases because the first of these reads the number of questions the
    // loop has caused.
    group.cases.insert(group.cases.end(), rest.begin(), rest.end());
    // The group runs on the stub installed by an earlier group and just changes its reply, so it
    // must not be given a fresh start.
    group.start = LearnCaseGroup::Start::continuing;
    return group;
}

// The record's JSON object in one compact line (a case prints one line), or empty.
QString recordText(const std::optional<JsonObject>& record)
{
    return record ? QString::fromUtf8(writeJson(JsonValue(*record))) : QString();
}

// The correction records of settled pastes, learning switched off, and the end of the stage.
LearnCaseGroup correctionRecords()
{
    const QString t = QStringLiteral("去看一下 ZJRM 的存档");
    const QString g = QStringLiteral("去看一下 ZGLM 的存档");
    const QString u0 = QStringLiteral("我们试一下 ServerBrush 的接口");
    const QString c = QStringLiteral("我们试一下 cerebras 的接口");
    // Sample strings that must not turn up in a record file. The first is typed as a correction
    // inside the pasted text; the second stands in front of the pasted passage.
    const QString password = QStringLiteral("Xk9mQ2vL7p");
    const QString secret = QStringLiteral("sk4Jd93KfQ2xW7");
    using K = LearnStep::Kind;
    using Verdict = LearnExpectation::Verdict;
    const LearnStep reset = step(K::resetCase);
    // A final settle that also writes its record to the open session. `chunks` names the pasted
    // passages inside a longer text; the cases that pass it expect the record to leave out what
    // the user wrote around them.
    const auto recorded = [](int watch, const QString& pasted, const QString& text,
                             Certainty certainty = Certainty::confirmed, QStringList chunks = {}) {
        return LearnStep{.kind = K::settle,
                         .watch = watch,
                         .pasted = pasted,
                         .text = text,
                         .stage = Stage::final,
                         .certainty = certainty,
                         .record = LearnStep::Record::session,
                         .chunks = std::move(chunks)};
    };
    // Installs a stub, unlike the helper of the same name in the groups on model answers, which
    // changes the reply of an existing one. It is needed here because this group begins by
    // removing the stub.
    const auto reply = [](LearnWordsReply answer) {
        return LearnStep{.kind = K::installStub, .reply = std::move(answer)};
    };
    // The record's first change and model query, empty when absent.
    const auto firstOf = [](const std::optional<JsonObject>& record, const char* list) {
        // Returns the object by value, so a caller may pass the temporary result of
        // readCorrectionRecord. Without a record or without entries the result is an empty object,
        // which does not match the fields that the cases expect.
        if (!record)
            return JsonObject{};
        const JsonArray& items = (*record)[QString::fromLatin1(list)].toArray();
        return items.empty() ? JsonObject{} : items.front().toObject();
    };
    // Reads the file as plain text, so a forbidden string is found in whatever field it might
    // stand. A failed read gives an empty string, which contains no forbidden string either; the
    // cases therefore also ask for something that must be there.
    const auto fileText = [](const LearnScene& scene) {
        const Result<QString> text = readUtf8File(
            scene.sessionFolder + u'/' + CorrectionRecord::kFileName, kRecordTextLimit);
        return text ? *text : QString();
    };
    const auto noRecord = [](LearnScene& scene) -> Verdict {
        return {!readCorrectionRecord(scene.sessionFolder), {}};
    };
    // The size is tested first, since front() on an empty array is undefined. More than one pair
    // fails as well: the question must have held nothing but the unsure place.
    const auto onlyTheAskedPair = [](const JsonObject& query) {
        const JsonArray& pairs = query["pairs"].toArray();
        return pairs.size() == 1 && pairs.front()["from"].toString() == u"ServerBrush" &&
               pairs.front()["to"].toString() == u"cerebras";
    };
    // The order matters for the files too. The record of watch 80 is what the unchanged text of
    // watch 81 must remove. Watch 87 settles while an answer of 2 seconds is outstanding and must
    // write nothing yet, so deleteRecord clears the file of watch 86 beforehand; the quit in the
    // next case then has to write it.
    return {
        QStringLiteral("correction records"),
        {
            {u".corrections.json：改前改后、改动、规则的判断（学了）、怎么结算的"_qs,
             {step(K::removeStub), reset, step(K::openSession), recorded(80, t, g)},
             check([=](LearnScene& scene) -> Verdict {
                 const std::optional<JsonObject> record = readCorrectionRecord(scene.sessionFolder);
                 const JsonObject change = firstOf(record, "changes");
                 const JsonArray& terms = change["terms"].toArray();
                 // `record` comes first because the later parts dereference it, and the number of
                 // terms is tested before front() is read. The context before the change is 去看一下,
                 // without the space that separates it from the word.
                 return {record && (*record)["before"].toString() == t &&
                             (*record)["after"].toString() == g &&
                             change["before"].toString() == u"ZJRM" &&
                             change["after"].toString() == u"ZGLM" &&
                             change["decision"].toString() == u"learned" && terms.size() == 1 &&
                             terms.front().toString() == u"ZGLM" &&
                             change["context_before"].toString() == u"去看一下" &&
                             (*record)["settled_by"].toString() == u"cleared" &&
                             (*record)["confirmed"].toBool(),
                         recordText(record)};
             })},
            {u".corrections.json：没改过就不写（旧的删掉）"_qs,
             {reset, recorded(81, t, t)},
             check(noRecord)},
            {u".corrections.json：只记贴进去的那段话，前面用户自己写、自己改的不记"_qs,
             {recorded(82, u"前面是我自己写的。去看一下 ZJRM 的存档"_qs,
                       u"前面是我自己改过的。去看一下 ZGLM 的存档"_qs, Certainty::confirmed, {t})},
             check([=](LearnScene& scene) -> Verdict {
                 const std::optional<JsonObject> record = readCorrectionRecord(scene.sessionFolder);
                 // The user's own sentence in front changed as well. The record has to look as if
                 // the passage `t` had been the entire text: its own before and after, and a
                 // single change.
                 return {record && (*record)["before"].toString() == t &&
                             (*record)["after"].toString() == g &&
                             (*record)["changes"].toArray().size() == 1,
                         recordText(record)};
             })},
            {u".corrections.json：像密码的词换成 [redacted]，不写进文件"_qs,
             {reset, recorded(83, u"我的密码是 hello world"_qs, u"我的密码是 "_qs + password)},
             check([=](LearnScene& scene) -> Verdict {
                 const QString text = fileText(scene);
                 // Looking for the mark as well as for the missing password keeps an unread or
                 // empty file from passing.
                 return {text.contains(u"[redacted]") && !text.contains(password),
                         recordText(readCorrectionRecord(scene.sessionFolder))};
             })},
            {u".corrections.json：第一次见的改主意的词记成 pending"_qs,
             {reset, recorded(84, u"今天先看 Claude 的结果"_qs, u"今天先看 Codex 的结果"_qs)},
             check([=](LearnScene& scene) -> Verdict {
                 const JsonObject change =
                     firstOf(readCorrectionRecord(scene.sessionFolder), "changes");
                 const JsonArray& terms = change["terms"].toArray();
                 // A first sighting is not learned, yet the record already names the word it may
                 // lead to, with the decision "pending".
                 return {change["decision"].toString() == u"pending" && terms.size() == 1 &&
                             terms.front().toString() == u"Codex",
                         QString::fromUtf8(writeJson(JsonValue(change)))};
             })},
            {u".corrections.json：规则不学的改动记成 ignored，没法确认的最后一版 confirmed=false"_qs,
             {reset, recorded(85, u"我们用 Whisper Flow 来做对比"_qs,
                              u"我们用 Whisper 工具来做对比"_qs, Certainty::unconfirmed)},
             check([=](LearnScene& scene) -> Verdict {
                 const std::optional<JsonObject> record = readCorrectionRecord(scene.sessionFolder);
                 // toBool(true) makes a missing field count as confirmed, so the case fails if the
                 // field is not written. The first case of this group uses the default for the
                 // same end, since there the field has to be true.
                 return {firstOf(record, "changes")["decision"].toString() == u"ignored" &&
                             record && !(*record)["confirmed"].toBool(true),
                         recordText(record)};
             })},
            {u".corrections.json：问了模型什么（只有改动的那几处）、回了什么，模型加的词记成 learned_model"_qs,
             {reply(replyCerebrasOnly()), settle(86, u0, c, Stage::live),
              LearnStep{.kind = K::wait, .seconds = 0.3}, recorded(86, u0, c)},
             check([=](LearnScene& scene) -> Verdict {
                 const std::optional<JsonObject> record = readCorrectionRecord(scene.sessionFolder);
                 const JsonObject query = firstOf(record, "model_queries");
                 return {onlyTheAskedPair(query) && query["status"].toString() == u"answered" &&
                             firstOf(record, "changes")["decision"].toString() == u"learned_model",
                         recordText(record)};
             })},
            {u".corrections.json：结算时还在等回答，先不写"_qs,
             {reset, reply(replyDeclineAll(2.0)), step(K::deleteRecord), recorded(87, u0, c)},
             check(noRecord)},
            {u".corrections.json：退出时还在等回答的照写，记成 pending_at_quit"_qs,
             {step(K::quit)},
             check([=](LearnScene& scene) -> Verdict {
                 const std::optional<JsonObject> record = readCorrectionRecord(scene.sessionFolder);
                 const JsonObject query = firstOf(record, "model_queries");
                 // The service had not replied, so the record shows what was asked along with the
                 // status "pending_at_quit" instead of "answered".
                 return {onlyTheAskedPair(query) &&
                             query["status"].toString() == u"pending_at_quit",
                         recordText(record)};
             })},
            {u".corrections.json：跨过开头的改动只记这段话里的部分"_qs,
             {step(K::removeStub), reset,
              recorded(88, u"notes "_qs + secret + u" 去看一下 ZJRM 的存档"_qs,
                       u"notes 我要看一下 ZGLM 的存档"_qs, Certainty::confirmed, {t})},
             check([=](LearnScene& scene) -> Verdict {
                 const QString text = fileText(scene);
                 const std::optional<JsonObject> record = readCorrectionRecord(scene.sessionFolder);
                 const JsonObject change = firstOf(record, "changes");
                 // The change runs across the start of the passage: the sample string and 去 were
                 // replaced by 我要. The record may hold just the part inside, 去 to 我要, and its
                 // context before is empty because nothing of the passage comes earlier. The test
                 // for a non-empty text is needed, as an unread file would satisfy both "does not
                 // contain" tests.
                 return {!text.isEmpty() && !text.contains(secret) && !text.contains(u"notes") &&
                             record && (*record)["before"].toString() == t &&
                             change["before"].toString() == u"去" &&
                             change["after"].toString() == u"我要" &&
                             change["context_before"].toString().isEmpty(),
                         recordText(record)};
             })},
            {u"功能关着：不加"_qs,
             {step(K::closeSession), reset, step(K::learningOff), settle(16, t, g, Stage::final)},
             vocabulary({})},
        }};
}

struct HonorificSample
{
    // The term as the model gives it, possibly with an honorific at its end.
    const char16_t* term;
    // The changed place before the correction. It shows whether the honorific was there already or
    // came in with the correction.
    const char16_t* from;
    // The same place after the correction, which contains the term and may go on with particles
    // such as に or 에게.
    const char16_t* to;
    // The form stripHonorifics must return. In 沢田さんに to 澤田さんに the honorific stands on both sides
    // and is dropped, giving 澤田; in 沢田に to 澤田さんに the user added it while correcting the name, so
    // 澤田さん stays whole. In Chinese names such as 苏婉君 the last character belongs to the name and is
    // kept, and so is 님 in 선생님.
    const char16_t* stored;
};

// The model's term for a name, stored with or without its honorific.
constexpr HonorificSample kHonorificSamples[] = {
    {u"澤田さん", u"沢田さんに", u"澤田さんに", u"澤田"},
    {u"曹修君", u"曹秀君的歌", u"曹修君的歌", u"曹修君"},
    {u"付君", u"傅君写的", u"付君写的", u"付君"},
    {u"欧书君", u"欧书军当垆", u"欧书君当垆", u"欧书君"},
    {u"苏婉君", u"苏晚君的", u"苏婉君的", u"苏婉君"},
    {u"澤田さん", u"澤田に", u"澤田さんに", u"澤田"},
    {u"이준호 씨", u"이준호에게", u"이준호 씨에게", u"이준호"},
    {u"澤田さん", u"沢田に", u"澤田さんに", u"澤田さん"},
    {u"クレヨンしんちゃん", u"クレヨンしんじゃん", u"クレヨンしんちゃん", u"クレヨンしん"},
    {u"赤ちゃん", u"赤ちゅんが", u"赤ちゃんが", u"赤"},
    {u"模様", u"模用が", u"模様が", u"模"},
    {u"아저씨", u"아저시가", u"아저씨가", u"아저"},
    {u"이준호 씨", u"이준후 씨에게", u"이준호 씨에게", u"이준호"},
    {u"최현우 님", u"최현오 님께", u"최현우 님께", u"최현우"},
    {u"선생님", u"산생님께", u"선생님께", u"선생님"},
    {u"고객님", u"고갱님께", u"고객님께", u"고객님"},
    {u"伊東様", u"井東様に", u"伊東様に", u"伊東"},
    {u"小野君", u"小埜君と", u"小野君と", u"小野君"},
    {u"お父さん", u"お戸さんが", u"お父さんが", u"お父さん"},
    {u"苏婉君", u"苏晚君の", u"苏婉君の", u"苏婉君"},
    {u"ジム君", u"ジモ君と", u"ジム君と", u"ジム"},
    // A one-kanji surname keeps its さん (関 and 堰 are both read seki).
    {u"関さん", u"堰さんに", u"関さんに", u"関さん"},
    {u"ひろし君", u"ひろち君と", u"ひろし君と", u"ひろし君"},
    {u"くまのプーさん", u"くまのぷーさんが", u"くまのプーさんが", u"くまのプー"},
    {u"ちびまる子ちゃん", u"ちびまるこちゃん", u"ちびまる子ちゃん", u"ちびまる子"},
};

// The text rules alone: the pasted passage's scope in Japanese and Korean, and honorifics.
LearnCaseGroup passageScopeAndHonorifics()
{
    using Verdict = LearnExpectation::Verdict;
    const auto scope = [](LearnScene&) -> Verdict {
        // Two places lost a space, and both corrected words are given as unsure. The passage
        // covers just the second place, so one pair may come back, for the part the user had
        // pasted.
        const auto pairs = CorrectionRules::correctionPairs(
            u"메모 앱 보고 카카오 톡으로 보내"_qs, u"메모앱 보고 카카오톡으로 보내"_qs,
            {u"카카오 톡으로 보내"_qs}, {u"카카오톡으로"_qs, u"메모앱"_qs},
            LearningSettler::kMaxModelPairs);
        // The inserted ー is in the first sentence, the passage is the second. The same word occurs
        // in the passage too, but unchanged there, so neither a sure word nor a pair may result.
        const CorrectionRules::Evaluation evaluation = CorrectionRules::evaluate(
            u"ノションに書いた。ノションにまとめた"_qs,
            u"ノーションに書いた。ノションにまとめた"_qs, {u"ノションにまとめた"_qs});
        return {pairLabels(pairs) == QStringList{u"카카오 톡으로 보내→카카오톡으로 보내"_qs} &&
                    evaluation.sure.isEmpty() && evaluation.pairs.isEmpty(),
                tupleList(pairs) + u' ' + tupleList(evaluation.pairs)};
    };
    // The edit removes a space in two places. Joining the two nouns gives a name worth asking
    // about, while joining the verb and its helper is a matter of spacing and must not produce a
    // pair.
    const auto koreanJoins = [](LearnScene&) -> Verdict {
        const QString before = u"토스 뱅크 앱 열어서 보내 줘"_qs;
        const CorrectionRules::Evaluation evaluation =
            CorrectionRules::evaluate(before, u"토스뱅크 앱 열어서 보내줘"_qs, {before});
        QStringList targets;
        for (const auto& pair : evaluation.pairs)
            targets.append(pair.second);
        return {targets == QStringList{u"토스뱅크"_qs}, tupleList(evaluation.pairs)};
    };
    // Kept in a variable because one case for each honorific sample is added below.
    LearnCaseGroup group{
        QStringLiteral("passage scope and honorifics"),
        {
            {u"日语韩语：只看贴进去的那句（去掉的空格、插进来的字都是）"_qs, {}, check(scope)},
            {u"韩文：토스 뱅크 问，보내 줘 不问"_qs, {}, check(koreanJoins)},
        }};
    for (const HonorificSample& sample : kHonorificSamples) {
        // The strings are made here, outside the verdict, because the case name needs them as
        // well; the lambda then keeps its own copies.
        const QString term = QString::fromUtf16(sample.term);
        const QString from = QString::fromUtf16(sample.from);
        const QString to = QString::fromUtf16(sample.to);
        const QString stored = QString::fromUtf16(sample.stored);
        group.cases.push_back(
            {u"敬称："_qs + term + u"（"_qs + from + u" → "_qs + to + u"）存成 "_qs + stored,
             {},
             check([=](LearnScene&) -> Verdict {
                 // The returned form doubles as the detail, so a failure shows what the function
                 // produced beside the expected form in the case name.
                 const QString kept = CorrectionRules::stripHonorifics(term, from, to);
                 return {kept == stored, kept};
             })});
    }
    return group;
}

} // namespace

// Stands outside the unnamed namespace, so it can be linked from other sources, and it is used
// above its definition through an earlier declaration. One pair a to b gives [("a", "b")], and an
// empty list gives []. Quotes inside the strings are not escaped: the text is for reading, not for
// parsing.
QString tupleList(const QList<std::pair<QString, QString>>& pairs)
{
    QStringList items;
    for (const auto& [from, to] : pairs)
        items.append(u"(\""_qs + from + u"\", \""_qs + to + u"\")"_qs);
    return u'[' + items.join(QStringLiteral(", ")) + u']';
}

// The table is built at the first call and kept until the program ends, so callers may hold on to
// the reference. Building it inside the function also avoids depending on the order in which
// global objects of other sources are initialized.
const std::vector<LearnCaseGroup>& learnCaseGroups()
{
    // The order is part of the tests. modelAnswers() begins with a press on the notice that
    // modelPairsAndTheFirstAnswer() leaves open, and modelLimitsAndLateAnswers() runs on the stub
    // installed there; both are marked as continuing, so no group may be put between these three.
    // correctionRecords() ends with learning switched off and its session closed.
    static const std::vector<LearnCaseGroup> groups{oneWord(),
                                                    twoWordsAndTheFullList(),
                                                    seenOncePairs(),
                                                    rulesCardAndRewrites(),
                                                    editsAroundTheWord(),
                                                    switchedOffQuitAndModelOnly(),
                                                    modelPairsAndTheFirstAnswer(),
                                                    modelAnswers(),
                                                    modelLimitsAndLateAnswers(),
                                                    cjkSamples(),
                                                    passageScopeAndHonorifics(),
                                                    severalSpotsAndTheUnusableCloud(),
                                                    correctionRecords()};
    return groups;
}

} // namespace quillon::diagnostics
