/*
 * Plays recordings in simulated time and compares the pill's live count with the number of actions
 * PostProcessor lists for the same events. Recording holds the events and finished reads and
 * passes each change to the pill through captureEvents and noteCapture. RandomRecording fills one
 * from a seeded generator, with presses, pointings and delayed reads, whereas checkStuckReads uses
 * a fixed script. No real time passes: the clock is a number the code advances itself.
 */
#include "diagnostics/interface/CaptureFeedbackRecordings.h"

#include "diagnostics/support/CaseLines.h"
#include "platform/Displays.h"
#include "pointing/InputTracker.h"
#include "session/PostProcessor.h"

#include <QStringList>

#include <algorithm>
#include <array>
#include <cmath>
#include <numeric>

namespace quillon::diagnostics {

namespace {

using Kind = InputEvent::Kind;
using pill::PillController;
using pill::PillPhase;

constexpr double kListingLongestSide = 1920;
constexpr double kUnknownDisplayScale = 2;
constexpr int kMismatchDetails = 5;
constexpr double kTick = 0.1;

// The event with its finished read's texts, as the session will have it.
InputEvent withRead(InputEvent event, const InputTracker::FactsById& reads)
{
    // Reads are filed by id, so an event without one has nothing to look up.
    if (!event.id)
        return event;
    // A finished read overwrites both fields even where it found nothing, so an unset text in the
    // read clears the event's own.
    if (const auto read = reads.find(*event.id); read != reads.end()) {
        event.selectedText = read->second.text;
        event.element = read->second.element;
    }
    return event;
}

QSizeF listingSize()
{
    double scale = kUnknownDisplayScale;
    for (const platform::DisplayInfo& display : platform::displays().list())
        if (display.bounds == kCaptureScreen)
            scale = display.scale;
    // Never enlarges beyond the display's own scale. A screen 1440 points wide at scale 2 gets
    // min(1.33, 2) and is listed 1920 wide; one 800 wide keeps scale 2 and is listed 1600 wide.
    scale = std::min(kListingLongestSide / kCaptureScreen.width(), scale);
    return kCaptureScreen.size() * scale;
}

QString kindWord(Kind kind)
{
    return InputEvent::rawValue(kind);
}

// One recording's events and reads, and the pill updates made from them.
class Recording
{
public:
    Recording(PillController& pill, QSizeF listing)
        : m_pill(pill)
        , m_listing(listing)
    {
    }

    std::vector<InputEvent> events;
    // Finished reads only; an action whose id is missing here has not been read yet.
    InputTracker::FactsById reads;
    // When the button now held went down; unset while it is up.
    std::optional<double> heldSince;
    std::int64_t lastID = 0;
    bool trace = false;

