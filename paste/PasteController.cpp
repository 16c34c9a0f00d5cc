/*
 * Takes in each new result and decides which later events still count for it. A content change
 * first raises the generation and voids the waits of the previous paste, then stores the new forms
 * and writes the pasteboard. A full set also starts what follows the user: the activation
 * observer, the focus timer and, for targets with files, the input monitors. Work finishing later
 * checks the generation, or the mode and change count, before touching anything. Reads of the
 * pasteboard come back through noteRead, which sorts the paste's own from the others and releases
 * whoever waits for one.
 */
#include "paste/PasteController.h"

#include "core/Clock.h"
#include "paste/ClipNotes.h"
#include "paste/PasteDomains.h"
#include "paste/PasteTargeting.h"
#include "paste/Payloads.h"
#include "paste/WebImageMemory.h"
#include "platform/Workspace.h"
#include "services/ForgedLines.h"
#include "services/RecordingDiag.h"

namespace quillon {

namespace {

// The most read types remembered after a paste keystroke.
constexpr qsizetype kMostReadTypes = 8;
// The whole result comes back this long after a partial (files or step) write.
constexpr Seconds kRestoreDelay{60};
constexpr Seconds kFocusInterval{1.0};

bool hasWebTarget(const std::vector<PasteTarget>& targets)
{
    return std::any_of(targets.begin(), targets.end(), [](const PasteTarget& target) {
        return Clipboard::isWebOrTry(target.name);
    });
}

bool anyTargetHasFiles(const std::vector<PasteTarget>& targets)
{
    return std::any_of(targets.begin(), targets.end(),
                       [](const PasteTarget& target) { return !target.files.isEmpty(); });
}

} // namespace

double PasteController::now()
{
    return currentClock().uptime();
}

std::optional<qint64> PasteController::frontPID()
{
    const auto front = platform::workspace().frontApplication();
    return front ? std::optional(front->pid) : std::nullopt;
}

std::shared_ptr<PasteController> PasteController::shared()
{
    return BuiltOnUse<PasteController>::inPlace("paste controller").shared_from_this();
}

std::shared_ptr<PasteController> PasteController::make(platform::Pasteboard& pasteboard)
{
    // The constructor is private, so std::make_shared could not reach it. The controller keeps
    // only a reference to the pasteboard, which must outlive it.
    return std::shared_ptr<PasteController>(new PasteController(pasteboard));
}

PasteController::PasteController()
    : PasteController(platform::generalPasteboard())
{
}

PasteController::PasteController(platform::Pasteboard& pasteboard)
    : m_pasteboard(pasteboard)
    , m_setAt(now())
    , m_focusKeyReader(readFocusKey)
    , m_imageQueue(std::make_unique<SerialQueue>("quillon.pasteimage"))
    , m_focusQueue(std::make_unique<SerialQueue>("quillon.pastefocus"))
{
}

PasteController::~PasteController()
{
    removeMonitors();
    forgetOwnPaste();
    if (m_activationObserver)
        platform::workspace().removeObserver(*m_activationObserver);
}

// Continuations compare the ids they started with, so raising both ends them without tracking each
// one. The waiting action is dropped, not run. The content generation stays, so rich data being
// prepared is still accepted.
void PasteController::voidSequence()
{
    ++m_readWaitID;
    ++m_webVerifyID;
    m_waitingRead = nullptr;
    m_blindPending = false;
    m_autoPasting = false;
}

void PasteController::beginContent()
{
    ++m_contentGen;
    // Reads of the new content must not be written into the diagnostics of the recording pasted
    // before.
    m_pasteDiag.reset();
    voidSequence();
}

void PasteController::storeContent(const Clipboard::Contents& contents)
{
    m_agentText = contents.agentText;
    m_larkData = contents.lark;
    m_targets = contents.targets;
    m_rich = contents.rich;
    // The cached bytes were made from the previous rich content and would otherwise be served for
    // the new one.
    m_richCache.clear();
}

void PasteController::set(const Clipboard::Contents& contents)
{
    beginContent();
    storeContent(contents);
    m_stepImage.reset();
    m_webTextHinted = false;
    if (hasWebTarget(m_targets)) {
        WebImageMemory::load();
        PasteDomains::refreshIfStale();
    }
    m_focusKeyPID.reset();
    m_focusOwnerOverride.reset();
    writePasteboard(Transient::no);
    // Needs the new generation and the stored rich content, since it captures both for its
    // background work.
    prepareRichAhead();
    installActivationObserver();
    // Cancelled even when the new content has no targets, so that no tick of the previous content
    // goes on.
    m_focusTimer.cancel();
    m_setAt = now();
    if (!m_targets.empty()) {
        // The controller owns the timer, so a strong reference in its callback would keep the
        // controller alive for good.
        std::weak_ptr<PasteController> weak = weak_from_this();
        m_focusTimer = Timer::repeating(mainExecutor(), kFocusInterval, [weak] {
            if (const auto self = weak.lock())
                self->onFocusTick();
        });
        trackTarget();
    }
    if (anyTargetHasFiles(m_targets))
        installMonitors();
    else
        removeMonitors();
}

void PasteController::setForPreview(const Clipboard::Contents& contents,
                                    const std::optional<QString>& frontBundleId,
                                    const std::optional<QString>& focusKey)
{
    beginContent();
    m_testFrontBundleID = frontBundleId;
    m_focusKey = focusKey;
    storeContent(contents);
    writePasteboard(Transient::no);
}

void PasteController::setRich(const QString& agentText, const std::optional<Clipboard::Rich>& rich)
{
    beginContent();
    m_agentText = agentText;
    m_targets.clear();
    m_rich = rich;
    m_richCache.clear();
    writePasteboard(Transient::no);
}

QString PasteController::agentPaste(bool dropFooter) const
{
    return ForgedLines::unescaped(dropFooter ? Clipboard::dropGuideFooter(m_agentText)
                                             : m_agentText);
}

// Unlike beginContent, this keeps the diagnostics, so reads after the replacement still reach the
// same recording. The rich content and its cache stay as well.
void PasteController::replaceText(const QString& text, std::vector<PasteTarget> targets)
{
    ++m_contentGen;
    voidSequence();
    m_agentText = text;
    m_targets = std::move(targets);
    writePasteboard(Transient::no);
}

// The HTML and rich text read every screenshot: make them on the image queue right away, so a
// reader asking for them is answered from the cache and the main thread never waits for files.
void PasteController::prepareRichAhead()
{
    if (!m_rich || !m_rich->hasImage())
        return;
    // The queue works on its own copy, because the members belong to the main thread and may
    // change meanwhile.
    const Clipboard::Rich rich = *m_rich;
    const int generation = m_contentGen;
    std::weak_ptr<PasteController> weak = weak_from_this();
    m_imageQueue->post([rich, generation, weak] {
        QMap<QString, QByteArray> prepared;
        prepared.insert(platform::PasteboardType::kHtml, Clipboard::html(rich).toUtf8());
        if (const auto rtf = Clipboard::rtfd(rich))
            prepared.insert(platform::PasteboardType::kRtfd, *rtf);
        mainExecutor().post([prepared, generation, weak] {
            const auto self = weak.lock();
            if (!self || self->m_contentGen != generation)
                return;
            for (auto it = prepared.constBegin(); it != prepared.constEnd(); ++it) {
                // A form cached while this one was being prepared is kept.
                if (!self->m_richCache.contains(it.key()))
                    self->m_richCache.insert(it.key(), it.value());
            }
        });
    });
}

void PasteController::installActivationObserver()
{
    // One observer serves all later contents and goes only with the controller.
    if (m_activationObserver)
        return;
    std::weak_ptr<PasteController> weak = weak_from_this();
    m_activationObserver = platform::workspace().addObserver(
        [weak](platform::Workspace::Event event, const platform::RunningApplication&) {
            if (event != platform::Workspace::Event::Activated)
                return;
            if (const auto self = weak.lock())
                self->onActivation();
        });
}

void PasteController::noteRead(std::optional<platform::PasteboardItemId> item, const QString& type,
                               std::optional<qint64> readerPid)
{
    const double at = now();
    m_readAt = at;
    // After a keystroke, a read by another process than the expected one is a clipboard
    // manager's, wherever the desktop tells the reader; where it does not, the read counts.
    const bool afterPaste = at >= m_lastPasteAt;
    // All three conditions are needed: a read with an unknown reader, or with no expected one,
    // passes on as possibly the paste's own.
    if (afterPaste && readerPid && m_expectedReader && *readerPid != *m_expectedReader) {
        ++m_otherReads;
        if (m_pasteDiag)
            m_pasteDiag->set(QStringLiteral("paste_reads_other"), m_otherReads);
        return;
    }
    // A read of the combined item counts as the paste's own only while it carries the transient
    // mark: other reads are clipboard managers copying what is there.
    if (m_mode.kind == Mode::Kind::combined && !(m_transientContent && item == m_combinedItem))
        return;
    // True only for the first counted read after a keystroke, so it must run before the time is
    // updated below. With a paste at 100.0 and the last counted read at 97.3, a read at 100.2 is
    // recorded; one at 100.3 then finds 100.2 and is not.
    if (afterPaste && m_pasteDiag && m_genuineReadAt < m_lastPasteAt)
        m_pasteDiag->set(QStringLiteral("paste_read_by"),
                         readerPid ? QStringLiteral("target") : QStringLiteral("unknown"));
    m_genuineReadAt = at;
    if (!type.isEmpty() && at >= m_lastPasteAt && m_readTypesSincePaste.size() < kMostReadTypes)
        m_readTypesSincePaste << Clipboard::typeSummary(type);
    // Emptied before it is called, so the action can set the next wait without having it wiped.
    if (m_waitingRead)
        std::exchange(m_waitingRead, nullptr)();
}

void PasteController::scheduleRestore()
{
    const Mode written = m_mode;
    std::weak_ptr<PasteController> weak = weak_from_this();
    m_restoreWork = Timer::once(mainExecutor(), kRestoreDelay, [weak, written] {
        const auto self = weak.lock();
        // If the mode has changed or another application has copied within the minute, the restore
        // is skipped and what is there stays.
        if (!self || self->m_mode != written ||
            self->m_pasteboard.changeCount() != self->m_changeCount)
            return;
        self->writePasteboard(Transient::keep);
    });
}

void PasteController::cancelPending()
{
    m_restoreWork.cancel();
    m_focusTimer.cancel();
    removeMonitors();
    m_userInputAt = now();
    // With no mode, owns() is false from here on, although the pasteboard's content is left as it
    // is.
    m_mode = Mode::none();
}

// A files or step write does not count as owning, even with an unchanged count: only the combined
// item holds the whole result.
bool PasteController::owns() const
{
    return m_mode.kind == Mode::Kind::combined && m_pasteboard.changeCount() == m_changeCount;
}

} // namespace quillon
