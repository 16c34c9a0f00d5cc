// The hedged direct polish: the first model alone for a moment, then the fallback model beside
// it; the first result wins and the call fails only after three outcomes without one.

#include "core/TaskGroup.h"
#include "services/L.h"
#include "text/DirectPolish.h"
#include "text/PolishFailure.h"

// Tasks are made into named variables before they are awaited: g++ 12 destroys the temporaries
// of a co_await expression twice.

namespace quillon::TranscriptPolisher {

Task<Result> hedgedPolish(QString model, ModelRequest request)
{
    if (model == QLatin1String(kFallbackModel)) {
        Task<Result> alone = request(model);
        co_return co_await alone;
    }

    TaskGroup<Result> group = co_await TaskGroup<Result>::begin();
    group.add(request(model));
    group.addTimer(kFallbackDelay);
    std::exception_ptr remembered;
    bool fallbackStarted = false;
    bool secondMiss = false;
    while (true) {
        GroupOutcome<Result> outcome = co_await group.next();
        if (outcome.kind == GroupOutcome<Result>::Kind::Value) {
            group.cancelAll();
            co_await group.ended();
            co_return std::move(*outcome.value);
        }
        if (outcome.kind == GroupOutcome<Result>::Kind::Error)
            remembered = outcome.error;
        if (!fallbackStarted) {
            group.add(request(QString::fromLatin1(kFallbackModel)));
            fallbackStarted = true;
        } else if (!secondMiss) {
            secondMiss = true;
        } else {
            group.cancelAll();
            co_await group.ended();
            if (remembered)
                std::rethrow_exception(remembered);
            throw Failure::badOutput(L(QStringLiteral("polish.noResult")));
        }
    }
}

} // namespace quillon::TranscriptPolisher
