// Writing the combined item, taking the pasteboard back before a paste, the transient mark, and
// serving each representation when an application reads it.
#include "paste/PasteController.h"

#include "core/Clock.h"
#include "paste/BlindPaste.h"
#include "paste/ClipNotes.h"
#include "paste/Clipboard.h"
#include "paste/Payloads.h"

namespace quillon {

namespace {

namespace Type = platform::PasteboardType;

// A normal paste's transient mark goes this long after it, retried while a paste still runs.
constexpr Seconds kTransientLifetime{12};
constexpr Seconds kTransientRetry{3};
// The first attempt comes after 12 s and each later one 3 s after the last, so ten attempts end at
// 12 + 9 × 3 = 39 s.
constexpr int kTransientTries = 10;

} // namespace

// Offers the combined content as one item whose types are declared now and whose bytes are made in
// provideData when something reads them. What a reader gets therefore depends on the front
// application and the shaping at the moment of the read, not of the write.
double PasteController::writePasteboard(Transient transient)
{
    // With keep, the mark stays as the previous write left it.
    if (transient != Transient::keep)
        m_transientContent = transient == Transient::yes;
    m_stepImage.reset();
    m_restoreWork.cancel();
    // Remembered because the declared types are fixed by this write while wantsRich() can change
    // later; refreshVariant compares the two.
    m_writtenRich = wantsRich();
    // Nothing has been read from this write yet, which is how refreshVariant knows that no rewrite
    // is due.
    m_providedKey.reset();

    QStringList types;
    if (m_writtenRich && bundleIDMatches(frontBundleID(), BlindPaste::notificationUI()))
        types = {Type::kString};
    else if (m_writtenRich)
        types = {Type::kHtml, Type::kRtfd, Type::kString};
    else if (m_larkData)
        types = {Type::kString, Type::kWebCustomData};
    else
        types = {Type::kString};

    // The provider may be called long after this returns, so it holds the controller weakly and
    // answers nothing once the controller is gone.
    std::weak_ptr<PasteController> weak = weak_from_this();
    platform::PasteboardItem item{.lazyTypes = types,
                                  .provider = [weak](const platform::PasteboardRequest& request)
                                      -> std::optional<QByteArray> {
                                      const auto self = weak.lock();
                                      return self ? self->provideData(request) : std::nullopt;
                                  }};
    // The presence of the type is the signal, so its data stays empty.
    if (m_transientContent)
        item.data.insert(Type::kTransient, QByteArray());

    m_pasteboard.clearContents();
    const auto ids = m_pasteboard.writeItems({std::move(item)});
    m_combinedItem = ids.empty() ? std::nullopt : std::optional(ids.front());
    m_mode = Mode::combined();
    // Taken after both the clear and the write, because ownership is judged by comparing this
    // number with the live count. A count taken earlier would make our own write look like someone
    // else's.
    m_changeCount = m_pasteboard.changeCount();
    m_writtenAt = now();
    return m_writtenAt;
}

// Takes the pasteboard back if something else wrote to it while the combined content was current.
// A step or files mode is left alone. The returned flag tells whether the pasteboard was ours
// before the call, so it is false even after a successful rewrite.
PasteController::Ownership PasteController::reclaimPasteboard(Blindness blindness)
{
    const bool owned = m_pasteboard.changeCount() == m_changeCount;
    if (!owned && m_mode.kind == Mode::Kind::combined) {
        // Has to be saved first, since the write below sets m_transientContent to true.
        const bool wasTransient = m_transientContent;
        writePasteboard(Transient::yes);
        // A normal paste gets a timer that removes the mark, but only if this call introduced it;
        // content that was already transient keeps its mark.
        if (blindness == Blindness::blind)
            m_blindWrittenAt = now();
        else if (!wasTransient)
            scheduleReclaim(kTransientTries, kTransientLifetime);
    }
    return {owned, now()};
}

// Makes sure that a freshly marked item is in place just before the keystroke. After a reclaim the
// content is transient and newly written, so the unread check below usually ends the call without
// a second write.
PasteController::Ownership PasteController::preparePasteboard(Blindness blindness)
{
    const Ownership result = reclaimPasteboard(blindness);
    if (!owns())
        return result;
    if (m_transientContent) {
        // Written at 100 and last read at 98 means that this item is untouched and can serve the
        // paste. A read at 103 means that it was already used, so it is written again.
        if (m_readAt < m_writtenAt)
            return result; // written transient and not read since: nothing to renew
        writePasteboard(Transient::yes);
        if (blindness != Blindness::blind)
            return result;
    } else {
        // The mark is borrowed for this paste: a normal one schedules its removal, while a blind
        // one notes the time of the write instead.
        writePasteboard(Transient::yes);
        if (blindness != Blindness::blind) {
            scheduleReclaim(kTransientTries, kTransientLifetime);
            return result;
        }
    }
    m_blindWrittenAt = now();
    return {result.owned, m_blindWrittenAt};
}

// Arms one attempt to rewrite the content without its transient mark. The attempt does nothing if
// new content was set, the mark is already gone or another writer changed the pasteboard. If a
// paste or step is still running it tries again until the tries run out, and after the last one
// the mark stays.
void PasteController::scheduleReclaim(int tries, Seconds delay)
{
    const int generation = m_contentGen;
    std::weak_ptr<PasteController> weak = weak_from_this();
    m_reclaimTimer = Timer::once(mainExecutor(), delay, [weak, generation, tries] {
        const auto self = weak.lock();
        if (!self || self->m_contentGen != generation || !self->m_transientContent ||
            self->m_pasteboard.changeCount() != self->m_changeCount)
            return;
        if (self->m_mode.kind == Mode::Kind::combined && !self->m_autoPasting)
            self->writePasteboard(Transient::no);
        else if (tries > 1)
            self->scheduleReclaim(tries - 1, kTransientRetry);
    });
}

// Rewrites the item when the front application now calls for something other than what was offered
// or already read. The mark is kept as it is, since only the variant changes.
void PasteController::refreshVariant()
{
    if (!owns())
        return;
    if (wantsRich() != m_writtenRich) {
        writePasteboard(Transient::keep);
        return;
    }
    // An unread plain item needs no rewrite, because servedPlainText picks the variant when the
    // read comes.
    if (!m_providedKey)
        return;
    // These keys must be spelled exactly as in servedPlainText. If the text was read as "agent"
    // and a target named X now fits, "target:X" differs and a fresh item is written.
    QString expected = QStringLiteral("agent");
    if (m_writtenRich)
        expected = QStringLiteral("rich");
    else if (const auto found = target(frontBundleID()))
        expected = QStringLiteral("target:") + found->name;
    if (expected != *m_providedKey)
        writePasteboard(Transient::keep);
}

std::optional<QByteArray> PasteController::provideData(const platform::PasteboardRequest& request)
{
    switch (m_mode.kind) {
    // The items of the files mode carry their data with them, so there is nothing to provide on
    // request.
    case Mode::Kind::files:
    case Mode::Kind::none:
        return std::nullopt;
    case Mode::Kind::step:
        return provideStep(request);
    case Mode::Kind::combined:
        return provideCombined(request);
    }
    return std::nullopt;
}

// Serves the step named by m_mode, which holds only the target's name and an index. Both are
// looked up again on each read, so a target that has since gone, or a shorter list of steps,
// yields nothing instead of an access out of range.
std::optional<QByteArray> PasteController::provideStep(const platform::PasteboardRequest& request)
{
    const auto found =
        std::find_if(m_targets.begin(), m_targets.end(),
                     [this](const PasteTarget& t) { return t.name == m_mode.target; });
    if (found == m_targets.end() || m_mode.step >= int(found->steps.size()))
        return std::nullopt;
    const PasteStep& step = found->steps[std::size_t(m_mode.step)];
    std::optional<QByteArray> bytes;
    switch (step.kind) {
    case PasteStep::Kind::text:
        bytes = step.text.toUtf8();
        break;
    case PasteStep::Kind::files:
        // A step can have several file items, so the item's id decides which file this request
        // gets.
        if (const auto file = m_fileForItem.find(request.item); file != m_fileForItem.end())
            bytes = Clipboard::uriList({*file});
        break;
    case PasteStep::Kind::image:
        bytes = m_stepImage;
        break;
    }
    noteRead(request.item, QString(), request.readerPid);
    return bytes;
}

std::optional<QByteArray>
PasteController::provideCombined(const platform::PasteboardRequest& request)
{
    if (request.type == Type::kWebCustomData) {
        const QByteArray bytes = m_larkData.value_or(QByteArray());
        // A request for this type counts as a read only with one of the Lark applications in
        // front, though the bytes are returned either way.
        if (Clipboard::larkApps().contains(frontBundleID()))
            noteRead(request.item, request.type, request.readerPid);
        return bytes;
    }
    if (request.type == Type::kString) {
        const Served served = servedPlainText();
        // Kept so that refreshVariant can tell later whether the variant already handed out still
        // fits.
        m_providedKey = served.providedKey;
        noteRead(request.item, request.type, request.readerPid);
        return served.text.toUtf8();
    }
    if (request.type == Type::kHtml || request.type == Type::kRtfd) {
        const std::optional<QByteArray> bytes = provideRich(request.type);
        noteRead(request.item, request.type, request.readerPid);
        // A failed conversion is answered with empty bytes, not with nullopt.
        return bytes.value_or(QByteArray());
    }
    return std::nullopt;
}

// Converts the rich content once per type and serves later reads from the cache. A conversion that
// gives nothing is not cached, so the next request tries again.
std::optional<QByteArray> PasteController::provideRich(const QString& type)
{
    if (const auto cached = m_richCache.find(type); cached != m_richCache.end())
        return *cached;
    if (!m_rich) {
        m_richCache.remove(type);
        return std::nullopt;
    }
    const std::optional<QByteArray> bytes = type == Type::kHtml
                                                ? std::optional(Clipboard::html(*m_rich).toUtf8())
                                                : Clipboard::rtfd(*m_rich);
    if (bytes)
        m_richCache.insert(type, *bytes);
    return bytes;
}

// Picks the plain text in the order rich, target, agent, and then applies the shaping of the
// current paste. The key returned with it names the branch taken.
PasteController::Served PasteController::servedPlainText() const
{
    Served served;
    // Goes by what was written, not by wantsRich(), so that the plain text agrees with the rich
    // types offered beside it.
    if (m_writtenRich && m_rich) {
        served.text = Clipboard::textOnly(*m_rich);
        if (served.text.isEmpty())
            served.text = m_rich->fallback;
        served.providedKey = QStringLiteral("rich");
    } else if (const auto found = target(frontBundleID())) {
        // For a target whose first step is text, the combined item doubles as step 0, and runStep
        // later goes on from step 1. The two web targets named here get their whole text instead.
        const bool servesFirstStep = found->name != Clipboard::kWeb &&
                                     found->name != Clipboard::kWebTry && !found->steps.empty() &&
                                     found->steps.front().kind == PasteStep::Kind::text;
        served.providedKey = QStringLiteral("target:") + found->name;
        if (servesFirstStep) {
            served.text = found->steps.front().text; // as it is: no affix, no joining
            return served;
        }
        served.text = found->text;
        if (m_dropFooter) {
            // The note is cut by its length: a note of 12 characters at the end of 100 leaves the
            // first 88, and trimming then removes the blank space around them.
            if (const auto note = Clipboard::trailingNote(served.text)) {
                served.text.chop(note->size());
                served.text = served.text.trimmed();
            }
        }
    } else {
        served.text = agentPaste(m_dropFooter);
        served.providedKey = QStringLiteral("agent");
    }
    if (m_oneLine)
        served.text = Clipboard::joinIntoOneLine(served.text);
    // Added after the joining, so line breaks within the affix survive. With a first part of one
    // space, "fix it" becomes " fix it".
    served.text = m_affix.first + served.text + m_affix.second;
    return served;
}

} // namespace quillon
