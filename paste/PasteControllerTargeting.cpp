// Choosing the target that fits the front application and keeping the choice current while the
// content sits on the pasteboard.
#include "paste/PasteController.h"

#include "accessibility/WebAXSession.h"
#include "core/Clock.h"
#include "paste/ClipApps.h"
#include "paste/Clipboard.h"
#include "paste/PasteDomains.h"
#include "paste/WebImageMemory.h"
#include "platform/Workspace.h"

namespace quillon {

namespace {

// The front application is followed this long after the content was set.
constexpr double kFollowSeconds = 60;
// A chat assistant's work mode read since the content was set is trusted this long when a
// later read cannot tell.
constexpr double kRememberedModeSeconds = 60;

bool isWebTarget(const QString& name)
{
    return name == Clipboard::kWeb || name == Clipboard::kWebText || name == Clipboard::kWebTry;
}

bool hostServedBy(const QString& key, const QStringList& hosts)
{
    return std::any_of(hosts.begin(), hosts.end(),
                       [&key](const QString& host) { return hostMatches(key, host); });
}

} // namespace

// Every choice of variant rests on this answer. The override comes first, so that a notification's
// reply field counts as the front while another application is active. No front application gives
// an empty string.
QString PasteController::frontBundleID() const
{
    if (m_focusOwnerOverride)
        return *m_focusOwnerOverride;
    if (m_testFrontBundleID)
        return *m_testFrontBundleID;
    if (const auto front = platform::workspace().frontApplication())
        return front->bundleId;
    return QString();
}

// Yes, no or unknown: whether images paste into the focused site.
std::optional<bool> PasteController::imagesPasteInto(const QString& focusKey) const
{
    // A single-line field takes no images, whatever is known about the site.
    if (m_focusSingleLine)
        return false;
    // The site's own remembered outcome first, then the published lists.
    if (const std::optional<bool> remembered = WebImageMemory::lookup(focusKey))
        return remembered;
    const std::optional<PasteDomains::List>& lists = PasteDomains::loadCache().list;
    return lists ? PasteDomains::preference(focusKey, lists->images, lists->text) : std::nullopt;
}

// Returns the first target in the order of m_targets that fits the application and its focused
// site. No result means that the agent text is served.
std::optional<PasteTarget> PasteController::target(const std::optional<QString>& bundleId) const
{
    if (!bundleId)
        return std::nullopt;
    const QString& id = *bundleId;
    const bool browser = Clipboard::browsers().contains(id);
    for (const PasteTarget& candidate : m_targets) {
        bool qualifies = false;
        if (isWebTarget(candidate.name)) {
            // A web target needs a browser and a known site. Web documents and local hosts are
            // excluded here, so they end up with the rich or agent text.
            if (!browser || !m_focusKey || *m_focusKey == FocusKey::kWebDocument ||
                Clipboard::isLocalHost(*m_focusKey))
                continue;
            const std::optional<bool> images = imagesPasteInto(*m_focusKey);
            // The answer has three values and each selects one target: yes takes kWeb, unknown
            // takes kWebTry and no takes kWebText. With an unknown site, for instance, the
            // candidates kWeb and kWebText are passed over.
            qualifies = candidate.name == Clipboard::kWeb      ? images == true
                        : candidate.name == Clipboard::kWebTry ? !images.has_value()
                                                               : images == false;
        } else if (candidate.bundleIDs.contains(id)) {
            qualifies = true;
        } else if (!candidate.hosts.isEmpty() && (browser || Clipboard::ideApps().contains(id)) &&
                   m_focusKey) {
            // Matching by host lets a chat service opened in a browser or an editor use the same
            // target as its own application.
            qualifies = hostServedBy(*m_focusKey, candidate.hosts);
        }
        if (!qualifies)
            continue;
        // The work mode refuses even a target that fits, and the search ends here instead of
        // trying the next one.
        if (Clipboard::isChatGPTApp(id) && m_focusKey == FocusKey::kChatGPTWork)
            return std::nullopt;
        return candidate;
    }
    return std::nullopt;
}

// Asks the workspace directly, so an override of the front application does not count. The two web
// targets pass for each other because a site's answer can move from unknown to yes during a
// sequence.
bool PasteController::sameTarget(const QString& name) const
{
    const auto front = platform::workspace().frontApplication();
    if (!front)
        return false;
    const auto found = target(front->bundleId);
    if (!found)
        return false;
    const auto webOrTry = [](const QString& n) {
        return n == Clipboard::kWeb || n == Clipboard::kWebTry;
    };
    return found->name == name || (webOrTry(found->name) && webOrTry(name));
}

// Decides whether the combined item offers rich types. Applications known for rich text always get
// them. Browsers, editors and the chat assistant get them only in a web document, and so does Lark
// once its focus key is known. Any other application gets them unless a target fits it or it is
// known for agent text.
bool PasteController::wantsRich() const
{
    if (!m_rich || m_rich->pieces.empty())
        return false;
    const QString id = frontBundleID();
    if (Clipboard::richApps().contains(id))
        return true;
    if (Clipboard::browsers().contains(id) || Clipboard::ideApps().contains(id) ||
        Clipboard::isChatGPTApp(id) || (Clipboard::larkApps().contains(id) && m_focusKey))
        return m_focusKey == FocusKey::kWebDocument;
    return !target(id) && !Clipboard::isAgentTextApp(id);
}

QString PasteController::targetKind() const
{
    // The generation check keeps the answer at "notification" after the override has ended, as
    // long as the content is the same.
    if (m_focusOwnerOverride || m_notificationPasteGen == m_contentGen)
        return QStringLiteral("notification");
    if (wantsRich()) {
        const bool known =
            Clipboard::richApps().contains(frontBundleID()) || m_focusKey == FocusKey::kWebDocument;
        // The second name marks applications that got rich text only because nothing ruled it out.
        return known ? QStringLiteral("rich") : QStringLiteral("rich_default");
    }
    const std::optional<PasteTarget> found = target(frontBundleID());
    if (!found)
        return QStringLiteral("agent");
    if (found->name == Clipboard::kWeb)
        return QStringLiteral("web");
    if (found->name == Clipboard::kWebTry)
        return QStringLiteral("web_try");
    if (found->name == Clipboard::kWebText)
        return QStringLiteral("web_text");
    const auto& ai = Clipboard::aiApps();
    if (std::any_of(ai.begin(), ai.end(),
                    [&found](const Clipboard::AIApp& app) { return app.name == found->name; }))
        return QStringLiteral("ai");
    if (found->name == QLatin1String("Notion"))
        return QStringLiteral("notion");
    return QStringLiteral("chat");
}

std::optional<QString> PasteController::frontTargetName() const
{
    const std::optional<PasteTarget> found = target(frontBundleID());
    return found ? std::optional(found->name) : std::nullopt;
}

// Gives a name for the real front application. The web targets are skipped, since their names say
// nothing about the application, and the localized name is used instead.
std::optional<QString> PasteController::frontTarget() const
{
    const auto front = platform::workspace().frontApplication();
    if (!front)
        return std::nullopt;
    if (const auto found = target(front->bundleId); found && !isWebTarget(found->name))
        return found->name;
    if (front->localizedName.isEmpty())
        return std::nullopt;
    return front->localizedName;
}

// Starts reading the focused site on another queue; the result arrives in applyFocusKey. Only one
// read runs at a time, so frequent ticks cannot pile up.
void PasteController::trackTarget()
{
    const auto front = platform::workspace().frontApplication();
    if (!front || front->bundleId.isEmpty() || !Clipboard::usesFocusKey(front->bundleId)) {
        m_focusKey.reset();
        m_focusKeyPID.reset();
        return;
    }
    if (m_focusReadingPID) {
        // A read for the same process will do for this call too. For another process its result
        // will be dropped, so a new read is noted to follow it.
        if (*m_focusReadingPID != front->pid)
            m_focusRereadPending = true;
        return;
    }
    // The chat assistant's fallback switch is allowed only while a result with targets is fresh.
    const bool fallback = Clipboard::isChatGPTApp(front->bundleId) && !m_targets.empty() &&
                          now() - m_setAt < kFollowSeconds;
    WebAXSession& web = WebAXSession::shared();
    web.prepare(front->pid, fallback);
    web.scheduleRestore(fallback);
    m_focusReadingPID = front->pid;
    const QString bundleId = front->bundleId;
    const qint64 pid = front->pid;
    std::weak_ptr<PasteController> weak = weak_from_this();
    // The reader and its arguments are copied into the task, so it does not touch the controller
    // from the other queue.
    m_focusQueue->post([weak, reader = m_focusKeyReader, bundleId, pid] {
        const FocusKeyRead read = reader(bundleId, pid);
        mainExecutor().post([weak, bundleId, pid, read] {
            if (const auto self = weak.lock())
                self->applyFocusKey(bundleId, pid, read);
        });
    });
}

// Turns a reading of the chat assistant into a key and remembers conclusive ones. After an
// inconclusive one only the work mode is carried over, for the same process and while under 60 s
// old. With content set at 100 and work read at 110, the mode still holds at 150 but not at 175.
std::optional<QString> PasteController::chatGPTKey(qint64 pid, const FocusKeyRead& read)
{
    if (read.conclusive) {
        m_focusKeyPID = pid;
        m_chatGPTKnown = ChatGPTReading{pid, read.key == FocusKey::kChatGPTWork, now()};
        return read.key;
    }
    // A reading from before the content was set does not count, however recent it is.
    const bool remembered = m_chatGPTKnown && m_chatGPTKnown->pid == pid && m_chatGPTKnown->work &&
                            m_chatGPTKnown->at >= m_setAt &&
                            now() - m_chatGPTKnown->at < kRememberedModeSeconds;
    return remembered ? std::optional(FocusKey::kChatGPTWork) : std::nullopt;
}

void PasteController::applyFocusKey(const QString& bundleId, qint64 pid, FocusKeyRead read)
{
    // Freed first, because the trackTarget call at the end would otherwise see a read in progress
    // and return.
    m_focusReadingPID.reset();
    const auto front = platform::workspace().frontApplication();
    // The user may have switched during the read, and a key from the earlier application would
    // choose the wrong target.
    if (front && front->pid == pid) {
        if (Clipboard::isChatGPTApp(bundleId))
            read.key = chatGPTKey(pid, read);
        else if (read.conclusive)
            m_focusKeyPID = pid;
        // Ticks repeat this read, so an unchanged result must not lead to a rewrite.
        if (read.key != m_focusKey || read.singleLine != m_focusSingleLine) {
            m_focusKey = read.key;
            m_focusSingleLine = read.singleLine;
            refreshVariant();
        }
    }
    if (m_focusRereadPending) {
        // Cleared before the call, so that the new read can set it again if the front changes once
        // more.
        m_focusRereadPending = false;
        trackTarget();
    }
}

void PasteController::onActivation()
{
    // A blind paste still waiting for its read must not resume in another application.
    if (m_blindPending)
        voidSequence();
    if (!owns())
        return;
    // The site and field belonged to the previous application. They are cleared before
    // refreshVariant, which first adapts to the new application alone; the read started by
    // trackTarget refines that when it returns.
    m_focusKey.reset();
    m_focusOwnerOverride.reset();
    m_focusSingleLine = false;
    m_focusKeyPID.reset();
    refreshVariant();
    trackTarget();
}

void PasteController::onFocusTick()
{
    // Following ends with the content: once it is replaced, or 60 s after it was set, the timer
    // cancels itself.
    const bool following = m_mode.kind != Mode::Kind::none &&
                           m_pasteboard.changeCount() == m_changeCount &&
                           currentClock().uptime() - m_setAt < kFollowSeconds;
    if (following)
        trackTarget();
    else
        m_focusTimer.cancel();
}

} // namespace quillon
