// JSON is on the path of every session file and queue: reading and writing stay cheap.
#include "core/Json.h"

#include <benchmark/benchmark.h>

namespace {

// Builds 200 segments that start 1.5 s apart and last 1.2 s each, so the last one, i = 199, runs
// from 298.5 to 299.7.
quillon::JsonValue sampleDocument()
{
    quillon::JsonArray segments;
    for (int i = 0; i < 200; ++i) {
        segments.push_back(quillon::JsonObject{{"start", i * 1.5},
                                               {"end", i * 1.5 + 1.2},
                                               {"text", "a spoken sentence with a few words"},
                                               {"unsure", false}});
    }
    return quillon::JsonObject{{"language", "en"}, {"segments", segments}};
}

void writeSortedPretty(benchmark::State& state)
{
    const auto document = sampleDocument();
    // The document is built before the loop, so only the writing is timed; DoNotOptimize keeps the
    // unused result from being optimised away.
    for (auto _ : state)
        benchmark::DoNotOptimize(
            quillon::writeJson(document, {.sortedKeys = true, .pretty = true}));
}
BENCHMARK(writeSortedPretty);

void parse(benchmark::State& state)
{
    // Written once, outside the timed loop, with writeJson's default options.
    const QByteArray text = quillon::writeJson(sampleDocument());
    for (auto _ : state)
        benchmark::DoNotOptimize(quillon::parseJson(text));
}
BENCHMARK(parse);

} // namespace
