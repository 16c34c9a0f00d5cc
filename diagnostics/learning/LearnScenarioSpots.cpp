// Chinese sentences with two corrected spots, the model terms a pair accepts, the pair builder
// and the learner through a run of odd edits, and the learner while the cloud is unusable.
#include "diagnostics/learning/LearnScenarioGroups.h"

#include "diagnostics/support/CaseLines.h"
#include "learning/ModelPairs.h"
#include "learning/RuleEvaluator.h"
#include "learning/TermPositions.h"

#include <algorithm>

namespace quillon::diagnostics {
namespace {

using K = LearnStep::Kind;
using Verdict = LearnExpectation::Verdict;
using CorrectionRules::PairEdges;

// Stands for text the user wrote before pasting: only the pasted sentence is judged.
const QString kWrittenBefore = QStringLiteral("Notes:\n");
// Steps return without waiting for the stub's answer, and the judgement follows the last step
// directly. A case that needs the answer therefore serves the main loop this long first.
constexpr double kAnswerWaitSeconds = 0.3;

// The field holds the notes line above the sentence in both versions, while the speech chunk is
// the sentence alone. The chunk has to be given here: `versionOf` would otherwise take the whole
// field, notes included, as the spoken text.
LearnStep settleBelowNotes(int watch, const QString& pasted, const QString& text)
{
    return {.kind = K::settle,
            .watch = watch,
            .pasted = kWrittenBefore + pasted,
            .text = kWrittenBefore + text,
            .chunks = {pasted}};
}

// Leaves `chunks` empty, so `versionOf` uses `pasted` as the only chunk. The caller picks the
// stage: live for a version that will be followed by another, final for the last one.
LearnStep settleAlone(int watch, const QString& pasted, const QString& text, LearnStep::Stage stage)
{
    return {.kind = K::settle, .watch = watch, .pasted = pasted, .text = text, .stage = stage};
}

// Changes the answer of a stub that is already installed; with no stub in the scene the step does
// nothing.
LearnStep reply(LearnWordsReply answer)
{
    return {.kind = K::setReply, .reply = std::move(answer)};
}

const LearnStep kWait{.kind = K::wait, .seconds = kAnswerWaitSeconds};
// A case that doesn't start with this goes on with the terms, seen words and stub answer that the
// case before it left.
const LearnStep kReset{.kind = K::resetCase};

// The closure runs after all the case's steps, so it reads the state they left. The expectation's
// `terms` and `toast` stay empty and play no part in such a judgement.
LearnExpectation check(std::function<Verdict(LearnScene&)> verdict)
{
    return {.kind = LearnExpectation::Kind::check, .check = std::move(verdict)};
}

// For comparisons in which the order of the learned terms doesn't matter.
QSet<QString> setOf(const QStringList& list)
{
    return {list.begin(), list.end()};
}

// A QSet has no fixed order, so the items are sorted to print the same detail on every run.
QString sortedList(const QSet<QString>& set)
{
    QStringList items(set.begin(), set.end());
    items.sort();
    return quotedList(items);
}

// One call of the acceptance rule with the result it must give. The edges are the neighbouring
// changes on each side: how far (0: touching) and whether that change holds a confirmed term
// (文心 and 剪映 below have one on their right).
struct TermSample
{
    // What the model answered, judged against the span `from` → `to`. The span holds the changed
    // words with some unchanged characters around them, and `unsure` lists the words of `to` that
    // the rule is told are in question.
    QString term;
    QString from;
    QString to;
    QSet<QString> unsure;
    PairEdges edges;
    // Character offsets counted from 0 within the span. In 路线是百度假期推 the offset 5 lies between 度
    // and 假; in 的是通义千问的接 the offset 4 lies between 义 and 千.
    QSet<int> breaks;
    bool accepted = false;
};

// Left neighbour first, then right, each with its gap before its flag. `edges(0, false, 0, true)`
// is a span touched on both sides whose right neighbour holds a confirmed term.
PairEdges edges(int leftGap, bool leftHoldsTerm, int rightGap, bool rightHoldsTerm)
{
    return {PairEdges::Edge{leftGap, leftHoldsTerm}, PairEdges::Edge{rightGap, rightHoldsTerm}};
}

// Touching ordinary changes on both sides, as the spans of the samples below have them.
const PairEdges kOrdinaryNeighbours = edges(0, false, 0, false);

// The samples move into the closure because it runs long after the list built by the caller is
// gone. It ignores the scene, so these cases need neither steps nor a reset.
LearnExpectation allTermsJudged(std::vector<TermSample> samples)
{
    return check([samples = std::move(samples)](LearnScene&) -> Verdict {
        // One wrong answer in either direction fails the case: a refused term that should be taken
        // counts as much as a taken one that should be refused.
        const bool passed =
            std::all_of(samples.begin(), samples.end(), [](const TermSample& sample) {
                CorrectionRules::PairInfo info;
                info.edges = sample.edges;
                info.breaks = sample.breaks;
                return CorrectionRules::acceptsModelTerm(sample.term, sample.from, sample.to,
                                                         sample.unsure, info) == sample.accepted;
            });
        return {passed, {}};
    });
}

// Two names next to each other, and two names on either side of 和.
struct NeighbourEdits
{
    CorrectionRules::Evaluation names;
    CorrectionRules::Evaluation people;