    void start()
    {
        m_pill.setPhase(PillPhase::idle());
        m_pill.setPhase(PillPhase::starting());
        m_pill.setPhase(PillPhase::recording());
    }
    // Moves every tick from `from` while before `until`.
    void movesBetween(double from, double until, const std::function<double(double)>& x)
    {
        for (int i = 0;; ++i) {
            // Computed from the index rather than summed, so rounding errors do not pile up. The
            // small tolerance below drops a tick that falls on the end: from 30 to 33 gives 30
            // moves, the last at 32.9.
            const double t = from + i * kTick;
            if (t >= until - 1e-9)
                return;
            InputEvent move;
            move.t = t;
            move.x = x(t);
            move.y = 0.5;
            events.push_back(move);
        }
    }
    // To be called after an action is added and again when its read arrives, with the event or the
    // read already stored, since the window is built from both.
    void update(std::int64_t id, double now)
    {
        std::optional<double> readingSince;
        // Searched from the newest end, where the action usually is. If a double click has since
        // removed it, nothing matches and readingSince stays unset.
        for (auto e = events.rbegin(); e != events.rend(); ++e)
            if (e->id == id) {
                readingSince = e->t;
                break;
            }
        constexpr bool kIterate = true;
        const InputTracker::CaptureList window =
            InputTracker::captureEvents(events, reads, heldSince, readingSince, now, kIterate);
        m_pill.noteCapture(window.events, window.since, kCaptureScreen);
        if (trace)
            printTrace(window, now);
    }
    std::vector<InputEvent> finalActions() const
    {
        std::vector<InputEvent> actions;
        for (const InputEvent& e : events)
            if (e.kind != Kind::move)
                actions.push_back(withRead(e, reads));
        return actions;
    }
    // The reference value: what the finished session would list with the reads known so far.
    int listedCount() const
    {
        return int(
            PostProcessor::listedEvents(finalActions(), m_listing.width(), m_listing.height())
                .size());
    }
    int captures() const { return m_pill.model().captures; }
    QString description() const
    {
        QStringList words;
        for (const InputEvent& e : finalActions()) {
            QString word = kindWord(e.kind);
            if (e.clickCount)
                word += QStringLiteral("×") + QString::number(*e.clickCount);
            words.append(word + QStringLiteral("@") + QString::asprintf("%.1f", e.t));
        }
        return words.join(u' ');
    }

private:
    void printTrace(const InputTracker::CaptureList& window, double now) const
    {
        QStringList entries;
        for (const InputEvent& e : window.events)
            entries.append(QString::number(e.id.value_or(0)) + u' ' + kindWord(e.kind) +
                           QStringLiteral("@") + QString::asprintf("%.1f", e.t));
        const std::vector<InputEvent> actions = finalActions();
        const std::vector<int> listed =
            PostProcessor::listedEvents(actions, m_listing.width(), m_listing.height());
        QStringList lastListed;
        // The entries of listed are positions in actions, not ids. Only the last six are shown,
        // and the size is compared first because the subtraction is unsigned and would wrap on a
        // shorter list.
        for (size_t i = listed.size() > 6 ? listed.size() - 6 : 0; i < listed.size(); ++i)
            lastListed.append(QString::number(actions[size_t(listed[i])].id.value_or(0)));
        printLine(QString::asprintf("  t=%.1f since=%.1f", now, window.since) +
                  QStringLiteral(" 胶囊 ") + QString::number(captures()) +
                  QStringLiteral(" 现在该是 ") + QString::number(listed.size()) +
                  QStringLiteral(" 窗口: [") + entries.join(QStringLiteral(", ")) +
                  QStringLiteral("] 列: [") + lastListed.join(QStringLiteral(", ")) +
                  QStringLiteral("]"));
    }

    PillController& m_pill;
    QSizeF m_listing;
};

// The generator of the random recordings: 64-bit linear congruential (Knuth's MMIX constants),
// seeded by the recording number times the golden-ratio constant.
class Draws
{
public:
    explicit Draws(std::uint64_t recording)
        : m_state(recording * 0x9E3779B97F4A7C15ull)
    {
    }
    // Unsigned overflow wraps, which gives the modulus of 2 to the 64th. The low bits of such a
    // generator repeat quickly, so the top 53 are kept; they fit a double exactly and give a value
    // from 0 up to but not including 1.
    double next()
    {
        m_state = m_state * 6364136223846793005ull + 1442695040888963407ull;
        return double(m_state >> 11) * 0x1.0p-53;
    }
    // Returns a reference into the list, which must not be empty and must outlive the result. A
    // draw of 0.5 over three entries gives 1.5 and so index 1; the remainder keeps the index in
    // range should the product ever round up to the count.
    template<typename List> const auto& pick(const List& list)
    {
        const size_t count = std::size(list);
        return list[size_t(std::floor(double(count) * next())) % count];
    }

private:
    std::uint64_t m_state;
};

// A read still under way: its result is fixed when the action is added but reaches the pill only
// at the due time.
struct PendingRead
{
    double due;
    std::int64_t id;
    InputTracker::Facts read;
};

// A button held down. Its release time and whether it becomes a drag are drawn at the start, but
// no event exists until release().
struct Press
{
    double start;
    QPointF at;
    double release;
    bool drag;
};

// The first two lie 0.005 apart, within the 0.01 that release() accepts as the same spot; the
// third and fourth are 0.02 apart and fall outside it.
const std::array<QPointF, 5> kPositions{
    {{0.2, 0.2}, {0.205, 0.2}, {0.6, 0.5}, {0.62, 0.52}, {0.9, 0.9}}};
const std::array<QString, 3> kNames{QStringLiteral("提交"), QStringLiteral("A"),
                                    QStringLiteral("Invalid email")};

// The same number always replays the same recording, because every choice comes from m_draws in a
// fixed order. Adding, removing or moving a single draw changes everything after it, and earlier
// seeds then stand for other recordings.
class RandomRecording
{
public:
    RandomRecording(PillController& pill, QSizeF listing, int number, bool trace)
        : m_recording(pill, listing)
        , m_draws(std::uint64_t(number))
    {
        m_recording.trace = trace;
    }

