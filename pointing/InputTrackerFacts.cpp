// The accessibility facts of recorded events: the selected text (drags, left double and triple
// clicks) and the element label (clicks, points), read one after another on the serial queue
// "vantrel.ax", re-read while a browser's web content settles or while the selection looks left
// over from an earlier event, and handed back to the main executor.

#include "pointing/InputTracker.h"

#include "core/Clock.h"

#include <cmath>

namespace quillon {

struct InputTracker::FactsQueue
{
    explicit FactsQueue(const Desktop& desktop)
        : selectedText(desktop.selectedText)
        , elementLabel(desktop.elementLabel)
        , isSettling(desktop.isSettling)
    {
    }

    SerialQueue queue{"vantrel.ax"};
    const std::function<std::optional<QString>(QPointF)> selectedText;
    const std::function<std::optional<QString>(QPointF, double)> elementLabel;
    const std::function<bool(qint64)> isSettling;
    // Only on the main executor: the tracker to deliver to and the lookups not yet delivered.
    std::weak_ptr<InputTracker> tracker;
    int outstanding = 0;
    // Only on `queue`: the last non-empty selection and where it was read.
    std::optional<std::pair<QString, QPointF>> lastSelection;
};

namespace {

// Work on the queue must never drop the queue's last reference there (its end joins the
// thread it runs on): each step moves its reference on to the next step or to the main executor.
template<typename Q>
void postAfter(std::shared_ptr<Q> queue, double delay, std::function<void(std::shared_ptr<Q>)> step)
{
    Executor& executor = queue->queue;
    executor.postAfter(
        Seconds(delay),
        [queue = std::move(queue), step = std::move(step)]() mutable { step(std::move(queue)); });
}

} // namespace

void InputTracker::scheduleFacts(FactsRequest request)
{
    if (!m_facts) {
        m_facts = std::make_shared<FactsQueue>(m_desktop);
        m_facts->tracker = weak_from_this();
    }
    ++m_facts->outstanding;
    const double first = request.delays.empty() ? 0.0 : request.delays.front();
    postAfter<FactsQueue>(m_facts, first,
                          [request = std::move(request)](std::shared_ptr<FactsQueue> queue) {
                              lookUpFacts(std::move(queue), request);
                          });
}

void InputTracker::lookUpFacts(std::shared_ptr<FactsQueue> queue, FactsRequest request)
{
    std::optional<QString> text;
    if (request.wantSelection) {
        text = queue->selectedText(request.point);
        if (text && text->isEmpty())
            text.reset();
    }
    std::optional<QString> label = request.previousLabel;
    if (!label && request.wantElement)
        label = queue->elementLabel(request.point, request.radius);

    if (request.wantSelection && !text && request.delays.size() >= 2 && request.pid &&
        queue->isSettling(*request.pid)) {
        FactsRequest next = request;
        next.delays.erase(next.delays.begin());
        next.previousLabel = label;
        next.wantSelection = true;
        const double delay = next.delays.front();
        postAfter<FactsQueue>(std::move(queue), delay,
                              [next = std::move(next)](std::shared_ptr<FactsQueue> q) {
                                  lookUpFacts(std::move(q), next);
                              });
        return;
    }

    bool stale = false;
    if (request.wantSelection && text && queue->lastSelection) {
        const auto& [lastText, lastPoint] = *queue->lastSelection;
        stale = lastText == *text && std::hypot(lastPoint.x() - request.point.x(),
                                                lastPoint.y() - request.point.y()) > kStaleDistance;
    }
    if (stale && request.retries > 0) {
        FactsRequest next = request;
        next.delays = {kStaleRetryDelay};
        next.retries = request.retries - 1;
        next.previousLabel = label;
        next.wantSelection = true;
        postAfter<FactsQueue>(std::move(queue), kStaleRetryDelay,
                              [next = std::move(next)](std::shared_ptr<FactsQueue> q) {
                                  lookUpFacts(std::move(q), next);
                              });
        return;
    }
    if (request.wantSelection && text)
        queue->lastSelection = std::pair(*text, request.point);

    mainExecutor().post(
        [queue = std::move(queue), id = request.id, facts = Facts{text, label, stale}]() mutable {
            --queue->outstanding;
            if (auto tracker = queue->tracker.lock())
                tracker->storeFacts(id, facts);
            // The last reference may end here, on the main executor, which may end the queue.
            queue.reset();
        });
}

void InputTracker::storeFacts(std::int64_t id, Facts facts)
{
    m_axResults[id] = std::move(facts);
    updatePill(id);
}

Task<void> InputTracker::waitForFacts()
{
    constexpr double kPoll = 0.05;
    const double deadline = currentClock().uptime() + kFactsWait;
    while (m_facts && m_facts->outstanding > 0 && currentClock().uptime() < deadline)
        co_await after(Seconds(kPoll));
}

} // namespace quillon
