// A paragraph's text grows by one segment at a time: the cost per segment must not grow with the
// text already written, so a recording of many short segments renders in linear time.
//
//     build/default/bench/bench_paragraphs
#include "text/Paragraphs.h"

#include <benchmark/benchmark.h>

namespace {

void detectListOfSegments(benchmark::State& state)
{
    quillon::SessionWriter::Paragraph segments;
    for (int i = 0; i < state.range(0); ++i)
        segments.append(i % 2 == 0 ? QStringLiteral("a spoken phrase") : QStringLiteral("说的话"));
    for (auto _ : state)
        benchmark::DoNotOptimize(quillon::SessionWriter::detectList(segments));
    state.SetComplexityN(state.range(0));
}
BENCHMARK(detectListOfSegments)->RangeMultiplier(4)->Range(1 << 10, 1 << 16)->Complexity();

// Gapless segments without sentence ends: one paragraph that grows to the whole transcript.
void splitGaplessSegments(benchmark::State& state)
{
    std::vector<quillon::SpeechSegment> segments;
    for (int i = 0; i < state.range(0); ++i)
        segments.push_back({.start = double(i), .end = double(i + 1),
                            .text = QStringLiteral("and then the next phrase")});
    for (auto _ : state)
        benchmark::DoNotOptimize(
            quillon::SessionWriter::splitParagraphs(segments, true, false, {}));
    state.SetComplexityN(state.range(0));
}
BENCHMARK(splitGaplessSegments)->Arg(1250)->Arg(5000)->Arg(20000)->Arg(80000)->Complexity()->Unit(
    benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