    Recording& play()
    {
        m_recording.start();
        const double duration = 20 + 100 * m_draws.next();
        while (m_now < duration)
            tick();
        // A button still down at the end leaves no event, and its start must not go on holding the
        // window open.
        m_press.reset();
        m_recording.heldSince.reset();
        // Sorted through indices: the reads themselves stay put.
        std::vector<size_t> order(m_pending.size());
        std::iota(order.begin(), order.end(), size_t(0));
        // Stable, so reads due at the same moment arrive in the order they were started.
        std::stable_sort(order.begin(), order.end(), [this](size_t a, size_t b) {
            return m_pending[a].due < m_pending[b].due;
        });
        // Every outstanding read is delivered, since the final count is compared with a listing
        // that knows them all. The clock moves forward to each due time and never back.
        for (size_t index : order) {
            m_now = std::max(m_now, m_pending[index].due);
            deliver(m_pending[index]);
        }
        // The reference points into this object, which must outlive its use.
        return m_recording;
    }

private:
    void tick()
    {
        m_now += kTick;
        InputEvent move;
        move.t = m_now;
        move.x = m_draws.next();
        move.y = m_draws.next();
        m_recording.events.push_back(move);
        for (auto read = m_pending.begin(); read != m_pending.end();) {
            if (read->due > m_now) {
                ++read;
                continue;
            }
            // Copied before the erase, which would otherwise destroy or overwrite the entry.
            // deliver() leaves m_pending alone, so the iterator from erase stays good.
            const PendingRead due = *read;
            read = m_pending.erase(read);
            deliver(due);
        }
        // Nothing new starts while the button is down, though moves and due reads go on.
        if (m_press) {
            if (m_now >= m_press->release)
                release();
            return;
        }
        // Per tick with the button up: 2% start a pointing and 5% a press. press() gets the same
        // draw and makes a drag from 0.055 on, so 3.5% are clicks and 1.5% drags.
        const double r = m_draws.next();
        if (r < 0.02)
            pointing();
        else if (r < 0.07)
            press(r);
    }

    void deliver(const PendingRead& read)
    {
        // Stored before the update so that the pill sees the result. The action may have been
        // replaced meanwhile; its read is then kept but matches no event.
        m_recording.reads[read.id] = read.read;
        m_recording.update(read.id, m_now);
    }

    std::int64_t add(InputEvent event)
    {
        event.id = ++m_recording.lastID;
        m_recording.events.push_back(event);
        // Reported at once, before any read, so the pill first counts the action without its name
        // or text.
        m_recording.update(*event.id, m_now);
        return *event.id;
    }

    static InputEvent at(Kind kind, double t, QPointF position)
    {
        InputEvent e;
        e.kind = kind;
        e.t = t;
        e.x = position.x();
        e.y = position.y();
        return e;
    }

    void pointing()
    {
        m_cursor = kPositions[size_t(std::floor(5 * m_draws.next())) % 5];
        // Began 0.5 to 2 s ago and ends now, so its start time is earlier than that of moves
        // already in the list.
        InputEvent point = at(Kind::point, m_now - 0.5 - 1.5 * m_draws.next(), m_cursor);
        point.endT = m_now;
        const std::int64_t id = add(point);
        const double due = m_now + 0.3 * m_draws.next();
        m_pending.push_back(
            {due, id, {std::nullopt, QStringLiteral("文本「") + m_draws.pick(kNames) + u'」'}});
    }

