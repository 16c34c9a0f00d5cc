/*
 * Runs one guarded look at the front application and turns what it finds into a record. read takes
 * the process-wide gate, readUnderGate refuses by application and permission, gather picks between
 * the focused field and the window alone, and decideSource weighs the gathered texts against a
 * screenshot. A step that must stop hands back a reason word in place of texts, and refusal makes
 * the record from it. The deadline is counted from key-down, not from the start of the read, so
 * time lost before the call shortens the work.
 */
#include "session/ScreenContextReader.h"

#include "accessibility/FocusElement.h"
#include "accessibility/FocusProbe.h"
#include "accessibility/ScreenContextColumn.h"
#include "accessibility/WebAccessibility.h"
#include "core/Clock.h"
#include "core/Text.h"
#include "paste/Clipboard.h"
#include "platform/Process.h"
#include "session/ScreenContextApps.h"
#include "session/ScreenRegionText.h"
#include "session/ScreenTerms.h"

#include <cmath>
#include <mutex>

namespace quillon::ScreenContext {

namespace {

constexpr double kColumnSeconds = 0.15;
constexpr qsizetype kTitleCharacters = 200;
constexpr qsizetype kAxCharacters = 80;
constexpr qsizetype kOcrCharacters = 10;
constexpr qsizetype kWithTitleCharacters = 20;

// At most one read in the whole process.
class ReadGate
{
public:
    // Answers without waiting for the running read to end. A caller that got true must call leave
    // once; one that got false must not, or it would open the gate under the read that holds it.
    bool enter()
    {
        std::lock_guard lock(m_lock);
        if (m_busy)
            return false;
        m_busy = true;
        return true;
    }
    void leave()
    {
        std::lock_guard lock(m_lock);
        m_busy = false;
    }

private:
    std::mutex m_lock; // guards m_busy
    bool m_busy = false;
};

ReadGate& readGate()
{
    static ReadGate gate;
    return gate;
}

qint64 elapsedMs(double keyDown)
{
    // keyDown must come from the same uptime clock. A part of a millisecond is cut off, so 0.2509
    // s gives 250.
    return qint64(std::trunc((currentClock().uptime() - keyDown) * 1000));
}

Read refusal(const QString& reason, double keyDown)
{
    Read read;
    read.reason = reason;
    read.readMs = elapsedMs(keyDown);
    return read;
}

QString timeoutReason(std::optional<AXError> error)
{
    // Without an error number the reason reads "timeout:0".
    return QStringLiteral("timeout:") + QString::number(error ? int(*error) : 0);
}

std::optional<QString> windowTitle(const AXElement& window)
{
    AXElement handle = window;
    handle.setMessagingTimeout(kElementTimeout);
    const platform::AXResult<AXValue> read = AX::api().copyAttribute(handle, "AXTitle");
    if (!read.ok())
        return std::nullopt;
    const std::optional<QString> title = AX::stringValue(read.value);
    if (!title || title->trimmed().isEmpty())
        return std::nullopt;
    // Cuts between graphemes, so a character made of several code points is not split at the
    // limit.
    return text::cutGraphemes(title->trimmed(), kTitleCharacters);
}

qsizetype characters(const std::optional<QString>& text)
{
    return text ? text::graphemeCount(*text) : 0;
}

// Either the gathered texts or the reason the read ended.
struct Outcome
{
    std::optional<Gathered> gathered;
    // Holds a reason word when gathered is empty, and is empty otherwise.
    QString reason;
};

Outcome windowOnly(const platform::RunningApplication& app, const AXElement& application)
{
    // Each fact is asked only when the ones before it allow.
    const bool readWindow = isWindowOnlyApp(app.bundleId) &&
                            readsWindowOnly(app.bundleId, AX::isChromiumOrElectronPID(app.pid),
                                            AX::appShowsContent(app.pid));
    if (!readWindow)
        return {std::nullopt, QStringLiteral("no_input")};
    ElementRead windowRead = copyElement(application, "AXFocusedWindow");
    if (windowRead.error || !windowRead.value)
        windowRead = copyElement(application, "AXMainWindow");
    const std::optional<AXElement> window = AX::elementValue(windowRead.value);
    Gathered gathered;
    gathered.ocrAllowed = true;
    // A missing window is no refusal: the outcome then has neither title nor frame, and
    // decideSource goes on with that.
    if (!window || window->isNull())
        return {gathered, {}};
    const Node node = readNode(*window, Labels::skip);
    // A partial read ends the attempt here, while focusedField goes on with one and gives up just
    // the screenshot. Beyond the title, this path gathers no text of its own.
    if (node.failed || node.partial)
        return {std::nullopt, timeoutReason(node.error)};
    gathered.window = node.frame;
    gathered.title = windowTitle(*window);
    // Stricter than for a focused field, where a login title forbids the screenshot but leaves the
    // other texts.
    if (gathered.title && looksLikeLogin(*gathered.title))
        return {std::nullopt, QStringLiteral("secure")};
    return {gathered, {}};
}

Outcome focusedField(const platform::RunningApplication& app, const AXElement& focused,
                     double deadline)
{
    const Node node = readNode(focused, Labels::read);
    // Tested before the failure, so a secure field is reported as such even when the rest of its
    // read failed.
    if (node.secure)
        return {std::nullopt, QStringLiteral("secure")};
    if (node.failed)
        return {std::nullopt, timeoutReason(node.error)};
    if (isSearchField(node.role, node.subrole, node.labels))
        return {std::nullopt, QStringLiteral("search")};
    AX::FocusElement facts(focused);
    const bool terminal = Clipboard::terminalApps().contains(app.bundleId);
    if (AX::classifyFocus(facts, terminal).state != InputFocusState::input)
        return {std::nullopt, QStringLiteral("no_input")};
    if (currentClock().uptime() > deadline)
        return {std::nullopt, QStringLiteral("timeout")};

    Gathered gathered;
    gathered.focus = node.frame;
    // Does not end the read: the texts are still used, but screenshotAllowed turns the screenshot
    // down.
    bool incomplete = node.partial;
    const ElementRead ancestorRead = copyElement(focused, AX::editableAncestorAttribute());
    if (ancestorRead.error)
        return {std::nullopt, timeoutReason(ancestorRead.error)};
    if (const std::optional<AXElement> ancestor = AX::elementValue(ancestorRead.value)) {
        const Node ancestorNode = readNode(*ancestor, Labels::skip);
        if (ancestorNode.secure)
            return {std::nullopt, QStringLiteral("secure")};
        if (ancestorNode.failed)
            return {std::nullopt, timeoutReason(ancestorNode.error)};
        incomplete = incomplete || ancestorNode.partial;
        // The editable ancestor's frame replaces the field's own, so the column walk and the
        // screenshot region are measured from the ancestor, not from the inner element that has
        // the focus.
        if (ancestorNode.frame)
            gathered.focus = ancestorNode.frame;
    }
    const ElementRead windowRead = copyElement(focused, "AXWindow");
    // Unlike an ancestor that cannot be read, a window that cannot be read costs the title, the
    // frame and the screenshot, not the whole read.
    if (windowRead.error)
        incomplete = true;
    if (const std::optional<AXElement> window = AX::elementValue(windowRead.value)) {
        const Node windowNode = readNode(*window, Labels::skip);
        incomplete = incomplete || windowNode.failed || windowNode.partial;
        gathered.window = windowNode.frame;
        gathered.title = windowTitle(*window);
    }
    gathered.selected = readSelectedText(focused);
    gathered.caret = readCaretText(focused);

    Column column;
    const double now = currentClock().uptime();
    if (gathered.focus && now <= deadline) {
        // The walk gets its own slice or what is left before the deadline, whichever is shorter:
        // started 1.5 s after key-down, it has 0.1 s instead of 0.15 s.
        column = walkColumn(focused, gathered.window, *gathered.focus,
                            std::min(now + kColumnSeconds, deadline));
        gathered.column = column.lines;
    }
    gathered.ocrAllowed = screenshotAllowed({.focusKnown = gathered.focus.has_value(),
                                             .walkComplete = column.complete,
                                             .readIncomplete = incomplete,
                                             .inputSeen = column.inputSeen,
                                             .title = gathered.title});
    return {gathered, {}};
}

Outcome gather(const platform::RunningApplication& app, double deadline)
{
    AXElement application = AX::api().application(app.pid);
    const ElementRead focusRead = copyElement(application, "AXFocusedUIElement");
    const std::optional<AXElement> focused =
        focusRead.error ? std::nullopt : AX::elementValue(focusRead.value);
    // A failed focus read counts as no focus. windowOnly then lets through the window-only
    // application at most, and others end with "no_input".
    if (!focused || focused->isNull())
        return windowOnly(app, application);
    return focusedField(app, *focused, deadline);
}

Read readUnderGate(const std::optional<platform::RunningApplication>& front, double keyDown)
{
    if (!front)
        return refusal(QStringLiteral("no_app"), keyDown);
    if (front->pid == platform::process::currentPid())
        return refusal(QStringLiteral("own_app"), keyDown);
    // The tests by application need just its ids, and they stand before the permission test and
    // gather, so a password manager is refused before this read asks it for any element.
    if (isPasswordManager(front->bundleId))
        return refusal(QStringLiteral("password_manager"), keyDown);
    if (isVirtualOrRemote(front->bundleId))
        return refusal(QStringLiteral("remote_screen"), keyDown);
    if (!AX::isProcessTrusted())
        return refusal(QStringLiteral("no_ax"), keyDown);
    const Outcome outcome = gather(*front, keyDown + kReadSeconds);
    if (!outcome.gathered)
        return refusal(outcome.reason, keyDown);
    return decideSource(*outcome.gathered, keyDown);
}

} // namespace

Read read(const std::optional<platform::RunningApplication>& front, double keyDown)
{
    // The gate belongs to another read here, so this path must return without calling leave.
    if (!readGate().enter()) {
        Read busy;
        busy.reason = QStringLiteral("busy");
        return busy;
    }
    // Refusals come back as ordinary values, so the gate is opened again after them too.
    Read result = readUnderGate(front, keyDown);
    readGate().leave();
    return result;
}

bool screenshotAllowed(const CaptureFacts& facts)
{
    // Each doubt counts against the screenshot: one unknown or unfinished fact is enough to forbid
    // it.
    return facts.focusKnown && facts.walkComplete && !facts.readIncomplete && !facts.inputSeen &&
           !(facts.title && looksLikeLogin(*facts.title));
}

bool readsWindowOnly(const QString& bundleId, bool chromium, bool showsContent)
{
    return isWindowOnlyApp(bundleId) && !chromium && !showsContent;
}

Read decideSource(const Gathered& gathered, double keyDown)
{
    const double deadline = keyDown + kReadSeconds;
    // The title is left out, and the column is joined without separators so that line breaks add
    // nothing. A selection of 30, a caret text of 30 and a column of 25 make 85, enough for "ax"
    // without a screenshot.
    const qsizetype total = characters(gathered.selected) + characters(gathered.caret) +
                            text::graphemeCount(gathered.column.join(QString()));
    Read read;
    read.title = gathered.title;
    read.selected = gathered.selected;
    read.caret = gathered.caret;
    read.column = gathered.column;
    if (total >= kAxCharacters) {
        read.source = QStringLiteral("ax");
    } else if (gathered.ocrAllowed && currentClock().uptime() <= deadline) {
        if (const std::optional<QRectF> region = ocrRect(gathered.focus, gathered.window)) {
            // The recognised lines stay in the record even when they are too few for "ocr". With 6
            // recognised characters, a title of 15 and a total of 8, the title test below gives 23
            // and the source becomes "ax".
            read.ocr = ocrLines(*region, deadline);
            if (text::graphemeCount(read.ocr.join(QString())) >= kOcrCharacters)
                read.source = QStringLiteral("ocr");
        }
    }
    if (read.source == u"none" && characters(gathered.title) + total >= kWithTitleCharacters)
        read.source = QStringLiteral("ax");
    // Taken after the recognition and before the terms are extracted, so it leaves the extraction
    // out.
    read.readMs = elapsedMs(keyDown);
    if (read.source == u"none") {
        // A fresh record, so that the title and the scraps of text that were too short do not
        // leave with a "none" result.
        Read nothing;
        nothing.reason = QStringLiteral("nothing");
        nothing.readMs = read.readMs;
        return nothing;
    }
    return extractTerms(read);
}

} // namespace quillon::ScreenContext
