// The case tables of the scenario stage, group by group.
#include "diagnostics/LearnScenarios.h"

#include "diagnostics/LearnCheckSupport.h"

namespace quillon::diagnostics {
namespace {

using Stage = LearnStep::Stage;
using Certainty = LearnStep::Certainty;
using List = ListCondition::List;
using Holds = ListCondition::Holds;

LearnStep settle(int watch, const QString& pasted, const QString& text, Stage stage,
                 Certainty certainty = Certainty::confirmed)
{
    return {.kind = LearnStep::Kind::settle,
            .watch = watch,
            .pasted = pasted,
            .text = text,
            .stage = stage,
            .certainty = certainty};
}

LearnStep step(LearnStep::Kind kind, QStringList words = {})
{
    return {.kind = kind, .words = std::move(words)};
}

ExpectedToast added(const QStringList& words)
{
    return {QStringLiteral("learn.added"), words};
}
ExpectedToast ask(const QStringList& words)
{
    return {QStringLiteral("learn.ask"), words};
}
ExpectedToast removed(const QStringList& words)
{
    return {QStringLiteral("learn.removed"), words};
}
ExpectedToast notAdded(const QStringList& words)
{
    return {QStringLiteral("learn.notAdded"), words};
}

LearnExpectation vocabulary(QStringList terms, std::optional<ExpectedToast> toast = std::nullopt)
{
    return {.kind = LearnExpectation::Kind::vocabulary,
            .terms = std::move(terms),
            .toast = std::move(toast)};
}

LearnExpectation press(QStringList terms, std::optional<ExpectedToast> toast,
                       QStringList rejected = {}, QStringList notRejected = {})
{
    return {.kind = LearnExpectation::Kind::press,
            .terms = std::move(terms),
            .toast = std::move(toast),
            .rejected = std::move(rejected),
            .notRejected = std::move(notRejected)};
}

LearnExpectation condition(std::vector<ListCondition> conditions)
{
    return {.kind = LearnExpectation::Kind::condition, .conditions = std::move(conditions)};
}

// One misheard word through the life of its correction.
LearnCaseGroup oneWord()
{
    const QString t = QStringLiteral("去看一下 ZJRM 的存档");
    const QString g = QStringLiteral("去看一下 ZGLM 的存档");
    const QString n = QStringLiteral("去看一下 ZGLN 的存档");
    const QStringList zglm{QStringLiteral("ZGLM")};
    const QString lower = QStringLiteral("zglm");
    const auto edit = [&](int watch, const QString& text, Stage stage,
                          Certainty certainty = Certainty::confirmed) {
        return std::vector<LearnStep>{settle(watch, t, text, stage, certainty)};
    };
    using K = LearnStep::Kind;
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
    const QString w0 = QStringLiteral("让 ZJRM 和 Whisper Flow 对比一下");
    const QString w2 = QStringLiteral("让 ZGLM 和 Wispr Flow 对比一下");
    const QString wg = QStringLiteral("让 ZGLM 和 Whisper Flow 对比一下");
    const QString ww = QStringLiteral("让 ZJRM 和 Wispr Flow 对比一下");
    const QString t = QStringLiteral("去看一下 ZJRM 的存档");
    const QString g = QStringLiteral("去看一下 ZGLM 的存档");
    const QStringList both{QStringLiteral("ZGLM"), QStringLiteral("Wispr")};
    const QStringList zglm{QStringLiteral("ZGLM")};
    const QStringList wispr{QStringLiteral("Wispr")};
    const QStringList old{u"旧词甲"_qs, u"旧词乙"_qs};
    const QStringList firstOld{u"旧词甲"_qs};
    const auto edit = [&](int watch, const QString& text, Stage stage = Stage::live) {
        return std::vector<LearnStep>{settle(watch, w0, text, stage)};
    };
    const auto then = [](std::vector<LearnStep> steps, LearnStep next) {
        steps.push_back(std::move(next));
        return steps;
    };
    using K = LearnStep::Kind;
    const LearnStep reset = step(K::resetCase);
    const LearnStep clearNotices = step(K::clearNotices);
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

} // namespace

const std::vector<LearnCaseGroup>& learnCaseGroups()
{
    static const std::vector<LearnCaseGroup> groups{oneWord(), twoWordsAndTheFullList()};
    return groups;
}

} // namespace quillon::diagnostics