    void press(double r)
    {
        // Half of the presses stay where the last action was, which is what makes double and
        // triple clicks come about.
        if (m_draws.next() > 0.5)
            m_cursor = kPositions[size_t(std::floor(5 * m_draws.next())) % 5];
        // Three presses in ten follow a pointing on the same spot that ends just as the button
        // goes down, so the click or drag can replace it. Its read brings neither text nor name.
        if (m_draws.next() < 0.3) {
            InputEvent point = at(Kind::point, m_now - 1, m_cursor);
            point.endT = m_now;
            const std::int64_t id = add(point);
            m_pending.push_back({m_now + 0.1, id, {}});
        }
        const double a = m_draws.next();
        const double b = m_draws.next();
        const bool drag = r >= 0.055;
        // Most drags last 0.3 to 2.3 s and one in five 6.3 to 12.3 s; most clicks last 0.05 to
        // 0.25 s and one in twenty 6 to 10 s. The long ones enter the list well after their start
        // time.
        const double held =
            drag ? (a < 0.2 ? 6 + 6 * b : 2 * b) + 0.3 : (a < 0.05 ? 6 + 4 * b : 0.05 + 0.2 * b);
        m_press = Press{m_now, m_cursor, m_now + held, drag};
        m_recording.heldSince = m_now;
    }

    void release()
    {
        const Press press = *m_press;
        // Cleared before the action is added, because add() updates the pill and the window must
        // no longer see a held button. The copy above keeps the press usable.
        m_press.reset();
        m_recording.heldSince.reset();
        if (press.drag) {
            InputEvent drag = at(Kind::drag, press.start, press.at);
            drag.endT = m_now;
            drag.endX = press.at.x() + 0.05;
            drag.endY = press.at.y();
            const std::int64_t id = add(drag);
            // Arrives 0.2 to 3.6 s later, often after further actions; three in ten drags get no
            // text at all.
            PendingRead read{m_now + 0.2 + 3.4 * m_draws.next(), id, {}};
            if (m_draws.next() < 0.7)
                read.read.text = m_draws.pick(kNames);
            m_pending.push_back(read);
            return;
        }
        std::int64_t count = 1;
        std::vector<InputEvent>& events = m_recording.events;
        const auto newest = std::find_if(events.rbegin(), events.rend(),
                                         [](const InputEvent& e) { return e.kind != Kind::move; });
        // Continues a click only if no other action came between, its press began less than a
        // second earlier and it lies within 0.01 both ways.
        if (newest != events.rend() && newest->kind == Kind::click && press.start - newest->t < 1 &&
            std::abs(newest->x - press.at.x()) < 0.01 &&
            std::abs(newest->y - press.at.y()) < 0.01) {
            // One becomes two and anything higher becomes three, so a fourth quick click is again
            // a triple.
            count = newest->clickCount.value_or(1) == 1 ? 2 : 3;
            // The new click replaces the old under a fresh id. A reverse iterator's base() is the
            // element after it, so stepping on by one first makes the erase hit the click itself.
            events.erase(std::next(newest).base());
        }
        InputEvent click = at(Kind::click, press.start, press.at);
        click.button = QStringLiteral("left");
        click.clickCount = count;
        const std::int64_t id = add(click);
        const double u = m_draws.next();
        // Single clicks are read within 0.3 s; double and triple ones also fetch the selected text
        // and take as long as a drag's read.
        PendingRead read{count == 1 ? m_now + 0.3 * u : m_now + 0.2 + 3.4 * u, id, {}};
        if (count > 1)
            read.read.text = m_draws.pick(kNames);
        read.read.element = QStringLiteral("按钮「") + m_draws.pick(kNames) + u'」';
        m_pending.push_back(read);
    }

