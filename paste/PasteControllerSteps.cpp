// The paste keystroke and what follows it: the wait for the target's read, the files of a chat
// target, the steps of a multi-step target, and putting the whole result back afterwards.
#include "paste/PasteController.h"

#include "accessibility/AX.h"
#include "accessibility/FocusProbe.h"
#include "accessibility/PasteKeystroke.h"
#include "core/Clock.h"
#include "paste/Clipboard.h"
#include "paste/PasteTargeting.h"
#include "paste/Payloads.h"
#include "platform/InputEvents.h"
#include "platform/KeyCodes.h"
#include "platform/WindowList.h"
#include "platform/Workspace.h"
#include "services/L.h"
#include "services/RecordingDiag.h"

#include <QCoreApplication>

namespace quillon {

namespace {

namespace Type = platform::PasteboardType;

// How long the first paste may go unread. A blind paste gets three times as long before its steps
// stop waiting actively.
constexpr Seconds kFirstReadWait{0.6};
constexpr Seconds kBlindFirstReadWait{1.8};
// A blind paste's read still counts this long after its keystroke.
constexpr double kLateBlindReadSeconds = 9.8;
// The settle times run from the read to the next action, while the timeouts run from the
// keystroke.
constexpr Seconds kAfterReadSingleStep{0.25};
constexpr Seconds kAfterReadWeb{0.3};
constexpr Seconds kAfterReadSequence{0.2};
constexpr Seconds kFilesPutBack{1.0};
constexpr Seconds kTextStepSettle{0.15};
constexpr Seconds kTextStepTimeout{0.6};
constexpr Seconds kFileStepSettle{0.5};
constexpr Seconds kFileStepTimeout{1.2};
constexpr Seconds kShapingLifetime{0.8};
constexpr Seconds kAutoPastingAfterSingleStep{0.5};
constexpr Seconds kNotificationPasteEnds{0.8};
// Shift, Control, Option, Command and the secondary Fn bit.
constexpr std::uint64_t kKeystrokeFlags = 0x9e0000;

} // namespace

// Tells whether the keystroke would still reach the place chosen earlier. Without an expected
// process there is nothing to check. With expected 400 and focus 400 the front process is enough;
// with expected 400 and focus 512 the focused element must also belong to 512 right now, and an
// unreadable focus counts as a miss.
bool PasteController::isStillAimed(std::optional<qint64> expectedPID,
                                   std::optional<qint64> focusPID) const
{
    if (!expectedPID)
        return true;
    if (frontPID() != expectedPID)
        return false;
    if (!focusPID || focusPID == expectedPID)
        return true;
    const std::optional<platform::AXElement> focused = AX::systemFocusedElement();
    return focused && AX::pidOf(*focused) == focusPID;
}

// Names the variant that a read would get now, with the same keys as servedPlainText but judged by
// wantsRich() and not by the last write.
QString PasteController::providedVariant() const
{
    if (wantsRich())
        return QStringLiteral("rich");
    if (const auto found = target(frontBundleID()))
        return QStringLiteral("target:") + found->name;
    return QStringLiteral("agent");
}

void PasteController::sendPasteKeystroke()
{
    if (!pastesIntoTerminal()) {
        AX::sendPasteKeystroke();
        return;
    }
    platform::InputEvents& events = platform::inputEvents();
    if (Clipboard::primarySelectionTerminals().contains(frontBundleID())) {
        // Must come before the keystroke, because Shift-Insert in these terminals takes the
        // primary selection and not the clipboard.
        m_pasteboard.offerAsPrimarySelection();
        events.postKeystroke(keycode::kInsert, modifier::kShift);
        return;
    }
    // Other terminals, a code editor's terminal pane among them, paste with Shift added to the
    // chord (Control-Shift-V on Linux).
    const std::uint16_t key =
        AX::keyCodeForCharacter(
            [&events](std::uint16_t code) { return events.characterOfKey(code, 0); },
            QStringLiteral("v"))
            .value_or(AX::kFallbackPasteKey);
    // The key is looked up by the character it types, so the chord also works on layouts where "v"
    // sits elsewhere; the fallback code serves when no key yields it.
    events.postKeystroke(key, events.pasteModifier() | modifier::kShift);
}

// Sends the paste and sets up all that follows it. It returns false only if the aim was lost, and
// then nothing has been typed. The bookkeeping for reads is reset before the keystroke and the
// diagnosis of where it landed comes after, so that the probing does not delay the paste.
bool PasteController::pressPaste(const std::optional<PasteTarget>& target, Blindness blindness,
                                 std::optional<qint64> expectedPID, std::optional<qint64> focusPID,
                                 const std::optional<AX::InsertionContext>& context,
                                 RecordingDiag* diag)
{
    if (!isStillAimed(expectedPID, focusPID)) {
        abandonPaste();
        return false;
    }
    // Tells whether the pasteboard was ours before this call took it back, and goes into the
    // diagnostics as such.
    const bool owned = preparePasteboard(blindness).owned;
    // Captured before the keystroke, since the paste itself or the user may move the focus
    // afterwards.
    m_webFocusAtPaste =
        target && Clipboard::isWebOrTry(target->name) ? AX::focusedElement() : std::nullopt;
    const qint64 front = frontPID().value_or(0);
    const std::uint64_t flags = platform::inputEvents().physicalModifierFlags() & kKeystrokeFlags;
    // Taken before the keystroke, so a read that the keystroke triggers never seems older than the
    // attempt.
    const double at = now();
    PasteAttempt attempt{.at = at, .pid = front};
    if (context && context->element) {
        attempt.element = context->element;
        attempt.value = context->value;
    }
    m_lastPasteAt = at;
    // The process expected to read is the one that owns the field, which can differ from the front
    // process. The front process stands in when there is no element or its owner cannot be read,
    // and 0 stands for no front application.
    m_expectedReader = attempt.element ? AX::pidOf(*attempt.element) : std::nullopt;
    if (!m_expectedReader && front != 0)
        m_expectedReader = front;
    // Cleared ahead of the keystroke so that only reads after this point are counted for this
    // paste.
    m_otherReads = 0;
    m_lastPastedAgentVersion = providedVariant() == QStringLiteral("agent");
    m_readTypesSincePaste.clear();
    sendPasteKeystroke();

    // Where the keystroke went: the focused field's process (the context's field, else the web
    // focus read at the paste) and the topmost window's owner.
    QString focusApp = QStringLiteral("unknown");
    if (const std::optional<platform::AXElement> focused =
            attempt.element ? attempt.element : m_webFocusAtPaste) {
        const std::optional<qint64> owner = AX::pidOf(*focused);
        // A field in another process still counts as ours if it is the focus process that the
        // caller named. An owner that cannot be read matches neither and gives "other".
        const bool ours = owner == front || (expectedPID && focusPID && owner == focusPID);
        focusApp = ours ? QStringLiteral("agent") : QStringLiteral("other");
    }
    const std::optional<qint64> top =
        probeWindows(platform::windowList().windows(), QCoreApplication::applicationPid());
    const QString topWindow = !top            ? QStringLiteral("none")
                              : *top == front ? QStringLiteral("agent")
                                              : QStringLiteral("other");
    // Only a definite "other" marks the paste as having gone elsewhere; "unknown" and "none" do
    // not.
    attempt.elsewhere = focusApp == QLatin1String("other") || topWindow == QLatin1String("other");
    m_lastAttempt = attempt;
    if (diag) {
        // Linux has one modifier state for the device and the session.
        diag->set(QStringLiteral("paste_mods_hid"), AX::modifierNames(flags));
        diag->set(QStringLiteral("paste_mods_session"), AX::modifierNames(flags));
        diag->set(QStringLiteral("paste_focus_app"), focusApp);
        diag->set(QStringLiteral("paste_top_window"), topWindow);
        diag->set(QStringLiteral("paste_owned"), owned);
    }

    // The notice about images left out is shown once until m_webTextHinted is reset, however often
    // the text is pasted.
    if (target && target->name == Clipboard::kWebText && !m_webTextHinted) {
        m_webTextHinted = true;
        noteImagesNotPasted();
    }
    if (m_focusOwnerOverride)
        noteNotificationPaste(kNotificationPasteEnds);
    std::weak_ptr<PasteController> weak = weak_from_this();
    if (!m_affix.first.isEmpty() || !m_affix.second.isEmpty() || m_dropFooter || m_oneLine) {
        // The shaping is for this paste only: a later manual paste gets the whole content.
        mainExecutor().postAfter(kShapingLifetime, [weak] {
            const auto self = weak.lock();
            if (!self)
                return;
            // The text is built at read time, so clearing this right after the keystroke would
            // strip the shaping from the very paste it was meant for. Hence the delay of 0.8 s,
            // and the rewrite after it so that later reads come from a fresh item.
            self->m_affix = {};
            self->m_dropFooter = false;
            self->m_oneLine = false;
            if (self->owns())
                self->writePasteboard(Transient::keep);
        });
    }
    // The keystroke above has delivered only the text. Further steps or separate files are pasted
    // by startSteps, which keeps m_autoPasting set until the sequence ends.
    if (target && m_mode.kind == Mode::Kind::combined &&
        (target->steps.size() > 1 || !target->files.isEmpty())) {
        forgetOwnPaste();
        startSteps(*target, blindness, 0);
        return true;
    }
    rememberOwnPaste(front);
    // With no sequence to follow, the paste counts as running for another half second, which also
    // holds off the removal of the transient mark.
    mainExecutor().postAfter(kAutoPastingAfterSingleStep, [weak] {
        if (const auto self = weak.lock())
            self->m_autoPasting = false;
    });
    return true;
}

// Ends the override that makes the notification count as the front application, after which the
// real one decides the variant again. The saved generation lets targetKind go on reporting
// "notification" for this content once the override is gone.
void PasteController::noteNotificationPaste(Seconds delay)
{
    m_notificationPasteGen = m_contentGen;
    const int generation = m_contentGen;
    std::weak_ptr<PasteController> weak = weak_from_this();
    mainExecutor().postAfter(delay, [weak, generation] {
        const auto self = weak.lock();
        // New content or an override already dropped means that this call belongs to an earlier
        // paste.
        if (!self || self->m_contentGen != generation || !self->m_focusOwnerOverride)
            return;
        self->m_focusOwnerOverride.reset();
        self->rewriteIfOwned();
    });
}

// Undoes the preparation of a paste that was not sent. Without shaping the item already serves the
// full content, so no rewrite is made.
void PasteController::abandonPaste()
{
    m_autoPasting = false;
    if (m_affix.first.isEmpty() && m_affix.second.isEmpty() && !m_dropFooter && !m_oneLine)
        return;
    m_affix = {};
    m_dropFooter = false;
    m_oneLine = false;
    if (owns())
        writePasteboard(Transient::keep);
}

// Runs the continuation `settle` after the target's read, or at the read timeout when no read
// came. A blind paste keeps waiting for a late read until 9.8 s after its keystroke. The
// continuation runs at most once, and never once a newer wait (or content) began.
void PasteController::awaitRead(double keystrokeAt, Blindness blindness, Seconds settle,
                                Seconds timeout, std::function<void()> continuation)
{
    // Raising the number retires every earlier wait: their callbacks compare it with their own
    // copy and stop.
    const int wait = ++m_readWaitID;
    const bool blind = blindness == Blindness::blind;
    m_blindPending = blind;
    std::weak_ptr<PasteController> weak = weak_from_this();
    // Both flags are shared by the callbacks below. One blocks a second run of the continuation,
    // the other records that a read came, so the timeout can tell the two cases apart.
    auto ran = std::make_shared<bool>(false);
    auto seen = std::make_shared<bool>(false);
    auto runOnce = [weak, wait, ran, blind, continuation] {
        const auto self = weak.lock();
        if (!self || *ran || self->m_readWaitID != wait)
            return;
        *ran = true;
        if (blind)
            self->m_blindPending = false;
        continuation();
    };
    auto afterSettle = [runOnce, settle] { mainExecutor().postAfter(settle, runOnce); };
    // The read may have come between the keystroke and this call. No further one need follow, so
    // only the settle time is left to wait.
    if (m_genuineReadAt >= keystrokeAt) {
        afterSettle();
        return;
    }
    m_waitingRead = [seen, afterSettle] {
        *seen = true;
        afterSettle();
    };
    // Counted from the keystroke, not from now: with a keystroke at 50.0, a timeout of 0.6 and the
    // time at 50.2, 0.4 s remain. A timeout already passed gives 0.
    const double remaining = std::max(0.0, keystrokeAt + timeout.count() - now());
    mainExecutor().postAfter(
        Seconds(remaining), [weak, wait, seen, blind, keystrokeAt, runOnce, afterSettle] {
            const auto self = weak.lock();
            if (!self || self->m_readWaitID != wait)
                return;
            // A normal paste goes on here with or without a read. If a read came and its settle
            // time is still running, the continuation runs now and the later call finds *ran set.
            if (!blind || *seen) {
                if (!*seen)
                    self->m_waitingRead = nullptr;
                runOnce();
                return;
            }
            // No read of the blind paste so far, so it stops counting as running, but a late read
            // can still revive it. For a keystroke at 50.0 the first timeout falls at 51.8 and the
            // listening ends at 59.8.
            self->m_autoPasting = false;
            const double deadline = keystrokeAt + kLateBlindReadSeconds;
            self->m_waitingRead = [weak, wait, seen, deadline, afterSettle] {
                const auto late = weak.lock();
                if (!late || late->m_readWaitID != wait || now() >= deadline)
                    return;
                *seen = true;
                // The late read resumes the sequence, so the paste counts as running again before
                // its next step.
                late->m_autoPasting = true;
                afterSettle();
            };
            mainExecutor().postAfter(Seconds(std::max(0.0, deadline - now())), [weak, wait, seen] {
                const auto late = weak.lock();
                if (!late || late->m_readWaitID != wait || *seen)
                    return;
                // The time for a late read is over. Clearing m_blindPending keeps a later change
                // of application from voiding a sequence that has already ended.
                late->m_waitingRead = nullptr;
                late->m_blindPending = false;
            });
        });
}

// Continues after the first paste, which has delivered the combined item. A target with fewer than
// two steps gets its files in one more paste; any other goes on from step 1, since the combined
// item stood for step 0. `elapsed` moves the start back for a caller that joins some time after
// the keystroke.
void PasteController::startSteps(const PasteTarget& target, Blindness blindness, double elapsed)
{
    m_autoPasting = true;
    const double keystrokeAt = now() - elapsed;
    // Copied now because the controller's own later writes also move m_changeCount; the guard uses
    // the difference to notice them.
    const qint64 capturedCount = m_changeCount;
    const std::optional<qint64> capturedFront = frontPID();
    const bool blind = blindness == Blindness::blind;
    std::weak_ptr<PasteController> weak = weak_from_this();
    // A blind paste goes on only while nothing rewrote the pasteboard and the front is the same.
    auto guard = [weak, blind, capturedCount, capturedFront] {
        const auto self = weak.lock();
        // For a normal paste this asks only that the controller still exists. The stricter checks
        // apply to a blind one, which may go on many seconds later.
        return self &&
               (!blind || (self->m_changeCount == capturedCount && frontPID() == capturedFront));
    };
    const Seconds firstWait = blind ? kBlindFirstReadWait : kFirstReadWait;
    if (target.steps.size() < 2) {
        awaitRead(keystrokeAt, blindness, kAfterReadSingleStep, firstWait, [weak, target, guard] {
            const auto self = weak.lock();
            if (!self)
                return;
            // Switching to files replaces the pasteboard, so it must still be ours and the front
            // application must still lead to the same target.
            if (!guard() || !self->owns() || !self->sameTarget(target.name)) {
                self->m_autoPasting = false;
                return;
            }
            self->filesStep(target);
        });
        return;
    }
    const bool web = Clipboard::isWebOrTry(target.name);
    if (web) {
        // A new number makes callbacks of an earlier web sequence recognisable as outdated.
        ++m_webVerifyID;
        m_webSequenceAt = now();
    }
    // The focused site is saved here, since m_focusKey may change while the read is awaited.
    const std::optional<QString> host = m_focusKey;
    awaitRead(keystrokeAt, blindness, web ? kAfterReadWeb : kAfterReadSequence, firstWait,
              [weak, target, guard, web, host] {
                  const auto self = weak.lock();
                  if (!self)
                      return;
                  if (!guard()) {
                      self->m_autoPasting = false;
                      return;
                  }
                  if (web)
                      self->webFirstStep(target, host);
                  else
                      self->runStep(target, 1);
              });
}

// Replaces the text with the target's files, pastes them together, and puts the combined content
// back a second later.
void PasteController::filesStep(const PasteTarget& target)
{
    m_affix = {};
    m_pasteboard.clearContents();
    m_fileForItem.clear();
    std::vector<platform::PasteboardItem> items;
    // The address of each file is stored in its item directly, so no provider is involved and
    // provideData can refuse requests in this mode.
    for (const QString& file : target.files)
        items.push_back(
            platform::PasteboardItem{.data = {{Type::kFileURL, Clipboard::uriList({file})}}});
    m_pasteboard.writeItems(std::move(items));
    // Mode and count are recorded before the keystroke, so that they already describe the files
    // when the target reads them.
    m_mode = Mode::files(target.name);
    m_changeCount = m_pasteboard.changeCount();
    scheduleRestore();
    sendPasteKeystroke();
    std::weak_ptr<PasteController> weak = weak_from_this();
    const Mode written = m_mode;
    mainExecutor().postAfter(kFilesPutBack, [weak, written] {
        const auto self = weak.lock();
        if (!self)
            return;
        self->m_autoPasting = false;
        // The content goes back only if these same files are still on the pasteboard. Anything
        // written since, by us or by another application, is left in place.
        if (self->m_mode == written && self->m_pasteboard.changeCount() == self->m_changeCount)
            self->writePasteboard(Transient::keep);
    });
}

// Checks that the sequence may go on and pastes step `index`; pasteStep then calls it again with
// the next index. An index past the last step is the normal end.
void PasteController::runStep(const PasteTarget& target, int index)
{
    // Someone else wrote to the pasteboard, so the sequence stops without a rewrite that would
    // destroy their content.
    if (m_pasteboard.changeCount() != m_changeCount) {
        m_autoPasting = false;
        return;
    }
    // The mode must be the one left by the previous step: the combined item before step 1, and
    // step 2 before step 3. Any other mode means that something else took over.
    const Mode expected = index == 1 ? Mode::combined() : Mode::ofStep(target.name, index - 1);
    if (m_mode != expected) {
        m_autoPasting = false;
        return;
    }
    if (index >= int(target.steps.size())) {
        m_autoPasting = false;
        // All steps are done, so the pasteboard gets the whole result back for a later manual
        // paste.
        writePasteboard(Transient::keep);
        if (Clipboard::isWebOrTry(target.name))
            verifyWebPaste(target);
        return;
    }
    // The user has moved to another target. The rest is dropped, and the whole content is restored
    // so that a paste there does not get a lone step.
    if (!sameTarget(target.name)) {
        m_autoPasting = false;
        writePasteboard(Transient::keep);
        return;
    }
    const PasteStep& step = target.steps[std::size_t(index)];
    if (step.kind != PasteStep::Kind::image) {
        pasteStep(target, index, std::nullopt);
        return;
    }
    // These three numbers identify the sequence. They are copied because the image is loaded on
    // another queue, and a new wait, content or web sequence may begin meanwhile.
    const int wait = m_readWaitID;
    const int generation = m_contentGen;
    const int verify = m_webVerifyID;
    std::weak_ptr<PasteController> weak = weak_from_this();
    const QString image = step.files.value(0);
    // From the second image on, the web field is looked at first: the user may have moved on.
    const bool probe = index > 1 && Clipboard::isWebOrTry(target.name);
    // Probing the field and reading the file can be slow, so both run off the main executor. The
    // controller is touched only after posting back to it.
    m_imageQueue->post([weak, target, index, image, wait, generation, verify, expected, probe] {
        const std::optional<AX::WebImageProbe> field =
            probe ? AX::probeWebImageField(AX::WebProbeDepth::quick) : std::nullopt;
        const std::optional<QByteArray> png = Clipboard::pngData(image);
        mainExecutor().post([weak, target, index, png, wait, generation, verify, expected, probe,
                             field] {
            const auto self = weak.lock();
            if (!self)
                return;
            // Outdated results return without cleaning up, because the state now belongs to
            // whatever replaced this sequence. Only a sequence that is still current is aborted
            // below.
            if (!self->stepsStillCurrent(wait, generation, verify))
                return;
            if (self->m_mode != expected || !self->sameTarget(target.name)) {
                self->abortSteps();
                return;
            }
            const std::optional<AX::AXElement> before =
                self->m_webProbe ? std::optional(self->m_webProbe->focus) : std::nullopt;
            // An image that cannot be read, or a field that no longer passes the check, ends the
            // sequence, and the images are then offered in a notice.
            if (!png || (probe && AX::webStepVerdict(before, field) != AX::WebStepVerdict::paste)) {
                self->abortSteps();
                self->noteImagesNotPasted();
                return;
            }
            self->pasteStep(target, index, png);
        });
    });
}

// Puts a single step on the pasteboard with lazy types; provideStep supplies the bytes by way of
// m_mode, m_stepImage and m_fileForItem. All three must therefore be set before the keystroke that
// follows.
void PasteController::writeStep(const PasteTarget& target, int index, std::optional<QByteArray> png)
{
    const PasteStep& step = target.steps.at(std::size_t(index));
    m_pasteboard.clearContents();
    m_fileForItem.clear();
    std::weak_ptr<PasteController> weak = weak_from_this();
    const platform::PasteboardProvider provider =
        [weak](const platform::PasteboardRequest& request) -> std::optional<QByteArray> {
        const auto self = weak.lock();
        return self ? self->provideData(request) : std::nullopt;
    };
    // Every item of a step carries the transient mark: clipboard managers keep none of them.
    const QMap<QString, QByteArray> mark{{Type::kTransient, QByteArray()}};
    std::vector<platform::PasteboardItem> items;
    switch (step.kind) {
    case PasteStep::Kind::text:
        items.push_back({.lazyTypes = {Type::kString}, .data = mark, .provider = provider});
        break;
    case PasteStep::Kind::files:
        for (qsizetype i = 0; i < step.files.size(); ++i)
            items.push_back({.lazyTypes = {Type::kFileURL}, .data = mark, .provider = provider});
        break;
    case PasteStep::Kind::image:
        // Kept in the controller since the provider returns it only on request. The next combined
        // write or an abort releases it.
        m_stepImage = std::move(png);
        items.push_back({.lazyTypes = {Type::kPng}, .data = mark, .provider = provider});
        break;
    }
    const auto ids = m_pasteboard.writeItems(std::move(items));
    if (step.kind == PasteStep::Kind::files) {
        // Ids come back in the order of the items, so position i links each id to its file.
        for (std::size_t i = 0; i < ids.size(); ++i)
            m_fileForItem.insert(ids[i], step.files.value(qsizetype(i)));
    }
    // From here on reads are answered from this step, and runStep expects exactly this mode before
    // it moves to the next one.
    m_mode = Mode::ofStep(target.name, index);
    m_changeCount = m_pasteboard.changeCount();
    scheduleRestore();
}

void PasteController::pasteStep(const PasteTarget& target, int index, std::optional<QByteArray> png)
{
    const bool isText = target.steps.at(std::size_t(index)).kind == PasteStep::Kind::text;
    // Has to be done before png is moved into writeStep. The latest probe gives the field if there
    // is one, else the focus noted at the first paste.
    if (png)
        m_lastImageField = m_webProbe ? std::optional(m_webProbe->focus) : m_webFocusAtPaste;
    writeStep(target, index, std::move(png));
    const double keystrokeAt = now();
    sendPasteKeystroke();
    std::weak_ptr<PasteController> weak = weak_from_this();
    // The wait is a normal one even in a sequence that began blind, so an unread step delays the
    // next by its timeout but does not stop it. Files and images get longer times than text.
    awaitRead(keystrokeAt, Blindness::normal, isText ? kTextStepSettle : kFileStepSettle,
              isText ? kTextStepTimeout : kFileStepTimeout, [weak, target, index] {
                  if (const auto self = weak.lock())
                      self->runStep(target, index + 1);
              });
}

// Stops a running sequence. The combined content is restored only if a step or the files are still
// on our pasteboard; if it is there already, or another application has written since, nothing is
// written.
void PasteController::abortSteps()
{
    m_autoPasting = false;
    m_webProbe.reset();
    m_stepImage.reset();
    const bool partial = m_mode.kind == Mode::Kind::files || m_mode.kind == Mode::Kind::step;
    if (partial && m_pasteboard.changeCount() == m_changeCount)
        writePasteboard(Transient::keep);
}

void PasteController::noteImagesNotPasted()
{
    // The files come from the web target that holds the images, whichever target was pasted into.
    // Without such a target the list is empty and offerImages shows nothing.
    const auto web = std::find_if(m_targets.begin(), m_targets.end(),
                                  [](const PasteTarget& t) { return t.name == Clipboard::kWeb; });
    offerImages(L(QStringLiteral("paste.imagesNotPasted")),
                web == m_targets.end() ? QStringList() : web->files);
}

void PasteController::offerImages(const QString& text, const QStringList& files)
{
    if (!files.isEmpty())
        m_imagesNotice(text, files);
}

} // namespace quillon
