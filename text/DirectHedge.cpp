// The hedged direct polish: the first model alone for a moment, then the fallback model beside
// it; the first result wins and the call fails only after three outcomes without one.

#include "core/TaskGroup.h"
#include "services/L.h"
#include "text/DirectPolish.h"
#include "text/PolishFailure.h"

#include <exception>
#include <optional>

// Tasks are made into named variables before they are awaited: g++ 12 destroys the temporaries
// of a co_await expression twice.

namespace quillon::TranscriptPolisher {

Task<Read<Result>> hedgedPolish(QString model, ModelRequest request)
{
    if (model == QLatin1String(kFallbackModel)) {
        Task<Read<Result>> alone = request(model);
        co_return co_await alone;
    }

    TaskGroup<Read<Result>> group = co_await TaskGroup<Read<Result>>::begin();
    group.add(request(model));
    group.addTimer(kFallbackDelay);
    std::optional<Failure> failed; // the latest
    bool fallbackStarted = false;
    bool secondMiss = false;
    while (true) {
        GroupOutcome<Read<Result>> outcome = co_await group.next();
        // A request gives its failures as values: only a stop ends one otherwise.
        if (outcome.kind == GroupOutcome<Read<Result>>::Kind::Error) {
            group.cancelAll();
            co_await group.ended();
            std::rethrow_exception(outcome.error);
        }
        if (outcome.kind == GroupOutcome<Read<Result>>::Kind::Value) {
            if (*outcome.value) {
                group.cancelAll();
                co_await group.ended();
                co_return std::move(*outcome.value);
            }
            failed = outcome.value->error();
        }
        if (!fallbackStarted) {
            group.add(request(QString::fromLatin1(kFallbackModel)));
            fallbackStarted = true;
        } else if (!secondMiss) {
            secondMiss = true;
        } else {
            group.cancelAll();
            co_await group.ended();
            co_return failed.value_or(Failure::badOutput(L(QStringLiteral("polish.noResult"))));
        }
    }
}

} // namespace quillon::TranscriptPolisher