    Recording m_recording;
    Draws m_draws;
    double m_now = 0;
    QPointF m_cursor{0.2, 0.2};
    std::optional<Press> m_press;
    std::vector<PendingRead> m_pending;
};

} // namespace

// Click 1 is read at once. Clicks 2 to 6, at 40, 48, 56, 64 and 72 s, stay unread until 80 s, so
// the oldest waits 40 s. The count is compared after every update, not just at the end, because a
// window that moved on too early could go wrong in between.
int checkStuckReads(PillController& pill)
{
    const QSizeF listing = listingSize();
    Recording recording(pill, listing);
    recording.start();
    QStringList mismatches;
    auto update = [&](std::int64_t id, double now) {
        recording.update(id, now);
        const int expected = recording.listedCount();
        if (recording.captures() != expected)
            mismatches.append(
                QString::asprintf("t=%.1f 胶囊 %d 应为 %d", now, recording.captures(), expected));
    };
    auto wander = [](double t) { return std::fmod(0.37 * t, 1.0); };
    auto click = [](double t, double x, double y, std::int64_t id) {
        InputEvent e;
        e.kind = Kind::click;
        e.t = t;
        e.x = x;
        e.y = y;
        e.button = QStringLiteral("left");
        e.clickCount = 1;
        e.id = id;
        return e;
    };
    recording.movesBetween(30, 33, wander);
    recording.events.push_back(click(33, 0.05, 0.9, 1));
    update(1, 33.05);
    recording.reads[1] = {std::nullopt, QStringLiteral("按钮「X」")};
    update(1, 33.1);
    for (int j = 0; j < 5; ++j) {
        recording.movesBetween(33.1 + 8 * j, 40 + 8 * j, wander);
        // The clicks are 0.15 apart and 8 s from each other, so none replaces another and the
        // total must be 1 + 5 = 6.
        recording.events.push_back(click(40 + 8 * j, 0.15 + 0.15 * j, 0.2, j + 2));
        update(j + 2, 40 + 8 * j + 0.05);
    }
    recording.movesBetween(72.1, 80, wander);
    for (int j = 0; j < 5; ++j) {
        recording.reads[j + 2] = {std::nullopt,
                                  QStringLiteral("按钮「D") + QString::number(j) + u'」'};
        update(j + 2, 80);
    }
    int failures = 0;
    printCase(
        mismatches.isEmpty() && recording.captures() == 6,
        QStringLiteral("辅助功能卡住 40 秒、中间夹着早就读完的单击：一直和录完一样，最后 6 个（") +
            QString::number(recording.captures()) + QStringLiteral("）") + quotedList(mismatches),
        failures);
    pill.setPhase(PillPhase::idle());
    return failures;
}

// The recording's number is its seed. To trace seed 812 from a mismatch line, run with a count of
// 812 and "-trace", since only the last recording is traced.
int checkRandomRecordings(PillController& pill, int recordings, bool trace)
{
    const QSizeF listing = listingSize();
    int mismatched = 0;
    int listedTotal = 0;
    for (int number = 1; number <= recordings; ++number) {
        RandomRecording random(pill, listing, number, trace && number == recordings);
        Recording& recording = random.play();
        const int listed = recording.listedCount();
        listedTotal += listed;
        // Compared once per recording, after the late reads are in; a difference that evens out
        // earlier is not noticed here.
        if (listed == recording.captures())
            continue;
        // Counts every mismatch but describes only the first five, which keeps the output short
        // when many fail.
        if (++mismatched <= kMismatchDetails)
            printLine(QStringLiteral("  ✗ 对拍不一致：seed ") + QString::number(number) +
                      QStringLiteral(" 胶囊 ") + QString::number(recording.captures()) +
                      QStringLiteral(" 录完 ") + QString::number(listed) + QStringLiteral("：") +
                      recording.description());
    }
    int failures = 0;
    printCase(mismatched == 0,
              QStringLiteral(
                  "对拍 %1 段随机录制（录完一共列出 %2 个操作）：胶囊上的数和录完列出的数都一样"
                  "（不一样的 %3 段）")
                  .arg(recordings)
                  .arg(listedTotal)
                  .arg(mismatched),
              failures);
    pill.setPhase(PillPhase::idle());
    return failures;
}

} // namespace quillon::diagnostics
