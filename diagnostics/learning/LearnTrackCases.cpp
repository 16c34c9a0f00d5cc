// The cases of the learned-word tracking check, in the order they run: when an edit is taken and
// what a send does; rewrites, quitting and the life of a notice; undo and add, and learning
// switched off; the paste confirmation, and the notice texts exactly as shown.
#include "diagnostics/learning/LearnTrackCheck.h"

#include "core/Files.h"
#include "core/Json.h"
#include "diagnostics/support/CaseLines.h"
#include "learning/CorrectionRecord.h"
#include "learning/learner/LearningSettler.h"
#include "services/L.h"

#include <QFile>

namespace quillon::diagnostics {
namespace {

using K = TrackStep::Kind;
using Verdict = TrackExpectation::Verdict;

// One sentence at four moments: W0 as pasted, W1 with the name half typed, W2 with the name
// finished, W3 with the rest of the sentence rewritten as well. W0 to W1 already looks like a
// complete correction, Whisper to Wisp, so the cases can see a word taken too early and then
// replaced once W2 follows.
const QString W0 = QStringLiteral("我们用 Whisper Flow 来做对比");
const QString W1 = QStringLiteral("我们用 Wisp Flow 来做对比");
const QString W2 = QStringLiteral("我们用 Wispr Flow 来做对比");
const QString W3 = QStringLiteral("我们用 Wispr Flow 弄一个完整评测吧");
// The misheard ZJRM stands twice in Z0 and both places change in the same step to Z1, yet the
// cases expect ZGLM only once in the word list.
const QString Z0 = QStringLiteral("去看一下 ZJRM 的存档，看看 ZJRM 还有没有在替用户做决定");
const QString Z1 = QStringLiteral("去看一下 ZGLM 的存档，看看 ZGLM 还有没有在替用户做决定");
// Two mishearings in one sentence. P0 to P1 to P2 corrects them one after the other, with a notice
// for each; P0 straight to P2 corrects both in a single edit and must give one notice naming both
// words.
const QString P0 = QStringLiteral("让 ZJRM 和 Whisper Flow 对比一下");
const QString P1 = QStringLiteral("让 ZGLM 和 Whisper Flow 对比一下");
const QString P2 = QStringLiteral("让 ZGLM 和 Wispr Flow 对比一下");
// E1 corrects the name, then E2 changes the words after "about" and keeps GLM, so the learned word
// has to survive a rewrite around it.
const QString E0 = QStringLiteral("Ask JRM about the invoice today");
const QString E1 = QStringLiteral("Ask GLM about the invoice today");
const QString E2 = QStringLiteral("Ask GLM about that bill now");
const QString kUnrelated =
    QStringLiteral("这是另一个页面上完全不相干的一段内容，和刚才贴的话没有关系");
// A name heard as 这目前: its reading starts close to zhe mu qian.
const QString C0 = QStringLiteral("这目前怎么今天没来呀？");
// C1 must contain exactly this string, because the last case expects it as the learned term and
// also builds its pair key from it.
const QString kName = QStringLiteral("正牧千佳");
const QString C1 = QStringLiteral("正牧千佳怎么今天没来呀？");
const QString kPasted = QStringLiteral("已粘贴");
// Must stay between 1.6 and 3.2 seconds: the first confirmation case judges 1.6 s after this text
// appears, while it is still up, and the second judges another 1.6 s later, when it has run out.
constexpr double kPastedSeconds = 2.5;

TrackStep paste(const QString& text)
{
    return {K::paste, text};
}
TrackStep type(const QString& text)
{
    return {K::type, text};
}
// These are real seconds of the running main loop, so they decide what a case tests and also add
// to the length of the whole run.
TrackStep wait(double seconds)
{
    return {.kind = K::wait, .seconds = seconds};
}
// The three resets differ in reach. kReset settles the watch and resets the whole learning state,
// kShortReset settles the watch and clears only the pill, so the word lists survive into the next
// case, and kPillReset leaves even the watch running.
const TrackStep kReset{K::reset};
const TrackStep kShortReset{K::shortReset};
const TrackStep kClear{K::clear};
const TrackStep kClick{K::click};
const TrackStep kPillReset{K::pillReset};

QString separator()
{
    return L("clip.listSep");
}
// The form without the misheard word. The notice() expectations compare against it for one word or
// more, while exactly() needs it only when two words are added at once; a single word is shown
// there in the addedFix form.
QString added(const QStringList& words)
{
    return toastText(words, separator(), QStringLiteral("learn.added"));
}
QString ask(const QString& word)
{
    return L("learn.ask", {word});
}
QString removed(const QString& word)
{
    return L("learn.removed", {word});
}
QString addedFix(const QString& heard, const QString& word)
{
    return L("learn.addedFix", {heard, word});
}
QString askFix(const QString& heard, const QString& word)
{
    return L("learn.askFix", {heard, word});
}

// A list given here is always compared: an empty one demands that no word is in the list. Only an
// expectation that leaves terms unset, as the first confirmation case does, skips the word list.
TrackExpectation notice(std::optional<QString> text, QStringList terms)
{
    return {.kind = TrackExpectation::Kind::notice,
            .notice = std::move(text),
            .terms = std::move(terms)};
}
// The absence is itself checked, so a pill that still shows a notice fails the case even when the
// terms are right.
TrackExpectation noNotice(QStringList terms)
{
    return notice(std::nullopt, std::move(terms));
}
// Compares the pill's phase text as it stands, whereas notice() compares what shownNotice()
// returns.
TrackExpectation exactly(QString text, QStringList terms)
{
    return {.kind = TrackExpectation::Kind::exactNotice,
            .notice = std::move(text),
            .terms = std::move(terms)};
}
// The judge is called after the steps of its case and before the clean-up steps, so it sees the
// scene as the steps left it. It serves the cases where one notice and one word list do not tell
// enough.
TrackExpectation verdict(std::function<Verdict(TrackScene&)> judge)
{
    return {.kind = TrackExpectation::Kind::verdict, .verdict = std::move(judge)};
}

// The first list is taken by value and returned longer, so the caller's own lists, such as
// recordedEdit, can be used again.
std::vector<TrackStep> then(std::vector<TrackStep> steps, const std::vector<TrackStep>& more)
{
    steps.insert(steps.end(), more.begin(), more.end());
    return steps;
}

// Pasted, typed to `text` and left alone for `seconds`.
std::vector<TrackStep> edited(const QString& pasted, const QString& text, double seconds)
{
    return {kReset, paste(pasted), type(text), wait(seconds)};
}

// The waits sit on both sides of the learner's limits. With Wisp already added and Wispr just
// typed, 0.3 s before the field empties is enough for the swap, while after 0.05 s Wisp stays. On
// a first edit from Z0 to Z1, 0.3 s and then an empty field adds ZGLM, while 0.05 s and then
// return adds nothing. Changing a wait can carry a case over a limit and make it test something
// else.
std::vector<TrackCase> sendAndTiming()
{
    const QStringList zglm{"ZGLM"};
    const QStringList wispr{"Wispr"};
    const QStringList wisp{"Wisp"};
    // Compares two moments. The reading taken by the noteReading step, while the watch still runs,
    // must have ZGLM in the list and nothing for recognition; after the send, recognition must
    // have it and the tentative list must be empty. Without a reading the && stops before it is
    // dereferenced.
    const auto handedOverAfterTheSend = [](TrackScene& scene) -> Verdict {
        const QStringList recognised = Vocabulary::terms();
        const bool beforeTheSend = scene.reading && scene.reading->terms == QStringList{"ZGLM"} &&
                                   scene.reading->recognised.isEmpty();
        return {beforeTheSend && recognised == QStringList{"ZGLM"} &&
                    scene.learn.lists().tentative.isEmpty(),
                u" 识别用: " + quotedList(recognised)};
    };
    // A case that begins neither with kReset nor with edited(), which starts with one, continues
    // from where the case before it stopped: the second needs the Wisp of the first, the third the
    // Wispr of the second. Such cases can only be moved together. How the field ends matters too:
    // emptied counts as sent, but unrelated text or an unreadable field 0.3 s after an edit adds
    // nothing new.
    return {
        {u"打到一半 Wisp 停了 1.7 秒：先加了 Wisp"_qs,
         {kReset, paste(W0), type(W1), wait(1.7)},
         notice(added(wisp), wisp)},
        {u"接着补成 Wispr、停手：Wisp 拿掉、加 Wispr，提示就地换掉"_qs,
         {type(W2), wait(2.0)},
         notice(added(wispr), wispr)},
        {u"之后发出去：不变"_qs, {kClear, wait(2.4)}, notice(added(wispr), wispr)},
        {u"补成 Wispr，0.3 秒后清空（点了发送）：换成 Wispr，不留 Wisp"_qs,
         then(edited(W0, W1, 1.7), {type(W2), wait(0.3), kClear, wait(2.4)}),
         notice(added(wispr), wispr)},
        {u"补成 Wispr，0.3 秒后读不到了（切走了）：Wisp 拿掉，Wispr 也不加，提示收起"_qs,
         then(edited(W0, W1, 1.7), {type(W2), wait(0.3), {K::gone}, wait(2.4)}), noNotice({})},
        {u"补成 Wispr，0.05 秒就清空（分不出这个键是发送前还是发送后按的）：还是 Wisp"_qs,
         then(edited(W0, W1, 1.7), {type(W2), wait(0.05), kClear, wait(2.4)}),
         notice(added(wisp), wisp)},
        {u"加了之后清空，0.25 秒后按了一下键（开始打下一句）：还在"_qs,
         then(edited(Z0, Z1, 2.6), {kClear, wait(0.25), {K::key}, wait(2.4)}),
         notice(added(zglm), zglm)},
        {u"加了之后按 ⌘W 关了窗口（读不到了）：还在"_qs,
         then(edited(Z0, Z1, 2.6), {{K::gone}, {K::key}, wait(2.4)}), notice(added(zglm), zglm)},
        {u"加了之后又打了一个字，0.05 秒后回车：还在"_qs,
         then(edited(Z0, Z1, 2.6),
              {type(Z1 + u"吗"), wait(0.05), {K::returnKey}, kClear, wait(2.4)}),
         notice(added(zglm), zglm)},
        {u"改完 0.3 秒清空（鼠标点发送）：加"_qs, then(edited(Z0, Z1, 0.3), {kClear, wait(2.4)}),
         notice(added(zglm), zglm)},
        {u"改完 0.3 秒，输入框换成了不相干的内容（切到别处）：不加"_qs,
         then(edited(Z0, Z1, 0.3), {{K::set, kUnrelated}, wait(2.4)}), noNotice({})},
        {u"改完 0.25 秒按回车发送：加"_qs,
         then(edited(Z0, Z1, 0.25), {{K::returnKey}, kClear, wait(2.4)}),
         notice(added(zglm), zglm)},
        {u"改完 0.05 秒就按回车（最后一个字可能还没进输入框）：不加"_qs,
         then(edited(Z0, Z1, 0.05), {{K::returnKey}, kClear, wait(2.4)}), noNotice({})},
        {u"改完停手 2.6 秒，还没发：已经加了"_qs, edited(Z0, Z1, 2.6), notice(added(zglm), zglm)},
        {u"又改回去：拿掉，提示收起"_qs, {type(Z0), wait(2.4)}, noNotice({})},
        {u"跟踪中加的词先不交给识别，发出去后才交"_qs,
         then(edited(Z0, Z1, 2.6), {{K::noteReading}, kClear, wait(2.4)}),
         verdict(handedOverAfterTheSend)},
    };
}

// The word and its notice are judged apart here. A notice is expected to be gone after 6 s, to
// stay past 6.5 s under the pointer, and to be gone after another 10.5 s even so. Once it is gone,
// typing Z0 again removes ZGLM and typing Z1 adds it back, both without a new notice.
std::vector<TrackCase> rewritesQuitAndNotices()
{
    const QStringList zglm{"ZGLM"};
    const QStringList glm{"GLM"};
    const QStringList wispr{"Wispr"};
    const QStringList wisp{"Wisp"};
    // Both lists must equal exactly one word, so a Wisp left behind in either of them fails the
    // case.
    const auto settledWispr = [](TrackScene& scene) -> Verdict {
        const QStringList terms = scene.learn.lists().terms;
        return {terms == QStringList{"Wispr"} && Vocabulary::terms() == QStringList{"Wispr"},
                u" 词表: " + quotedList(terms)};
    };
    // The quit case has no wait after its quit step, so the removal of Wisp must be complete when
    // that call returns. The hover case switches hovering off in its clean-up because the flag
    // would otherwise stay set for the cases that follow.
    return {
        {u"打到 Wisp 停了 1.7 秒：先加了 Wisp"_qs,
         edited(W0, W1, 1.7),
         notice(added(wisp), wisp)},
        {u"没停手就补成 Wispr 并改写整句：Wisp 拿掉，Wispr 加上（提示就地换）"_qs,
         {type(W3), wait(2.4)},
         notice(added(wispr), wispr)},
        {u"发出去：Wispr 定下来、交给识别，Wisp 没留下"_qs,
         {kClear, wait(2.4)},
         verdict(settledWispr)},
        {u"英文句子里 JRM → GLM：加"_qs, edited(E0, E1, 2.6), notice(added(glm), glm)},
        {u"接着整句换了说法：GLM 还在，提示不变"_qs,
         {type(E2), wait(2.4)},
         notice(added(glm), glm)},
        {u"提示收起、发出去：GLM 定下来"_qs, {wait(6.0), kClear, wait(2.4)}, noNotice(glm)},
        {u"打到一半加了 Wisp，补成 Wispr 后马上退出 App：Wisp 拿掉（提示收起），Wispr 也不加"_qs,
         then(edited(W0, W1, 1.7), {type(W2), wait(0.3), {K::quit}}),
         noNotice({}),
         {kPillReset}},
        {u"改完停手：加"_qs, edited(Z0, Z1, 2.6), notice(added(zglm), zglm)},
        {u"6 秒没点撤销：提示收起，词留着"_qs, {wait(6.0)}, noNotice(zglm)},
        {u"提示收起之后改回去：不声不响地拿掉，不弹提示"_qs, {type(Z0), wait(2.4)}, noNotice({})},
        {u"又改对：不声不响地加回去（刚才说过了）"_qs, {type(Z1), wait(2.6)}, noNotice(zglm)},
        {u"之后发出去：不再说第二遍"_qs, {kClear, wait(2.4)}, noNotice(zglm)},
        {u"两处认错的先改对一处：加"_qs, edited(P0, P1, 2.6), notice(added(zglm), zglm)},
        {u"6 秒后：提示收起"_qs, {wait(6.0)}, noNotice(zglm)},
        {u"接着改对另一处：只说新的"_qs,
         {type(P2), wait(2.6)},
         notice(added(wispr), {"ZGLM", "Wispr"})},
        {u"鼠标停在提示上，过了 6 秒：还在"_qs,
         then(edited(Z0, Z1, 2.6), {{K::hoverOn}, wait(6.5)}), notice(added(zglm), zglm)},
        {u"鼠标一直停着，又过了 10 秒：收起了（不会一直挂着）"_qs,
         {wait(10.5)},
         noNotice(zglm),
         {{K::hoverOff}}},
    };
}

// The pill's done text and the terms, as the undo and add cases print them.
Verdict buttonVerdict(TrackScene& scene, const QStringList& terms, bool rejected,
                      const QString& done)
{
    // The rejected list is compared in both directions: undo must put the word in and add must
    // take it out again. It is looked up in lower case, zglm, although the word list holds ZGLM.
    const VocabularyLists lists = scene.learn.lists();
    // Empty unless the pill is in its done phase, which is why the click cases judge only 0.2 s
    // after the click.
    const QString shown = scene.doneNotice();
    return {lists.terms == terms && lists.rejected.contains(u"zglm"_qs) == rejected &&
                shown == done,
            u" 胶囊: " + shown + u" 词表: " + quotedList(lists.terms)};
}

std::vector<TrackCase> undoAddAndLearningOff()
{
    const QStringList zglm{"ZGLM"};
    const auto undone = [](TrackScene& scene) {
        return buttonVerdict(scene, {}, true, removed("ZGLM"));
    };
    const auto addedBack = [](TrackScene& scene) {
        return buttonVerdict(scene, {"ZGLM"}, false, added({"ZGLM"}));
    };
    // The order of the conditions matters: the record is dereferenced only if it could be read,
    // and front() is reached only when there is at least one change.
    const auto recordWritten = [](TrackScene& scene) -> Verdict {
        const std::optional<JsonObject> record = readCorrectionRecord(scene.recordFolder());
        const JsonArray changes = record ? (*record)["changes"].toArray() : JsonArray{};
        const bool passed = record && (*record)["after"].toString() == Z1 && !changes.empty() &&
                            changes.front()["decision"].toString() == u"learning_off";
        return {passed, u" 记录: " +
                            QString::fromUtf8(writeJson(JsonValue(record.value_or(JsonObject{}))))};
    };
    // The folder still exists at this point, since the case before removes only the file and this
    // case removes the folder in its clean-up. A missing file therefore means that no record was
    // written, not that there was no place for it.
    const auto notWatched = [](TrackScene& scene) -> Verdict {
        const bool noRecord =
            !QFile::exists(scene.recordFolder() + u'/' + CorrectionRecord::kFileName);
        return {noRecord && !scene.learner->isTracking(), {}};
    };
    // pasteRecorded does not wait for the learner to find the text, so the 2.2 s give it that time
    // before the edit.
    const std::vector<TrackStep> recordedEdit{
        {K::pasteRecorded, Z0}, wait(2.2), type(Z1), wait(2.6), kClear, wait(2.4)};
    // The first five cases form one chain: undo rejects ZGLM, kShortReset keeps that rejection,
    // the same edit then asks instead of adding, and the word added by the button stays when the
    // text is typed back. The last three share the switched-off learning; the final one changes
    // only the consent, where a step without text means off.
    return {
        {u"点“撤销”：从词表拿掉，记成撤销过的，胶囊说“已从词表移除”"_qs,
         then(edited(Z0, Z1, 2.6), {kClick, wait(0.2)}),
         verdict(undone),
         {kPillReset}},
        {u"撤销之后改回去又改对：这次跟踪里不再管它"_qs,
         {type(Z0), wait(2.4), type(Z1), wait(2.6)},
         noNotice({}),
         {kShortReset}},
        {u"下一次又改对撤销过的词：不自动加，改成问"_qs,
         {paste(Z0), type(Z1), wait(2.6)},
         notice(ask("ZGLM"), {})},
        {u"点“加入”：加进词表，不再算撤销过"_qs,
         {kClick, wait(0.2)},
         verdict(addedBack),
         {kPillReset}},
        {u"点了“加入”之后又把字改回去：词还在（是用户自己点的）"_qs,
         {type(Z0), wait(2.4)},
         noNotice(zglm)},
        {u"学词关着、开着帮助改进：不加词、不提示"_qs,
         then({kReset, {K::makeRecordFolder}, {K::learningOff}, {K::consent, "on"}}, recordedEdit),
         noNotice({})},
        {u"学词关着、开着帮助改进：照样写修改记录（判断记成 learning_off）"_qs,
         {},
         verdict(recordWritten),
         {{K::removeRecord}}},
        {u"学词和帮助改进都关着：不跟踪，也没有修改记录"_qs,
         then({{K::consent}}, recordedEdit),
         verdict(notWatched),
         {{K::removeRecordFolder}}},
    };
}

std::vector<TrackCase> confirmationAndExactTexts()
{
    const QStringList zglm{"ZGLM"};
    // Its case has no steps, so it reads the button of the question that the case before left on
    // the pill.
    const auto addButton = [](TrackScene& scene) -> Verdict {
        const QString action = scene.learn.pill->model().noticeAction;
        return {action == L("learn.add"), u" 按钮: " + action};
    };
    // The clean-up of the third case prepares the fourth: the click presses undo, which rejects
    // ZGLM, and kShortReset ends the watch without clearing that, so the same edit now asks. In
    // the last case noteSeen must come before the paste, so that the single edit counts as the
    // second time this pair is corrected.
    return {
        {u"胶囊正显示“已粘贴”：先不说"_qs,
         {kReset, paste(Z0), {K::showDone, kPasted, kPastedSeconds}, type(Z1), wait(1.6)},
         {.kind = TrackExpectation::Kind::notice}},
        {u"“已粘贴”显示完：接着说"_qs, {wait(1.6)}, notice(added(zglm), zglm)},
        {u"原文：改对一个词，说加了哪个、刚才认成了什么"_qs,
         edited(Z0, Z1, 2.6),
         exactly(addedFix("ZJRM", "ZGLM"), zglm),
         {kClick, kShortReset}},
        {u"原文：撤销过的又改对，问的时候也说刚才认成了什么"_qs,
         {paste(Z0), type(Z1), wait(2.6)},
         exactly(askFix("ZJRM", "ZGLM"), {})},
        {u"原文：问的按钮还是“"_qs + L("learn.add") + u"”"_qs, {}, verdict(addButton)},
        {u"原文：一次加两个词，照原来的说法"_qs, edited(P0, P2, 2.6),
         exactly(added({"ZGLM", "Wispr"}), {"ZGLM", "Wispr"})},
        {u"原文：打到一半的 Wisp"_qs,
         edited(W0, W1, 1.7),
         exactly(addedFix("Whisper", "Wisp"), {"Wisp"})},
        {u"原文：接着打长成 Wispr，提示跟着换"_qs,
         {type(W2), wait(2.0)},
         exactly(addedFix("Whisper", "Wispr"), {"Wispr"})},
        {u"原文：读音相近的中文第二次改对，说“刚才认成了这目前”"_qs,
         {kReset, {K::noteSeen, pairKey(u"这 目 前"_qs, kName)}, paste(C0), type(C1), wait(2.6)},
         exactly(addedFix(u"这目前"_qs, kName), {kName})},
    };
}

} // namespace

// Built on the first call and kept for the rest of the program, so the reference stays valid, and
// the translated texts inside are those of that first call.
const std::vector<TrackCase>& learnTrackCases()
{
    static const std::vector<TrackCase> cases = [] {
        std::vector<TrackCase> all;
        // The order of the parts is the order of the run, and within a part the cases rely on
        // their predecessors.
        for (auto part : {sendAndTiming(), rewritesQuitAndNotices(), undoAddAndLearningOff(),
                          confirmationAndExactTexts()})
            all.insert(all.end(), part.begin(), part.end());
        return all;
    }();
    return cases;
}

} // namespace quillon::diagnostics