    QString detail() const
    {
        // The sure words keep the order the evaluation gave them; the model-only words come from a
        // set and are sorted.
        return quotedList(names.sure) + u' ' + sortedList(names.modelOnly) + u' ' +
               quotedList(people.sure);
    }
};

// Evaluates both sentences directly, without the settler or the stub, so nothing is learned. The
// whole sentence is the only chunk. In the first, 同艺千闻 and 闻新一颜 are separated by 和 alone, and each
// also has an unchanged character inside (千, 一), which is why the segmentation decides where the
// spots fall.
NeighbourEdits neighbourEdits()
{
    const QString names = u"同艺千闻和闻新一颜都试了"_qs;
    const QString people = u"这篇文章是傅岚和何靓写的"_qs;
    return {CorrectionRules::evaluate(names, u"通义千问和文心一言都试了"_qs, {names}),
            CorrectionRules::evaluate(people, u"这篇文章是付岚和何亮写的"_qs, {people})};
}

// The third case has no reset of its own: the second one clears the terms and its check only
// evaluates sentences, so the list is empty when 通义千问 is expected as its single term. Moving the
// third case behind the first would leave 剪映 and 月之暗面 in that list.
std::vector<LearnCase> twoSpots()
{
    const auto bothLearned = [](LearnScene& scene) -> Verdict {
        // No stub or no call gives an empty list, which fails the comparison below.
        const QStringList labels =
            scene.stub ? scene.stub->lastCallPairs().value_or(QStringList()) : QStringList();
        const QStringList terms = scene.lists().terms;
        // The labels are compared in order and show the context sent with each spot: 用剪影和 has one
        // unchanged character on each side, while 和越之暗面 has one on the left only, as the sentence
        // ends there. The terms may come in either order.
        return {labels == QStringList{u"用剪影和→用剪映和"_qs, u"和越之暗面→和月之暗面"_qs} &&
                    setOf(terms) == QSet<QString>{u"剪映"_qs, u"月之暗面"_qs},
                quotedList(labels) + u' ' + quotedList(terms)};
    };
    const auto nextToAnAskedSpot = [](LearnScene&) -> Verdict {
        const NeighbourEdits edits = neighbourEdits();
        // 文心 has to be in the model-only set as well as absent from the sure words; absence alone
        // would also hold if the edit had gone unnoticed. The people's names must be sure, in the
        // order of the text.
        return {!edits.names.sure.contains(u"文心"_qs) &&
                    edits.names.modelOnly.contains(u"文心"_qs) &&
                    edits.people.sure == QStringList{u"付岚"_qs, u"何亮"_qs},
                edits.detail()};
    };
    const auto onlyTheWholeName = [](LearnScene& scene) -> Verdict {
        const QStringList terms = scene.lists().terms;
        // Comparing the whole list catches both outcomes at once: 通义千问 not learned, or 文心 learned
        // beside it.
        return {terms == QStringList{u"通义千问"_qs}, quotedList(terms)};
    };
    // Judges the same two evaluations as `nextToAnAskedSpot`, so both print their detail in the
    // same form. `runLearnCase` uses one of them, never both.
    const auto splitBySegmenter = [](LearnScene&) -> Verdict {
        const NeighbourEdits edits = neighbourEdits();
        return {edits.names.sure.isEmpty() && edits.names.modelOnly == QSet<QString>{u"问"_qs} &&
                    edits.people.sure == QStringList{u"付岚"_qs},
                edits.detail()};
    };
    const auto wenxinAsItsOwnSpot = [](LearnScene& scene) -> Verdict {
        const QStringList terms = scene.lists().terms;
        return {terms == QStringList{u"文心"_qs}, quotedList(terms)};
    };
    // Both names change completely around the unchanged 之. Joined, they would be 子丑寅卯之辰巳午未, nine
    // characters and so one over the limit of eight, and two separate pairs must come back.
    const auto noLongMerge = [](LearnScene&) -> Verdict {
        const QString before = u"今天和甲乙丙丁之戊己庚辛开会"_qs;
        const auto pairs = CorrectionRules::correctionPairs(
            before, u"今天和子丑寅卯之辰巳午未开会"_qs, {before}, {u"子丑寅卯"_qs, u"辰巳午未"_qs},
            LearningSettler::kMaxModelPairs);
        const bool merged = std::any_of(pairs.begin(), pairs.end(), [](const auto& pair) {
            // 卯之辰 reaches from one name into the other, so only a joined pair can contain it. A
            // single spot that carries 之 as context, such as 子丑寅卯之, doesn't match.
            return pair.second.contains(u"卯之辰");
        });
        return {pairs.size() == 2 && !merged, tupleList(pairs)};
    };
    return {
        {u"隔着“和”的两处：分开发，剪映、月之暗面都学到"_qs,
         {kReset, reply(replyJianying()),
          settleBelowNotes(395, u"用剪影和越之暗面"_qs, u"用剪映和月之暗面"_qs), kWait},
         check(bothLearned)},
        {u"名字紧挨着另一处要问的改动：不当场学（文心）；隔着“和”的两个名字照旧当场学（付岚、何亮）"_qs,
         {kReset},
         check(nextToAnAskedSpot),
         LearnCase::OnLinux{
             check(splitBySegmenter),
             "ICU's segmenter gives 通义|千|问 and 和文|心|一言, so the edits fall into the spots "
             "千闻→千问 and 和闻新→和文心: 问 is left to the model and 文心 is an unsure word of "
             "its own; its Han-Latin transliteration reads 靓 as jing, not liang, so 何靓 → 何亮 is "
             "no homophone of a name and only 付岚 is learned at once"}},
        {u"同艺千闻和闻新一颜：通义千问 学到，文心 不学（本机不学，模型回的也不收）"_qs,
         {reply(replyTongyi()),
          settleBelowNotes(396, u"同艺千闻和闻新一颜都试了"_qs, u"通义千问和文心一言都试了"_qs),
          kWait},
         check(onlyTheWholeName),
         LearnCase::OnLinux{
             check(wenxinAsItsOwnSpot),
             "ICU's segmenter gives 通义|千|问 and 和文|心|一言: the spots sent are 千闻→千问 and "
             "和闻新→和文心, so 文心 answers a whole spot and is taken, and 通义千问 is not "
             "asked"}},
        {u"并完超过 8 个字：退回一处一处发"_qs, {kReset}, check(noLongMerge)},
    };
}

// Calls the acceptance rule alone, with spans, unsure words and neighbours written out by hand, so
// the results depend neither on a segmenter nor on the state of the scene.
std::vector<LearnCase> acceptedModelTerms()
{
    const QString tongyiFrom = u"的是同艺千闻的接"_qs;
    const QString tongyiTo = u"的是通义千问的接"_qs;
    const QSet<QString> tongyiUnsure{u"通义"_qs, u"问"_qs};
    const QString wenxinFrom = u"天用闻新一颜写了"_qs;
    const QString wenxinTo = u"天用文心一言写了"_qs;
    // The unsure word 百度假 runs across the end of the name. With a break at 5, where 百度 ends, 百度 is
    // accepted; without it the same answer is refused. A break is not enough by itself: 通义 ends at
    // the break 4 and is refused all the same.
    const QString baiduFrom = u"路线是白杜价期推"_qs;
    const QString baiduTo = u"路线是百度假期推"_qs;
    // The edit only removes the space in 라인 프렌즈. 스토어 is unchanged, so an answer that includes it
    // goes beyond the corrected word and is refused.
    const QString lineFrom = u"라인 프렌즈 스토어"_qs;
    const QString lineTo = u"라인프렌즈 스토어"_qs;
    const QSet<QString> lineUnsure{u"라인프렌즈"_qs};
    const PairEdges ordinary = kOrdinaryNeighbours;
    // Equal edges can give different results. 文心 and 剪映 both touch a right neighbour that holds a
    // term, but 文心 runs straight on into 一 while 剪映 is followed by 和, and only 剪映 is taken. 一言 and
    // 月之暗面 both have ordinary neighbours, yet 一言 begins with the 一 that links it to the change
    // before it and is refused.
    return {
        {u"模型给的词：紧挨着普通改动、这头不是“一”“之”的照收（月之暗面 + 模型）"_qs,
         {},
         allTermsJudged({{u"月之暗面"_qs,
                          u"们在用越之暗面"_qs,
                          u"们在用月之暗面"_qs,
                          {u"月"_qs},
                          ordinary,
                          {},
                          true}})},
        {u"模型给的词：紧挨着别的改动的不收（一言、文心），隔着“和”的照收（剪映）"_qs,
         {},
         allTermsJudged({
             {u"一言"_qs,
              u"一颜写了个"_qs,
              u"一言写了个"_qs,
              {u"言"_qs},
              edges(0, false, 0, false),
              {},
              false},
             {u"文心"_qs,
              u"和闻新一"_qs,
              u"和文心一"_qs,
              {u"文心"_qs},
              edges(0, false, 0, true),
              {},
              false},
             {u"剪映"_qs,
              u"用剪影和"_qs,
              u"用剪映和"_qs,
              {u"映"_qs},
              edges(0, false, 0, true),
              {},
              true},
             {u"月之暗面"_qs,
              u"在用越之暗面"_qs,
              u"在用月之暗面"_qs,
              {u"月"_qs},
              edges(0, false, 0, false),
              {},
              true},
         })},
        {u"模型给的词：一处跨两个词时只要盖住自己那个词（百度），几处并起来的照旧要整段（通义 不收）"_qs,
         {},
         allTermsJudged({
             {u"百度"_qs, baiduFrom, baiduTo, {u"百度假"_qs}, ordinary, {5}, true},
             {u"百度"_qs, baiduFrom, baiduTo, {u"百度假"_qs}, ordinary, {}, false},
             {u"通义"_qs, tongyiFrom, tongyiTo, tongyiUnsure, ordinary, {4}, false},
         })},
        {u"模型给的词：通义千、一言 这样的半截不收，通义千问、文心一言 收"_qs,
         {},
         allTermsJudged({
             {u"通义千"_qs, tongyiFrom, tongyiTo, tongyiUnsure, ordinary, {}, false},
             {u"千问"_qs, tongyiFrom, tongyiTo, tongyiUnsure, ordinary, {}, false},
             {u"通义千问"_qs, tongyiFrom, tongyiTo, tongyiUnsure, ordinary, {}, true},
             {u"一言"_qs, wenxinFrom, wenxinTo, {u"言"_qs}, ordinary, {}, false},
             {u"文心一言"_qs, wenxinFrom, wenxinTo, {u"言"_qs}, ordinary, {}, true},
         })},
        {u"模型给的词：라인프렌즈 스토어 不收、라인프렌즈 收、Wispr Flow 照收"_qs,
         {},
         allTermsJudged({
             {u"라인프렌즈 스토어"_qs, lineFrom, lineTo, lineUnsure, ordinary, {}, false},
             {u"라인프렌즈"_qs, lineFrom, lineTo, lineUnsure, ordinary, {}, true},
             {u"카카오톡"_qs,
              u"카카오 톡으로 보내"_qs,
              u"카카오톡으로 보내"_qs,
              {u"카카오톡으로"_qs},
              ordinary,
              {},
              true},
             {u"Wispr Flow"_qs,
              u"whisper flow"_qs,
              u"Wispr Flow"_qs,
              {u"Wispr"_qs},
              ordinary,
              {},
              true},
         })},
    };
}

std::vector<LearnCase> oddEditsInARow()
{
    // The unsure word GLM occurs in neither version, and the only edit is the space removed from 써
    // 봐. There is no place to build a pair around, so the list must be empty.
    const auto noPairForTheWord = [](LearnScene&) -> Verdict {
        const QString before = u"JRM 모델 써 봐"_qs;
        const auto pairs = CorrectionRules::modelPairs({.before = before,
                                                        .after = u"JRM 모델 써봐"_qs,
                                                        .chunks = {before},
                                                        .unsure = {"GLM"}});
        return {pairs.isEmpty(), {}};
    };
    const auto noGlmLeft = [](LearnScene& scene) -> Verdict {
        const QStringList terms = scene.lists().terms;
        const bool left = std::any_of(terms.begin(), terms.end(), [](const QString& term) {
            // Trimmed and lower-cased, so a leftover in another spelling, such as "glm" or one
            // with a space, counts too.
            return term.trimmed().toLower() == u"glm";
        });
        return {!left, quotedList(terms)};
    };
    const QString pasted = u"JRM 모델 써 봐"_qs;
    std::vector<LearnStep> steps{reply(replyGLM())};
    // Each version is settled against the same pasted text, not against the version before it. GLM
    // is put in, the space goes, JRM comes back, and finally the word is deleted.
    const QStringList versions{u"GLM 모델 써 봐"_qs, u"GLM 모델 써봐"_qs, u"JRM 모델 써봐"_qs,
                               u"모델 써봐"_qs};
    for (qsizetype i = 0; i < versions.size(); ++i) {
        // The first three versions are live and the fourth, at index 3, is final.
        const auto stage =
            i + 1 == versions.size() ? LearnStep::Stage::final : LearnStep::Stage::live;
        // The same watch number makes these four versions of one tracked paste; a new number would
        // start a separate one. The wait lets the answer to one version arrive before the next is
        // settled.
        steps.push_back(settleAlone(380, pasted, versions[i], stage));
        steps.push_back(kWait);
    }
    return {
        {u"一个词的、别处去掉了空格：不闪退"_qs, {}, check(noPairForTheWord)},
        {u"学了 GLM、去掉空格、改回去、删掉：不闪退，最后不留 GLM"_qs, steps, check(noGlmLeft)},
    };
}

// The last case has no steps and judges what the second one left, so the two must stay next to
// each other in this order.
std::vector<LearnCase> theUnusableCloud()
{
    const auto neitherLearnedNorSeen = [](LearnScene& scene) -> Verdict {
        const VocabularyLists lists = scene.lists();
        // Both halves are needed: the word must not become a term, nor be noted for a later
        // sighting.
        return {lists.terms.isEmpty() && !lists.seenOnce.contains(u"クロード"_qs.toLower()),
                quotedList(lists.terms)};
    };
    const auto seenWithoutAQuestion = [](LearnScene& scene) -> Verdict {
        // Questions count from the `noteQuestions` step, so those asked by earlier cases don't
        // matter.
        return {scene.lists().seenOnce.contains(u"cerebras"_qs) && scene.questionsSinceNoted() == 0,
                {}};
    };
    return {
        {u"云端用不了：日语、韩语的不学、不记“见过一次”"_qs,
         {kReset,
          {.kind = K::askNever},
          settleAlone(381, u"クラウドに聞いてみて"_qs, u"クロードに聞いてみて"_qs,
                      LearnStep::Stage::final),
          kWait},
         check(neitherLearnedNorSeen)},
        {u"云端用不了（比如没登录）：不问模型，像以前一样第一次见只记下来"_qs,
         {{.kind = K::askAlways},
          kReset,
          {.kind = K::askNever},
          {.kind = K::noteQuestions},
          settleAlone(98, u"我们试一下 ServerBrush 的接口"_qs, u"我们试一下 cerebras 的接口"_qs,
                      LearnStep::Stage::final)},
         {.kind = LearnExpectation::Kind::vocabulary}},
        {u"云端用不了：不问，第一次见记下来"_qs, {}, check(seenWithoutAQuestion)},
    };
}

} // namespace

LearnCaseGroup severalSpotsAndTheUnusableCloud()
{
    LearnCaseGroup group{QStringLiteral("several spots, accepted model terms, the unusable cloud"),
                         {}};
    // The order of the parts is the order of the run. The odd edits start without a reset and rely
    // on the one in the last case of `twoSpots`; the acceptance cases between them leave the scene
    // as it is.
    for (auto part : {twoSpots(), acceptedModelTerms(), oddEditsInARow(), theUnusableCloud()})
        group.cases.insert(group.cases.end(), part.begin(), part.end());
    // The next group clears the learn-words hook as it starts.
    return group;
}

} // namespace quillon::diagnostics
