/*
 * Turns a snapshot of the health report, the capture and the stored keys into notices for four
 * rows, as plain values without any widget. recordingNotices() fills each list in order, a refusal
 * first where the row can have one, with refusalFor() and talkConflict() as helpers. The two
 * lookups at the end serve the caller beforehand: they find the running applications that go into
 * the inputs' talkTaker and fnTaker.
 */
#include "ui/settings/RecordingNotices.h"

#include "input/ShortcutTakers.h"
#include "services/L.h"
#include "services/SentenceValues.h"

namespace quillon::ui {

namespace {

// There is one refusal at most, tagged with the shortcut it belongs to, so it lands in that kind's
// list and the others start empty.
std::vector<RecordingNotice> refusalFor(const RecordingNoticeInputs& inputs,
                                        input::ShortcutKind kind)
{
    if (inputs.refusal && inputs.refusal->kind == kind)
        return {{inputs.refusal->text, std::nullopt}};
    return {};
}

std::optional<RecordingNotice> talkConflict(const RecordingNoticeInputs& inputs)
{
    const input::HealthReport& report = inputs.report;
    if (report.talkConflict) {
        // The conflict text is shown either way; only the quit button depends on these conditions.
        // An empty shown name rules it out, as the button's label is made from that name.
        const bool canQuit = inputs.talkKeyIsFn && report.talkConflictApp && inputs.talkTaker &&
                             !inputs.talkTaker->localizedName.isEmpty();
        return RecordingNotice{*report.talkConflict, canQuit ? inputs.talkTaker : std::nullopt};
    }
    // Reached only without a talk conflict, so the talk row never shows both. Here the application
    // must be running: a name in the report alone gives no notice.
    if (inputs.talkKeyIsFn && report.fnTaker && inputs.fnTaker)
        return RecordingNotice{L(QStringLiteral("fn.taken"), {*report.fnTaker}, Values::isolated),
                               inputs.fnTaker};
    return std::nullopt;
}

} // namespace

RecordingNotices recordingNotices(const RecordingNoticeInputs& inputs)
{
    using input::ShortcutKind;
    const input::HealthReport& report = inputs.report;
    RecordingNotices notices;

    notices.talk = refusalFor(inputs, ShortcutKind::talk);
    // Global keys cannot work in this session at all: said whether the key is on or off.
    if (report.keysNotice)
        notices.talk.push_back({*report.keysNotice, std::nullopt});
    if (inputs.talkKeyOn) {
        // The keys work without the desktop's accessibility; what goes is the check of where
        // the text lands, and the notice's button turns it on.
        if (!report.ax)
            notices.talk.push_back({L(QStringLiteral("main.rec.fnNeedsAX")), std::nullopt,
                                    RecordingNotice::Fix::accessibility});
        if (!inputs.capturing)
            if (const std::optional<RecordingNotice> conflict = talkConflict(inputs))
                notices.talk.push_back(*conflict);
    }

    notices.toggle = refusalFor(inputs, ShortcutKind::toggle);
    if (!inputs.capturing && report.toggleConflict)
        notices.toggle.push_back({*report.toggleConflict, std::nullopt});

    if (inputs.mouseButtonChosen && !report.ax)
        notices.mouse.push_back({L(QStringLiteral("main.rec.mouseNeedsAX")), std::nullopt,
                                 RecordingNotice::Fix::accessibility});

    notices.pasteLast = refusalFor(inputs, ShortcutKind::pasteLast);
    // Taken before more is added, so it means a refusal and nothing else. A refusal displaces the
    // taken notice, but not the conflict below.
    const bool pasteLastRefused = !notices.pasteLast.empty();
    if (!inputs.capturing && report.pasteLastTaken && !pasteLastRefused)
        notices.pasteLast.push_back(
            {L(QStringLiteral("main.key.pasteLastTaken"), {inputs.pasteLastText}), std::nullopt});
    if (!inputs.capturing && report.pasteLastConflict)
        notices.pasteLast.push_back({*report.pasteLastConflict, std::nullopt});
    return notices;
}

std::optional<platform::RunningApplication> runningShortcutTaker(const QString& name,
                                                                 const input::Shortcut& talk,
                                                                 platform::Workspace& workspace)
{
    for (const input::ShortcutTaker& taker : input::knownTakers()) {
        // Both name and shortcut must match. If none of that entry's applications runs, the search
        // goes on to later entries.
        if (taker.name != name || taker.shortcut != talk)
            continue;
        for (const platform::RunningApplication& running : workspace.runningApplications())
            if (taker.bundleIDs.contains(running.bundleId))
                return running;
    }
    return std::nullopt;
}

std::optional<platform::RunningApplication> runningApplicationNamed(const QString& name,
                                                                    platform::Workspace& workspace)
{
    for (const platform::RunningApplication& running : workspace.runningApplications())
        if (running.localizedName == name)
            return running;
    return std::nullopt;
}

} // namespace quillon::ui
