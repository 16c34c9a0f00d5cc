// The automatic paste: the checks and shaping before the keystroke, the wait for the user's
// modifiers, the Delete presses that finish off an earlier paste's footer, then the keystroke.
#include "paste/PasteController.h"

#include "accessibility/AX.h"
#include "accessibility/EditorPane.h"
#include "accessibility/FocusProbe.h"
#include "accessibility/PasteKeystroke.h"
#include "core/Clock.h"
#include "core/Text.h"
#include "paste/BlindPaste.h"
#include "paste/ClipApps.h"
#include "paste/ClipNotes.h"
#include "paste/Clipboard.h"
#include "paste/Payloads.h"
#include "platform/InputEvents.h"
#include "platform/KeyCodes.h"
#include "platform/Workspace.h"
#include "services/RecordingDiag.h"
#include "services/SessionStore.h"

namespace quillon {

namespace {

constexpr Seconds kModifierWaitLimit{0.8};
// Asked for on each side of the caret when shaping the paste. The steadiness poll reads only the
// 200 units before the caret, since the Delete presses change nothing after it.
constexpr qint64 kContextUnits = 4000;
constexpr qint64 kSteadyTextUnits = 200;
constexpr Seconds kSteadyPoll{0.05};
// How long the field gets to settle after the first round of Delete presses; the second, shorter
// limit follows the corrective round. At one poll per 0.05 s, 0.8 s allows about 16 polls.
constexpr double kFirstSettleSeconds = 0.8;
constexpr double kSecondSettleSeconds = 0.5;

// Scans the list of running applications, so a process that is not in it gives nullopt.
std::optional<QString> bundleIdOf(qint64 pid)
{
    for (const platform::RunningApplication& app : platform::workspace().runningApplications()) {
        if (app.pid == pid)
            return app.bundleId;
    }
    return std::nullopt;
}

// Delete presses (backspace on a PC keyboard) with no modifiers.
void pressDelete(int count)
{
    platform::InputEvents& events = platform::inputEvents();
    for (int press = 0; press < count; ++press)
        events.postKeystroke(keycode::kDeleteKey, 0);
}

using SteadyText = std::function<void(std::optional<QString> beforeCaret)>;

// Polls the text before the caret every 0.05 s until two polls in a row read the same text,
// or the deadline (uptime) has passed; gives the last text read.
void waitForSteadyText(std::optional<QString> previous, double deadline, SteadyText then)
{
    // Each poll queues the next one instead of looping, so the main thread stays free between
    // reads. Starting from nullopt it takes at least two polls: "ab" read at 0.05 s has nothing to
    // match, and "ab" again at 0.10 s ends the wait.
    mainExecutor().postAfter(kSteadyPoll, [previous, deadline, then] {
        const auto context =
            AX::insertionContext(kSteadyTextUnits, 0, AX::PlaceholderCheck::skip, nullptr);
        const std::optional<QString> text =
            context ? std::optional(context->rawBefore) : std::nullopt;
        // Two failed reads in a row do not count as steady. A field that cannot be read runs to
        // the deadline and hands nullopt to the callback.
        if (text && previous && *text == *previous) {
            then(text);
            return;
        }
        if (currentClock().uptime() < deadline) {
            waitForSteadyText(text, deadline, then);
            return;
        }
        then(text);
    });
}

// Asks for no text on either side of the caret; used just before the keystroke, when the context
// read earlier may be out of date.
std::optional<AX::InsertionContext> freshContext()
{
    return AX::insertionContext(0, 0, AX::PlaceholderCheck::skip, nullptr);
}

} // namespace

// The state of one automatic paste. The callbacks of the modifier wait and of the settling polls
// share it, so it lives on after autoPaste has returned.
struct PasteController::PasteRun
{
    Blindness blindness = Blindness::normal;
    // The two process ids describe where the paste is aimed. They are checked before any shaping
    // and handed to pressPaste again at the end.
    std::optional<qint64> expectedPID;
    std::optional<qint64> focusPID;
    // The front application at the hand-over to the modifier wait.
    std::optional<qint64> handOverFront;
    std::optional<PasteTarget> target;
    std::shared_ptr<RecordingDiag> diag;
    std::function<void(bool)> completion;
    // Limited to the modifiers that are waited for. Zero means none was held at the start, and
    // then no modifier diagnostics are written.
    std::uint64_t flagsAtStart = 0;
    // The content this paste delivers; a newer content makes the run stale.
    int contentGen = 0;
    int deleteCount = 0;
    // The insertion context read before the wait, and the old footer line the Delete presses
    // are meant to remove.
    std::optional<AX::InsertionContext> context;
    QString oldFooter;

