// The event form of the session file: the speech segments grouped into paragraphs around the
// listed events they are near, each paragraph after its action lines, the events near no speech
// as lone action lines, all in time order, then the footer.

#include "session/SessionWriter.h"

#include "services/ForgedLines.h"
#include "services/L.h"
#include "services/SessionStore.h"

#include <QFileInfo>
#include <QStringList>

#include <algorithm>
#include <limits>

namespace quillon::SessionWriter {

namespace {

// An event this close to a segment belongs to it.
constexpr double kAttachDistance = 1.0;
// A longer pause starts a new paragraph.
constexpr double kParagraphPause = 3.0;

const QString kBlockBreak = QStringLiteral("\n\n");
const QString kActionPrefix = QStringLiteral("> ");

// A run of segments written as one paragraph, from the start of its first segment to the end of
// its last, with one text per segment.
struct Para
{
    double start = 0;
    double end = 0;
    QStringList texts;
    // Indexes into the events, not into the listing, in time order. They all come from a single
    // segment, as a second segment with actions opens a new paragraph.
    std::vector<int> actions;
};

// One finished piece of the file and the moment it is sorted by.
struct Block
{
    double time = 0;
    QString text;
};

double eventEnd(const InputEvent& event)
{
    // An end recorded before the start counts as the start, so the event's range is never
    // inverted.
    return std::max(event.t, event.endT.value_or(event.t));
}

double distance(const SpeechSegment& segment, const InputEvent& event)
{
    const double end = eventEnd(event);
    if (segment.start > end)
        return segment.start - end;
    if (event.t > segment.end)
        return event.t - segment.end;
    return 0;
}

// The segment each listed event is attached to; -1 for none.
std::vector<int> attach(const std::vector<InputEvent>& events, const std::vector<int>& listed,
                        const std::vector<SpeechSegment>& segments)
{
    // Runs parallel to the listing: entry i holds the segment of listed[i], not of event i.
    std::vector<int> attachedTo;
    for (const int index : listed) {
        const InputEvent& event = events[size_t(index)];
        int best = -1;
        double bestDistance = std::numeric_limits<double>::infinity();
        for (int s = 0; s < int(segments.size()); ++s) {
            const double d = distance(segments[size_t(s)], event);
            // The limit is inclusive, and the strict comparison lets the earlier segment win a
            // tie: an event at 5.5 between segments ending at 5.0 and starting at 6.0 goes to the
            // first.
            if (d <= kAttachDistance && d < bestDistance) {
                best = s;
                bestDistance = d;
            }
        }
        attachedTo.push_back(best);
    }
    return attachedTo;
}

// The event's outside texts escaped for the one line they are written on.
InputEvent escapedEvent(InputEvent event)
{
    for (std::optional<QString>* field : {&event.element, &event.app, &event.screen})
        if (*field)
            **field = ForgedLines::escaped(**field, ForgedLines::LineBreaks::fold);
    return event;
}

std::optional<KeyFrame> escapedKeyFrame(const QHash<int, KeyFrame>& keyFrames, int index)
{
    const auto found = keyFrames.constFind(index);
    if (found == keyFrames.constEnd())
        return std::nullopt;
    KeyFrame frame = *found;
    // The quoting puts the selection on one line itself.
    if (frame.selectedText)
        frame.selectedText =
            ForgedLines::escaped(*frame.selectedText, ForgedLines::LineBreaks::keep);
    return frame;
}

// The key frames whose screenshot is on disk: only those are named in the file.
QHash<int, KeyFrame> writtenShots(const QHash<int, KeyFrame>& keyFrames)
{
    QHash<int, KeyFrame> written;
    // numberShots hands out a key frame even when its rename fails, so a frame can name a file
    // that does not exist.
    for (auto frame = keyFrames.constBegin(); frame != keyFrames.constEnd(); ++frame)
        if (QFileInfo(frame->file.toLocalFile()).isFile())
            written.insert(frame.key(), *frame);
    return written;
}

// Holds references only, so it must not outlive the vector and the hashes it was built from.
struct ActionContext
{
    const std::vector<InputEvent>& escaped;
    const QHash<int, KeyFrame>& keyFrames;
    const QHash<int, KeyFrame>& shots;
};

QString actionLineOf(int index, const ActionContext& context)
{
    // The action text draws on all key frames, so a selection still appears when its screenshot is
    // missing; only the parenthesis is limited to the shots that may be named.
    return kActionPrefix +
           actionLine(context.escaped[size_t(index)], escapedKeyFrame(context.keyFrames, index)) +
           eventMeta(index, context.escaped, context.shots);
}

// Walks the segments in order and lets each one open a paragraph or extend the last. The segments
// must be in time order, because the pause is measured from the end of the previous one.
std::vector<Para> paragraphs(const std::vector<InputEvent>& events, const std::vector<int>& listed,
                             const std::vector<SpeechSegment>& segments,
                             const std::vector<int>& attachedTo)
{
    std::vector<int> unattached;
    for (size_t i = 0; i < listed.size(); ++i)
        if (attachedTo[i] < 0)
            unattached.push_back(listed[i]);

    std::vector<Para> result;
    for (int s = 0; s < int(segments.size()); ++s) {
        const SpeechSegment& segment = segments[size_t(s)];
        std::vector<int> actions;
        for (size_t i = 0; i < listed.size(); ++i)
            if (attachedTo[i] == s)
                actions.push_back(listed[i]);
        // Events with equal times keep their listing order.
        std::stable_sort(actions.begin(), actions.end(), [&events](int a, int b) {
            return events[size_t(a)].t < events[size_t(b)].t;
        });

        bool startsNew = result.empty();
        if (!startsNew) {
            const Para& last = result.back();
            // An action of this segment that lies wholly in the pause before it. Action lines
            // stand above their paragraph's text, so joining would put it ahead of words spoken
            // earlier.
            const auto inPause = [&](int a) {
                const InputEvent& event = events[size_t(a)];
                return event.endT.value_or(event.t) <= segment.start && event.t >= last.end;
            };
            // A lone event becomes its own block, sorted by time, so a paragraph spanning it would
            // place later words before it. With speech ending at 10.0 and resuming at 12.6, an
            // event at 11.3 is 1.3 from both, hence lone, and splits them although the pause is
            // under three seconds.
            const auto insidePause = [&](int u) {
                const double t = events[size_t(u)].t;
                return last.end < t && t < segment.start;
            };
            // A pause of exactly 3.0 still joins. Two segments that both have actions are kept
            // apart, so each set of action lines stays with its own speech.
            startsNew = segment.start - last.end > kParagraphPause ||
                        std::any_of(actions.begin(), actions.end(), inPause) ||
                        (!last.actions.empty() && !actions.empty()) ||
                        std::any_of(unattached.begin(), unattached.end(), insidePause);
        }
        if (startsNew) {
            result.push_back({segment.start, segment.end, {segment.text}, std::move(actions)});
            continue;
        }
        Para& last = result.back();
        last.texts.append(segment.text);
        last.end = segment.end;
        // A paragraph without actions so far takes those of the joining segment; they are then
        // written above the whole paragraph.
        if (last.actions.empty())
            last.actions = std::move(actions);
    }
    return result;
}

} // namespace

QString render(const QString& sessionFolder, const std::vector<InputEvent>& events,
               const std::vector<int>& listed, const QHash<int, KeyFrame>& keyFrames,
               const TranscriptOutput& transcript, const std::optional<QString>& failure,
               ShotNames names, Heard heard)
{
    if (listed.empty() && !transcript.segments.empty() && !failure)
        return renderPlain(transcript);

    // Every event is escaped, not just the listed ones, so that the indexes stay valid for both
    // vectors.
    std::vector<InputEvent> escaped;
    escaped.reserve(events.size());
    for (const InputEvent& event : events)
        escaped.push_back(escapedEvent(event));

    const QHash<int, KeyFrame> shots =
        names == ShotNames::onDisk ? writtenShots(keyFrames) : keyFrames;
    const ActionContext context{escaped, keyFrames, shots};
    const std::vector<int> attachedTo = attach(events, listed, transcript.segments);
    std::vector<Block> blocks;
    for (const Para& para : paragraphs(events, listed, transcript.segments, attachedTo)) {
        QStringList pieces;
        // The block sorts by its earliest part: speech from 5.0 with an action at 4.2 is placed at
        // 4.2.
        double time = para.start;
        for (const int action : para.actions) {
            pieces.append(actionLineOf(action, context));
            time = std::min(time, events[size_t(action)].t);
        }
        // Only the spoken text is escaped here; the action lines were added separately and keep
        // their leading mark.
        pieces.append(ForgedLines::escaped(detectList(para.texts), ForgedLines::LineBreaks::keep));
        blocks.push_back({time, pieces.join(kBlockBreak)});
    }
    // Paragraph blocks come first, so on equal times they stay before the lone lines.
    for (size_t i = 0; i < listed.size(); ++i)
        if (attachedTo[i] < 0)
            blocks.push_back({events[size_t(listed[i])].t, actionLineOf(listed[i], context)});
    std::stable_sort(blocks.begin(), blocks.end(),
                     [](const Block& a, const Block& b) { return a.time < b.time; });

    QStringList pieces;
    if (failure)
        pieces.append(L(QStringLiteral("out.transcribeFailedRetry"),
                        {ForgedLines::escaped(*failure, ForgedLines::LineBreaks::keep)}));
    for (const Block& block : blocks)
        pieces.append(block.text);
    // A recording that was never transcribed and has no blocks gets no such line, only the footer
    // and a failure line if there is one.
    if (blocks.empty() && heard == Heard::transcribed)
        pieces.append(L(QStringLiteral("out.nothing")));
    // The footer names the session video only when there is no screenshot to name.
    pieces.append(shots.isEmpty() ? footerText(u'`' + sessionVideo(sessionFolder) + u'`')
                                  : footerText());
    return pieces.join(kBlockBreak) + u'\n';
}

} // namespace quillon::SessionWriter
