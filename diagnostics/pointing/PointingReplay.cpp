/*
 * Replays the pointer movement stored with a recorded session through `PointingTracker` and prints
 * what the tracker records. `readSession` loads the events and finds the screen size, `buildTrail`
 * turns them into timed samples plus the spans that interrupt pointing, and `replay` steps through
 * both at a fixed rate. `runPointingReplay` does this once for one session and reports when the
 * laser was lit. `runPointingCorpus` does it twice per session, with the tracker's static approach
 * switch off and then on, and lists the gestures that only one of the two runs recorded.
 */
#include "diagnostics/pointing/PointingReplay.h"

#include "core/Files.h"
#include "core/Json.h"
#include "platform/Displays.h"
#include "pointing/GestureShape.h"
#include "pointing/InputEvent.h"
#include "pointing/PointingTracker.h"
#include "services/SessionFiles.h"

#include <QDir>

#include <algorithm>
#include <cmath>

namespace quillon::diagnostics {

namespace {

constexpr double kStep = 1.0 / 120;
// Lets a step that rounding left just short of a span's start still count as inside it.
constexpr double kSpanSlack = 1e-9;
// Seconds by which two gestures may miss each other and still count as the same one.
constexpr double kOverlap = 0.2;
// Used when the session's metadata has no numeric video size and its display is not connected.
constexpr double kDefaultWidth = 1920;
constexpr double kDefaultHeight = 1080;
// A recording lasts an hour at most: a time in a session's files beyond twice that (either way)
// is none of its times, and the replay's timeline never runs past it.
constexpr double kLatestTime = 2 * 3600;

// A position in screen units, already multiplied by the session's size, unlike the fractions
// stored in events.
struct Sample
{
    double t;
    QPointF p;
};

// A time span that interrupts pointing: clicks and drags cut, scrolls only end.
struct Busy
{
    double from;
    double to;
    bool cut;
};

// What a replay needs from a session folder. `size` is the scale for all positions: the connected
// display of the recorded name, else the video size, else the defaults.
struct Session
{
    std::vector<InputEvent> events;
    // Events left out for a time beyond any recording.
    std::size_t outOfRange = 0;
    std::optional<QString> displayName;
    QSizeF size;
    // False means `size` came from the video or the defaults; the single replay then says so in
    // its header.
    bool displayFound = false;
    JsonObject diag;
};

// A missing, oversized, malformed or non-object file gives an empty object, so callers fall back
// to defaults field by field instead of giving up on the session.
JsonObject readObject(const QString& path)
{
    const Result<QByteArray> bytes = readRegularFile(path, SessionFiles::kTextFileLimitBytes);
    if (!bytes)
        return {};
    const Result<JsonValue> parsed = parseJson(*bytes);
    if (!parsed || !parsed->isObject())
        return {};
    return parsed->toObject();
}

// No value means the events could not be read, which makes the session unreadable; an empty list
// is still a session, just one without a trail.
std::optional<std::vector<InputEvent>> readEvents(const QString& folder)
{
    Result<std::vector<InputEvent>> events = InputEvent::readSessionEvents(folder);
    if (!events)
        return std::nullopt;
    return std::move(*events);
}

bool isRecordingTime(double t)
{
    return std::abs(t) <= kLatestTime; // false for NaN too
}

// Path points carry their own times into the trail, so they are checked as well, and one bad time
// drops the whole event. Empty points are skipped because they have no first element to read.
bool hasRecordingTimes(const InputEvent& e)
{
    if (!isRecordingTime(e.t) || !isRecordingTime(e.endT.value_or(e.t)))
        return false;
    if (e.path) {
        for (const std::vector<double>& point : *e.path) {
            if (!point.empty() && !isRecordingTime(point[0]))
                return false;
        }
    }
    return true;
}

std::optional<Session> readSession(const QString& folder)
{
    std::optional<std::vector<InputEvent>> events = readEvents(folder);
    if (!events)
        return std::nullopt;
    Session session;
    // Keeps the good events in their order at the front. The rejected ones must be counted before
    // the erase, which invalidates `kept`.
    const auto kept = std::stable_partition(events->begin(), events->end(), hasRecordingTimes);
    session.outOfRange = std::size_t(events->end() - kept);
    events->erase(kept, events->end());
    session.events = std::move(*events);
    const QDir dir(folder);
    const JsonObject meta = readObject(dir.filePath(SessionFiles::kMeta));
    session.diag = readObject(dir.filePath(SessionFiles::kDiagnostics));
    session.displayName = meta.value(QStringLiteral("displayName")).stringValue();
    const JsonValue& width = meta.value(QStringLiteral("videoWidth"));
    const JsonValue& height = meta.value(QStringLiteral("videoHeight"));
    session.size = QSizeF(width.isNumber() ? width.toDouble() : kDefaultWidth,
                          height.isNumber() ? height.toDouble() : kDefaultHeight);
    // Recorded names are matched against the displays connected now, and the first match replaces
    // the video size with the display's own.
    if (session.displayName) {
        for (const platform::DisplayInfo& display : platform::displays().list()) {
            if (display.name == *session.displayName) {
                session.size = display.bounds.size();
                session.displayFound = true;
                break;
            }
        }
    }
    return session;
}

// Event positions are fractions of the screen: (0.5, 0.25) on 1920 × 1080 becomes (960, 270).
QPointF scaled(const Session& s, double x, double y)
{
    return {x * s.size.width(), y * s.size.height()};
}

void addPath(const Session& s, const InputEvent& e, std::vector<Sample>& trail)
{
    if (!e.path)
        return;
    for (const std::vector<double>& point : *e.path) {
        // A point holds time, x and y; anything shorter has no position to use.
        if (point.size() >= 3)
            trail.push_back({point[0], scaled(s, point[1], point[2])});
    }
}

// Turns events into the two inputs of `replay`. Drags and recorded pointing give their whole path,
// clicks, scrolls and moves one sample each, and hovers nothing. Pointing adds no busy span, since
// that is the movement to be judged again.
void buildTrail(const Session& s, std::vector<Sample>& trail, std::vector<Busy>& busy)
{
    using Kind = InputEvent::Kind;
    for (const InputEvent& e : s.events) {
        // An end before the start is raised to the start, so a span never runs backwards.
        const double end = std::max(e.t, e.endT.value_or(e.t));
        switch (e.kind) {
        case Kind::click:
            trail.push_back({e.t, scaled(s, e.x, e.y)});
            // A click has no length, but `replay` extends each span by one step, so a step still
            // falls in it: a click at 2.004 is caught by the step at about 2.0083.
            busy.push_back({e.t, e.t, true});
            break;
        case Kind::drag:
            addPath(s, e, trail);
            busy.push_back({e.t, end, true});
            break;
        case Kind::scroll:
            trail.push_back({e.t, scaled(s, e.x, e.y)});
            busy.push_back({e.t, end, false});
            break;
        case Kind::point:
            addPath(s, e, trail);
            break;
        case Kind::move:
            trail.push_back({e.t, scaled(s, e.x, e.y)});
            break;
        case Kind::hover:
            break;
        }
    }
    // `replay` only moves forward through the trail, so it must be in time order. Events can
    // overlap, which is why their order alone is not enough; samples with equal times keep the
    // order of their events.
    std::stable_sort(trail.begin(), trail.end(),
                     [](const Sample& a, const Sample& b) { return a.t < b.t; });
}

double latestEnd(const std::vector<InputEvent>& events)
{
    if (events.empty())
        return 0;
    // Starts below every number so that a session whose times are all negative still gives its
    // real latest end and not 0.
    double latest = -std::numeric_limits<double>::infinity();
    for (const InputEvent& e : events)
        latest = std::max(latest, e.endT.value_or(e.t));
    return latest;
}

// A sample outside the recorded display (the pointer was on another one) is fed as off the
// display; with no display every sample is on it.
bool onDisplay(const std::optional<QRectF>& display, QPointF p)
{
    return !display || (p.x() >= display->left() && p.x() < display->right() &&
                        p.y() >= display->top() && p.y() < display->bottom());
}

// Steps the trail through the tracker at 120 samples a second; `onStep` sees each step's time
// after its sample. Gives the last step time.
double replay(const std::vector<Sample>& trail, const std::vector<Busy>& busy, double end,
              const std::optional<QRectF>& display, PointingTracker& tracker, double& now,
              const std::function<void(double)>& onStep)
{
    size_t i = 0;
    // The trail must not be empty; both callers return or move on before getting here. With `end`
    // before the first sample nothing is fed and this start time is returned.
    double t = trail.front().t;
    while (t <= end) {
        // Set before the flush and the sample, so a callback fired from either reads the time of
        // the current step.
        now = t;
        // Stops at the last sample at or before `t`. When several samples fall within one step,
        // only the latest of them counts.
        while (i + 1 < trail.size() && trail[i + 1].t <= t)
            ++i;
        const Sample& a = trail[i];
        const Sample& b = i + 1 < trail.size() ? trail[i + 1] : trail[i];
        // Interpolates linearly: between x 100 at 1.0 and x 200 at 1.1, time 1.025 gives 0.25 and
        // x 125. After the last sample, `a` and `b` are the same and the pointer rests there.
        const double f = b.t > a.t ? std::clamp((t - a.t) / (b.t - a.t), 0.0, 1.0) : 0.0;
        const QPointF p = a.p + f * (b.p - a.p);
        for (const Busy& span : busy) {
            if (span.from - kSpanSlack <= t && t <= span.to + kStep) {
                // Flushes on each step inside the span and before the step's sample, so movement
                // from before a click or drag cannot join what follows. Where spans overlap, the
                // first in event order decides the ending.
                tracker.flush({.ending = span.cut ? PointingTracker::Ending::cut
                                                  : PointingTracker::Ending::ordinary});
                break;
            }
        }
        tracker.add(p, t, onDisplay(display, p));
        // Advanced before the callback, so `onStep` receives the time of the next step while `now`
        // still holds the one just fed. The single replay relies on this to recognise the last
        // step.
        t += kStep;
        onStep(t);
    }
    return t;
}

QString folderName(const QString& folder)
{
    return QDir(folder).dirName();
}

} // namespace

// Expands only "~" and a leading "~/"; the slash is kept, so "~/a" becomes the home folder plus
// "/a". A form such as "~name" is returned unchanged.
QString expandHome(const QString& path)
{
    if (path == QStringLiteral("~"))
        return QDir::homePath();
    if (path.startsWith(QStringLiteral("~/")))
        return QDir::homePath() + path.mid(1);
    return path;
}

// Gives 1 when the events cannot be read or hold no trail, and 0 after any completed replay,
// whatever it recorded.
int runPointingReplay(const QString& folderArgument, std::optional<double> sensitivityArgument,
                      const LineSink& out)
{
    const QString folder = expandHome(folderArgument);
    const std::optional<Session> session = readSession(folder);
    if (!session) {
        out(QStringLiteral("读不到 ") + folder + QStringLiteral("/.raw-events.json"));
        return 1;
    }
    const double W = session->size.width();
    const double H = session->size.height();
    QString header = QStringLiteral("屏幕 ") + session->displayName.value_or(QStringLiteral("?")) +
                     QStringLiteral("：") + QString::number(std::int64_t(W)) + QStringLiteral("×") +
                     QString::number(std::int64_t(H)) + QStringLiteral("pt");
    if (!session->displayFound)
        header += QStringLiteral("（这台 Mac 上没找到这块屏，按录屏像素当 point 算）");
    out(header);

    if (session->outOfRange > 0)
        out(QStringLiteral("%1 个事件的时间超出录制的范围，不算").arg(session->outOfRange));

    std::vector<Sample> trail;
    std::vector<Busy> busy;
    buildTrail(*session, trail, busy);
    if (trail.empty()) {
        out(QStringLiteral("没有光标轨迹"));
        return 1;
    }
    const JsonValue& duration = session->diag.value(QStringLiteral("duration_s"));
    // The recorded duration wins; without one the replay runs a second past the last event. The
    // cap bounds the loop in `replay`, whose number of steps grows with this value.
    const double end = std::min(
        duration.isNumber() ? duration.toDouble() : latestEnd(session->events) + 1.0, kLatestTime);
    const double sensitivity = sensitivityArgument.value_or(PointingTracker::savedSensitivity());
    out(QString::asprintf("灵敏度 %.2f，%.1f 秒，%d 个轨迹点", sensitivity, end,
                          int(trail.size())));
    for (const InputEvent& e : session->events) {
        if (e.kind == InputEvent::Kind::point)
            out(QString::asprintf("录制时记的指向：%.2f-%.2f (%.0f,%.0f)", e.t,
                                  e.endT.value_or(e.t), e.x * W, e.y * H));
    }

    PointingTracker tracker;
    tracker.sensitivity = sensitivity;
    // Declared outside `replay` because `onUnshown` prints it: the tracker passes the start and
    // stop of the movement, and this is the moment of the report.
    double now = 0;
    tracker.onGesture = [&](double start, double stop, QPointF centre,
                            const std::vector<PathSample>&) {
        out(QString::asprintf("  记一次指向 %.2f-%.2f (%.0f,%.0f)", start, stop, centre.x(),
                              centre.y()));
    };
    tracker.onUnshown = [&](double start, double stop) {
        out(QString::asprintf("  %.2f 秒越过阈值，激光笔没亮（手已经停了、判定开始的同一帧就结束、"
                              "或者录制结束时还没亮够），不记（这次动作 %.2f-%.2f）",
                              now, start, stop));
    };
    out(QStringLiteral("重跑："));
    std::optional<double> litSince;
    bool wasLit = false;
    // With no display given, each sample is fed as on the display, even one outside the recorded
    // screen. The corpus run passes the screen's rectangle instead.
    const double last = replay(trail, busy, end, std::nullopt, tracker, now, [&](double t) {
        const bool lit = tracker.isLit();
        if (lit && !wasLit)
            litSince = now;
        // A span is printed when the laser goes out, from the first lit step to the first dark
        // one.
        if (!lit && wasLit && litSince) {
            out(QString::asprintf("  激光笔亮 %.2f-%.2f", *litSince, now));
            litSince.reset();
        }
        wasLit = lit;
        // Only the last step has a next time beyond `end`, so a laser still lit there gets its
        // line here; no later step would print it.
        if (t > end && lit && litSince)
            out(QString::asprintf("  激光笔亮 %.2f-%.2f（到录制结束）", *litSince, t));
    });
    // Must come before the flush, which can still report a movement through callbacks that print
    // `now`.
    now = last;
    tracker.flush({.ending = PointingTracker::Ending::cut});
    return 0;
}

namespace {

struct Gesture
{
    double start;
    double end;
    QPointF p;
};

// Tests both directions, so the order of the arguments does not matter. Gestures 1.0-1.5 and
// 1.65-2.0 match, since 1.5 + 0.2 reaches past 1.65.
bool overlap(const Gesture& a, const Gesture& b)
{
    return a.end + kOverlap >= b.start && a.start <= b.end + kOverlap;
}

// Looks for the longest nearly straight run of at most 0.5 s among the samples from 1.5 s before
// `t` to 0.1 s after it, to show whether a fling came before a gesture. The samples must be in
// time order, because the inner loop stops at the first one too far away.
QString describeFlingBefore(const std::vector<Sample>& samples, double t)
{
    std::vector<Sample> kept;
    for (const Sample& s : samples) {
        if (s.t >= t - 1.5 && s.t <= t + 0.1)
            kept.push_back(s);
    }
    std::optional<std::pair<double, double>> best; // length, time of the later sample
    for (size_t a = 0; a < kept.size(); ++a) {
        double travelled = 0;
        for (size_t b = a + 1; b < kept.size() && kept[b].t - kept[a].t <= 0.5; ++b) {
            travelled +=
                std::hypot(kept[b].p.x() - kept[b - 1].p.x(), kept[b].p.y() - kept[b - 1].p.y());
            const double straight =
                std::hypot(kept[b].p.x() - kept[a].p.x(), kept[b].p.y() - kept[a].p.y());
            // The straight distance must be at least 90% of the distance travelled. Going 100 out
            // and 40 back leaves 60 of 140 and is refused, while the 100 out alone passes. A
            // pointer at rest has travelled 0 and is skipped.
            if (straight >= 0.9 * travelled && travelled > 0 && (!best || straight > best->first))
                best = std::pair(straight, kept[b].t);
        }
    }
    if (!best)
        return QStringLiteral("之前没甩");
    return QString::asprintf("之前甩了 %.0fpt（%.2f 秒前停下）", best->first, t - best->second);
}

} // namespace

// Accepts a session folder or a folder of sessions. It is a report and not a check: the result is
// 0 even when the two runs differ or no session could be read.
int runPointingCorpus(const QString& folderArgument, double sensitivity, const LineSink& out)
{
    const QString root = expandHome(folderArgument);
    QStringList candidates;
    if (QFileInfo::exists(QDir(root).filePath(SessionFiles::kRawEvents))) {
        candidates.append(root);
    } else {
        // Takes each entry, hidden ones and plain files included; those without readable events
        // drop out when `readSession` fails.
        for (const QString& name : QDir(root).entryList(
                 QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name))
            candidates.append(QDir(root).filePath(name));
        candidates.sort();
    }

    int sessionsRead = 0;
    int sessionsWithPoints = 0;
    int recordedTotal = 0;
    int withoutTotal = 0;
    int withTotal = 0;
    QStringList onlyWithout;
    QStringList onlyWith;
    QStringList shapes;
    for (const QString& folder : candidates) {
        const std::optional<Session> session = readSession(folder);
        if (!session)
            continue;
        // Counted before the trail is checked, so the summary includes sessions that have nothing
        // to replay.
        ++sessionsRead;
        std::vector<Sample> samples;
        std::vector<Busy> busy;
        buildTrail(*session, samples, busy);
        if (samples.empty())
            continue;
        int recorded = 0;
        for (const InputEvent& e : session->events)
            recorded += e.kind == InputEvent::Kind::point;
        recordedTotal += recorded;
        sessionsWithPoints += recorded > 0;
        const double end = latestEnd(session->events) + 1;
        const QString name = folderName(folder);

        // Index 0 holds the gestures with the approach switch off, index 1 those with it on.
        std::vector<Gesture> found[2];
        for (int run = 0; run < 2; ++run) {
            // Set before the tracker is made and kept until after its flush, so the whole run sees
            // a single value.
            PointingTracker::approachGating = run == 1;
            PointingTracker tracker;
            tracker.sensitivity = sensitivity;
            tracker.onGesture = [&found, run](double start, double stop, QPointF centre,
                                              const std::vector<PathSample>&) {
                found[run].push_back({start, stop, centre});
            };
            tracker.onPoint = [&shapes, &name, run](const PointingGesture& gesture) {
                // Taken only from the run with the switch on; otherwise a shape found by both runs
                // would be listed twice.
                if (run == 1 && gesture.shape)
                    shapes.append(QString::asprintf("%s 重跑 %.2f 认成了 %s", qPrintable(name),
                                                    gesture.start,
                                                    qPrintable(gesture.shape->rawValue())));
            };
            double now = 0;
            replay(samples, busy, end, QRectF(QPointF(), session->size), tracker, now,
                   [](double) {});
            // Ends a gesture still open at the end of the trail while `found` and the callbacks
            // are alive, so it is part of the comparison below.
            tracker.flush({.ending = PointingTracker::Ending::cut});
        }
        // A gesture is listed when none in the other run overlaps it, together with any fling just
        // before it, which is the likely reason the switch suppressed it.
        for (const Gesture& g : found[0]) {
            if (std::none_of(found[1].begin(), found[1].end(),
                             [&](const Gesture& other) { return overlap(g, other); }))
                onlyWithout.append(QString::asprintf(
                    "%s %.2f-%.2f (%.0f,%.0f) %s", qPrintable(name), g.start, g.end, g.p.x(),
                    g.p.y(), qPrintable(describeFlingBefore(samples, g.start))));
        }
        for (const Gesture& g : found[1]) {
            if (std::none_of(found[0].begin(), found[0].end(),
                             [&](const Gesture& other) { return overlap(g, other); }))
                onlyWith.append(QString::asprintf("%s %.2f-%.2f (%.0f,%.0f)", qPrintable(name),
                                                  g.start, g.end, g.p.x(), g.p.y()));
        }
        // Also tries the paths stored at recording time, without the tracker. They are scaled to
        // the screen first, because raw fractions would squash the shape on any screen that is not
        // square.
        for (const InputEvent& e : session->events) {
            if (e.kind != InputEvent::Kind::point || !e.path)
                continue;
            std::vector<QPointF> path;
            for (const std::vector<double>& point : *e.path) {
                if (point.size() >= 3)
                    path.push_back(scaled(*session, point[1], point[2]));
            }
            if (const auto match = GestureShape::recognize(path))
                shapes.append(QString::asprintf("%s %.2f 认成了 %s", qPrintable(name), e.t,
                                                qPrintable(GestureShape(match->shape).rawValue())));
        }
        withoutTotal += int(found[0].size());
        withTotal += int(found[1].size());
        // Sessions with no pointing, recorded or replayed, get no line of their own but still
        // count in the totals.
        if (recorded || !found[0].empty() || !found[1].empty())
            out(QString::asprintf("%s  录制时 %d 次  重跑：不认甩过来 %d 次，认 %d 次",
                                  qPrintable(name), recorded, int(found[0].size()),
                                  int(found[1].size())));
    }
    // Later trackers in the process share this static switch, so it is left on.
    PointingTracker::approachGating = true;

    out(QString());
    out(QString::asprintf(
        "%d 段录制（%d 段录到过指向），录制时记了 %d 次；按灵敏度 %.2f 重跑：不认“甩过来” %d "
        "次，认 %d 次",
        sessionsRead, sessionsWithPoints, recordedTotal, sensitivity, withoutTotal, withTotal));
    // The title is printed even for an empty list, so a count of 0 stays visible.
    auto list = [&out](const QString& title, const QStringList& lines) {
        out(title);
        for (const QString& line : lines)
            out(QStringLiteral("  ") + line);
    };
    list(QStringLiteral("只在不认“甩过来”时记的（%1）：").arg(onlyWithout.size()), onlyWithout);
    list(QStringLiteral("只在认“甩过来”时记的（%1）：").arg(onlyWith.size()), onlyWith);
    list(QStringLiteral("认成了勾、叉、箭头的（录制时记的和重跑记的；%1）：").arg(shapes.size()),
         shapes);
    return 0;
}

} // namespace quillon::diagnostics
