// The correction learner's work on the main thread and its queue, against its goals: a poll read
// of a 20,000-character field tested against 60 chunks (≤ 2 ms), a live settle of a
// 2,000-character paste with three corrections (≤ 15 ms) and the start of a watch (≤ 1 ms); and
// the learning check's 161 Japanese, Korean and Chinese edit samples, each a tracked paste
// settled through the real settler, store and pill with the stub's scripted model answer, on
// this desktop's language tools, in virtual time: the time per sample.

#include "core/GeneralPool.h"
#include "core/VirtualTime.h"
#include "diagnostics/learning/LearnCheckSupport.h"
#include "diagnostics/learning/LearnScenarioGroups.h"
#include "learning/learner/CorrectionLearner.h"
#include "learning/learner/FieldReads.h"
#include "learning/learner/LearningSettler.h"
#include "tests/vocabulary/VocabularyFixture.h"

#include <benchmark/benchmark.h>

using namespace quillon;

namespace {

const QString kSentence = QStringLiteral("please ask JRM about the budget plan for next week. ");

// The sentence repeated to about `length` characters.
QString textOf(qsizetype length)
{
    QString text;
    while (text.size() < length)
        text += kSentence;
    return text.left(length);
}

struct Notices : LearnNotices
{
    void showNotice(LearnNotice) override {}
    bool hasNotice(int) const override { return true; }
    void dropNotice(int) override {}
};

void PollReadOfALongField(benchmark::State& state)
{
    const QString paste = textOf(2000);
    const QStringList chunks = FieldReads::chunksOf({paste});
    const QString field = textOf(18000) + paste;
    for (auto _ : state)
        benchmark::DoNotOptimize(FieldReads::judge(field, chunks));
    state.counters["chunks"] = double(chunks.size());
}
BENCHMARK(PollReadOfALongField)->Unit(benchmark::kMillisecond);

void LiveSettleOfThreeCorrections(benchmark::State& state)
{
    VirtualTime time;
    quillon::testing::InstalledVocabulary vocabulary;
    auto settler = std::make_shared<LearningSettler>(
        LearningSettler::Collaborators{std::make_shared<Notices>(), {}});
    QString pasted = textOf(2000);
    QString edited = pasted;
    qsizetype at = 0;
    for (const char* name : {"GLM", "GLN", "GLP"}) {
        at = edited.indexOf("JRM", at);
        edited.replace(at, 3, name);
    }
    int watch = 0;
    for (auto _ : state) {
        settler->settleWatch(
            {++watch, pasted, edited, {pasted}, WatchVersion::Stage::live, true, std::nullopt});
        state.PauseTiming();
        settler->reset();
        vocabulary.store->replaceForTesting({});
        state.ResumeTiming();
    }
}
BENCHMARK(LiveSettleOfThreeCorrections)->Unit(benchmark::kMillisecond);

void StartWatching(benchmark::State& state)
{
    VirtualTime time;
    quillon::testing::InstalledVocabulary vocabulary;
    LearnerHooks hooks;
    hooks.testField = [] { return std::optional<QString>(); };
    struct Nothing : WatchSettling
    {
        void settleWatch(const WatchVersion&) override {}
        void settleAllAtQuit(const std::optional<WatchVersion>&) override {}
    };
    auto learner = std::make_shared<CorrectionLearner>(
        CorrectionLearner::Collaborators{std::make_shared<Nothing>(), {}});
    const QString pasted = textOf(2000);
    for (auto _ : state)
        learner->startWatching(pasted, std::nullopt);
}
BENCHMARK(StartWatching)->Unit(benchmark::kMicrosecond);

void CjkEditSamples(benchmark::State& state)
{
    VirtualTime time;
    const diagnostics::LearnCaseGroup samples = diagnostics::cjkSamples();
    diagnostics::LearnScene scene;
    // As in the check, the samples follow the model-limit cases with the stub still in place;
    // each row scripts its own answer.
    scene.installStub({});
    int failed = 0;
    for (auto _ : state) {
        state.PauseTiming();
        diagnostics::resetLearnCase(scene);
        failed = 0;
        state.ResumeTiming();
        for (const diagnostics::LearnCase& sample : samples.cases)
            failed += diagnostics::runLearnCase(scene, sample).passed ? 0 : 1;
    }
    const double rows = double(samples.cases.size());
    state.counters["rows"] = rows;
    state.counters["failed"] = failed;
    state.counters["per_row"] = benchmark::Counter(
        rows, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(CjkEditSamples)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    ScopedGeneralPool pool;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