    // Reports the outcome to the caller; a run without a completion callback is allowed.
    void complete(bool sent) const
    {
        if (completion)
            completion(sent);
    }
};

// Once the pasteboard holds something else, a rewrite would overwrite it, so changed shaping
// reaches the pasteboard only while it is still owned.
void PasteController::rewriteIfOwned()
{
    if (owns())
        writePasteboard(Transient::keep);
}

// A focus in a notification's reply panel of another process: the panel stands in for the
// front application, so it gets the plain text.
void PasteController::noteFocusOwner(std::optional<qint64> expectedPID,
                                     std::optional<qint64> focusPID)
{
    // Stays empty unless the focus is in a notification process, so a later paste into an ordinary
    // window also clears an override left by an earlier one.
    std::optional<QString> owner;
    if (focusPID && focusPID != expectedPID) {
        const std::optional<QString> bundleId = bundleIdOf(*focusPID);
        if (bundleIDMatches(bundleId, BlindPaste::notificationUI()))
            owner = bundleId;
    }
    if (owner == m_focusOwnerOverride)
        return;
    m_focusOwnerOverride = owner;
    rewriteIfOwned();
}

bool PasteController::joinsIntoOneLine(bool plainContent, const std::optional<QString>& targetName,
                                       bool rich, bool terminal)
{
    return !terminal && (plainContent || targetName == Clipboard::kWebText || rich);
}

// An editor counts as a terminal only while its terminal pane has the focus. The pane is queried
// only when the front application is one of those editors.
bool PasteController::pastesIntoTerminal() const
{
    const QString front = frontBundleID();
    return Clipboard::terminalApps().contains(front) ||
           (Clipboard::ideApps().contains(front) &&
            AX::focusedEditorPane() == AX::EditorPane::terminal);
}

void PasteController::refreshFocusKeyForPaste()
{
    const auto front = platform::workspace().frontApplication();
    if (!front || !Clipboard::usesFocusKey(front->bundleId))
        return;
    // Here the focus is read again only if there are targets and the stored key belongs to another
    // process. The variant is refreshed either way.
    if (Clipboard::isChatGPTApp(front->bundleId)) {
        if (!m_targets.empty() && m_focusKeyPID != front->pid)
            m_focusKey = chatGPTKey(front->pid, m_focusKeyReader(front->bundleId, front->pid));
        refreshVariant();
        return;
    }
    const FocusKeyRead read = m_focusKeyReader(front->bundleId, front->pid);
    // A failed read leaves the previous key, single-line flag and variant as they were.
    if (!read.key)
        return;
    m_focusKey = read.key;
    m_focusSingleLine = read.singleLine;
    refreshVariant();
}

// Shapes the content for the focused field, then hands over to the modifier wait and returns. The
// keystroke comes later through runPasteStep, so the completion usually runs after this call has
// ended.
void PasteController::autoPaste(Blindness blindness, std::optional<qint64> expectedPID,
                                std::optional<qint64> focusPID, std::shared_ptr<RecordingDiag> diag,
                                std::function<void(bool)> completion)
{
    // Refused before any member changes, so a paste that has lost its aim leaves the pasteboard
    // and the shaping untouched.
    if (!isStillAimed(expectedPID, focusPID)) {
        if (completion)
            completion(false);
        return;
    }
    noteFocusOwner(expectedPID, focusPID);
    refreshFocusKeyForPaste();
    auto run = std::make_shared<PasteRun>();
    run->blindness = blindness;
    run->expectedPID = expectedPID;
    run->focusPID = focusPID;
    run->target = target(frontBundleID());
    run->diag = std::move(diag);
    run->contentGen = m_contentGen;
    m_pasteDiag = run->diag;
    run->completion = std::move(completion);
    // While this is set, handleKeyDown does not take a paste chord for the user's own paste.
    m_autoPasting = true;

    // A terminal pastes the text as it is.
    const bool terminal = pastesIntoTerminal();
    // Spacing or a dropped footer can be left over from an earlier paste into another field. The
    // pasteboard is rewritten only if there is something to undo.
    if (terminal && (!m_affix.first.isEmpty() || !m_affix.second.isEmpty() || m_dropFooter)) {
        m_affix = {};
        m_dropFooter = false;
        rewriteIfOwned();
    }
    const bool joinable = joinsIntoOneLine(
        m_targets.empty() && !m_rich, run->target ? std::optional(run->target->name) : std::nullopt,
        wantsRich(), terminal);
    // The accessibility query comes last, so it is made only when the other conditions hold. The
    // result must be stored before shapeAroundCaret, because shapedText reads m_oneLine.
    const bool oneLine = owns() && joinable && AX::focusIsTextRoleInFrontApp();
    if (oneLine != m_oneLine) {
        m_oneLine = oneLine;
        rewriteIfOwned();
    }
    // A multi-step target's steps deliver the text themselves.
    const bool multiStep =
        run->target && run->target->steps.size() > 1 && !Clipboard::isWebOrTry(run->target->name);
    if (owns() && !terminal && !multiStep) {
        run->context = AX::insertionContext(kContextUnits, kContextUnits,
                                            AX::PlaceholderCheck::check, run->diag.get());
        // If the field cannot be read, the remembered last paste stands in for the text before the
        // caret. It affects spacing and footer only: the returned press count is ignored and
        // run->context stays empty.
        if (run->context)
            run->deleteCount = shapeAroundCaret(run->target, *run->context, run->oldFooter);
        else if (const std::optional<AX::InsertionContext> own = ownPasteBeforeCaret())
            shapeAroundCaret(run->target, *own, run->oldFooter);
    }

    // Taken after the accessibility reads, right before the wait, and compared again before each
    // round of Delete presses.
    run->handOverFront = frontPID();
    run->flagsAtStart = platform::inputEvents().physicalModifierFlags() & AX::kWaitedModifiers;
    // The wait does not keep the controller alive. If it is gone when the wait ends, the run still
    // answers its caller with false.
    std::weak_ptr<PasteController> weak = weak_from_this();
    AX::pasteWhenModifiersReleased(now(), kModifierWaitLimit.count(),
                                   [weak, run](std::int64_t waitedMs, std::uint64_t flagsLeft) {
                                       if (const auto self = weak.lock())
                                           self->runPasteStep(run, waitedMs, flagsLeft);
                                       else
                                           run->complete(false);
                                   });
}

// The footer, spacing and footer-dropping of this paste, from the text around the caret.
// Gives the number of Delete presses that remove an earlier paste's footer line.
int PasteController::shapeAroundCaret(const std::optional<PasteTarget>& chosen,
                                      const AX::InsertionContext& context, QString& oldFooter)
{
    const bool rich = wantsRich();
    const QString guide = guideLink();
    const std::optional<QString> note =
        chosen ? Clipboard::trailingNote(chosen->text) : std::nullopt;
    // With a target, the footer is the note at the end of its text. Without one, it is the guide
    // link in the last paragraph of the agent text.
    const bool hasFooter =
        chosen ? note.has_value() : Clipboard::lastParagraph(m_agentText).contains(guide);
    QStringList candidates;
    // An old footer is removed only when this paste brings a footer of its own to replace it. Rich
    // content never leads to Delete presses.
    if (!rich && hasFooter)
        candidates = chosen ? Clipboard::noteFamily(*note) : QStringList{guide};

    // An earlier paste's footer as the last line before the caret goes, one Delete per
    // character; a line whose characters are not single scalars is left alone.
    int deleteCount = 0;
    // The first candidate that matches a line ends the search, even if that line turns out not to
    // be deletable.
    for (const QString& candidate : candidates) {
        const std::optional<QString> line = Clipboard::noteLine(context.rawBefore, candidate);
        if (!line)
            continue;
        // Not in the field that last took images: they sit after the old footer.
        const bool imageField =
            m_lastImageField && context.element && *context.element == *m_lastImageField;
        // One press is counted per visible character. An "e" followed by a combining accent is one
        // grapheme but two scalars, so a line containing it fails this test.
        if (Clipboard::isNoteLine(*line) && !imageField &&
            text::graphemeCount(*line) == Clipboard::scalarCount(*line)) {
            oldFooter = *line;
            deleteCount = int(text::graphemeCount(*line));
        }
        break;
    }
    const QString raw = Clipboard::trimTrailingWhitespace(context.rawBefore);
    // Spacing is judged on the text as it will stand after the presses: "Hi.\nNote" with the
    // footer "Note" becomes "Hi.\n". The cut uses size(), in UTF-16 units, and not deleteCount,
    // since an emoji can be one press but two units.
    const QString base = deleteCount > 0
                             ? text::stripZeroWidth(raw.left(raw.size() - oldFooter.size()))
                             : context.before;

    bool drop = false;
    // The other way to avoid two footers: if no old one is being deleted but the text around the
    // caret already contains one, this paste leaves its own out. Deleting and dropping never
    // happen together.
    if (deleteCount == 0 && !rich) {
        const QString whole = base + context.after;
        if (chosen && note) {
            const QStringList variants = Clipboard::noteVariants(*note);
            drop = std::any_of(variants.begin(), variants.end(), [&whole](const QString& variant) {
                return whole.contains(variant);
            });
        } else if (!chosen) {
            drop = whole.contains(guide);
        }
    }

    const QString pasted = shapedText(chosen, drop);
    // An image makes the paste a block even when its text has no line break.
    const bool multiline = pasted.contains(u'\n') || (m_rich && m_rich->hasImage());
    const auto [before, after] = Clipboard::caretNeighbours(base, context.after);
    const auto shaped =
        Clipboard::affix(pasted, before, after,
                         multiline ? Clipboard::PasteShape::block : Clipboard::PasteShape::inline_);
    // The pasteboard is rewritten only on a change, and after both members are set.
    if (shaped != m_affix || drop != m_dropFooter) {
        m_affix = shaped;
        m_dropFooter = drop;
        rewriteIfOwned();
    }
    return deleteCount;
}

// Gives the text without the spacing affix, so that the affix can be worked out from it. Rich
// content is represented by its text, or by its fallback if it has none.
QString PasteController::shapedText(const std::optional<PasteTarget>& chosen, bool dropFooter) const
{
    QString pasted;
    if (wantsRich()) {
        pasted = m_rich ? Clipboard::textOnly(*m_rich) : QString();
        if (pasted.isEmpty() && m_rich)
            pasted = m_rich->fallback;
    } else if (chosen) {
        pasted = chosen->text;
        const std::optional<QString> note = Clipboard::trailingNote(chosen->text);
        // The note is cut only if it really ends the text; "Done.\n\nNote" becomes "Done.".
        // trimmed() also strips whitespace at the start.
        if (dropFooter && note && pasted.endsWith(*note))
            pasted = pasted.chopped(note->size()).trimmed();
    } else {
        pasted = agentPaste(dropFooter);
    }
    // Joining comes last, because the footer is recognised while the text still has its line
    // breaks.
    return m_oneLine ? Clipboard::joinIntoOneLine(pasted) : pasted;
}

void PasteController::runPasteStep(std::shared_ptr<PasteRun> run, std::int64_t waitedMs,
                                   std::uint64_t flagsLeft)
{
    // A newer result owns the pasteboard and the keys now.
    if (run->contentGen != m_contentGen) {
        run->complete(false);
        return;
    }
    if (run->diag && run->flagsAtStart != 0) {
        run->diag->set(QStringLiteral("paste_mods"), AX::modifierNames(run->flagsAtStart));
        run->diag->set(QStringLiteral("paste_mods_wait_ms"), waitedMs);
        // Flags still set here mean the wait ended with those keys held down; the paste goes on
        // regardless.
        if (flagsLeft != 0)
            run->diag->set(QStringLiteral("paste_mods_left"), AX::modifierNames(flagsLeft));
    }
    if (run->deleteCount > 0) {
        deleteThenPaste(std::move(run));
        return;
    }
    std::optional<AX::InsertionContext> context = run->context;
    // After a real wait the caret may have moved, so the context is read again. With no wait the
    // first reading is reused, and a field that could not be read is not tried again.
    if (waitedMs > 0 && context)
        context = freshContext();
    finishPasteStep(run, context);
}

// The Delete presses go only while the front application is the hand-over's and the focused
// element is still the field that was read; the field's text settles between the presses.
void PasteController::deleteThenPaste(std::shared_ptr<PasteRun> run)
{
    std::weak_ptr<PasteController> weak = weak_from_this();
    auto stillThere = [weak, run] {
        const auto self = weak.lock();
        // A stale run stops without abandonPaste, since the controller's state now belongs to the
        // newer content.
        if (!self || run->contentGen != self->m_contentGen)
            return false;
        const std::optional<AX::AXElement> focused = AX::systemFocusedElement();
        // A missing element on either side counts as a different field, so no key is pressed on a
        // guess.
        const bool sameField =
            run->context && run->context->element && focused && *focused == *run->context->element;
        if (frontPID() == run->handOverFront && sameField)
            return true;
        self->abandonPaste();
        return false;
    };
    // Checked before each round of presses and before the paste, as the user can switch windows or
    // fields while the text settles.
    if (!stillThere()) {
        run->complete(false);
        return;
    }
    pressDelete(run->deleteCount);
    waitForSteadyText(std::nullopt, now() + kFirstSettleSeconds,
                      [weak, run, stillThere](std::optional<QString> beforeCaret) {
                          if (!stillThere()) {
                              run->complete(false);
                              return;
                          }
                          // The field may not have taken every press, so what is left of the old
                          // footer is counted from the text itself. If the text cannot be read,
                          // nothing more is deleted.
                          const int extra =
                              beforeCaret
                                  ? Clipboard::remainingDeletes(*beforeCaret, run->oldFooter)
                                  : 0;
                          if (extra == 0) {
                              if (const auto self = weak.lock())
                                  self->finishPasteStep(run, freshContext());
                              return;
                          }
                          pressDelete(extra);
                          // There is only one corrective round: the text read here is ignored, and
                          // the paste follows if the field is still the same.
                          waitForSteadyText(std::nullopt, now() + kSecondSettleSeconds,
                                            [weak, run, stillThere](std::optional<QString>) {
                                                if (!stillThere()) {
                                                    run->complete(false);
                                                    return;
                                                }
                                                if (const auto self = weak.lock())
                                                    self->finishPasteStep(run, freshContext());
                                            });
                      });
}

// Both routes, with and without Delete presses, end here, and the result of pressPaste becomes the
// caller's answer.
void PasteController::finishPasteStep(const std::shared_ptr<PasteRun>& run,
                                      const std::optional<AX::InsertionContext>& context)
{
    run->complete(pressPaste(run->target, run->blindness, run->expectedPID, run->focusPID, context,
                             run->diag.get()));
}

} // namespace quillon
