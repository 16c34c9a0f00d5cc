#pragma once
// The one owner of the pasteboard on the program's behalf. It holds the current result in every
// form a paste can need, puts it on the pasteboard as one lazily provided item (each
// representation is made when an application reads it), follows the front application so the
// representation fits where the user pastes, and keeps the timing facts the paste verification
// reads afterwards. Main thread only; delayed work holds the controller weakly and compares the
// content generation it started with.

#include "accessibility/InsertionContext.h"
#include "accessibility/WebImageProbe.h"
#include "core/BuiltOnUse.h"
#include "core/Timer.h"
#include "paste/ClipContents.h"
#include "platform/InputEvents.h"
#include "platform/Pasteboard.h"

#include <QByteArray>
#include <QMap>

#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <utility>

namespace quillon {

class RecordingDiag;

// What has the focus in the front application: a web host, or one of the keys below.
namespace FocusKey {
inline const QString kWebDocument = QStringLiteral("doc.local");
inline const QString kChatGPTWork = QStringLiteral("chatgpt-work.local");
inline const QString kIdeChat = QStringLiteral("ide-chat.local");
} // namespace FocusKey

struct FocusKeyRead
{
    std::optional<QString> key;
    bool conclusive = false;
    bool singleLine = false;
    bool operator==(const FocusKeyRead&) const = default;
};

// Reads the focus key of an application (bundle id, process) from accessibility, off the main
// thread (readFocusKey of paste/PasteTargeting.h; tests script their own).
using FocusKeyReader = std::function<FocusKeyRead(const QString& bundleId, qint64 pid)>;

class PasteController : public std::enable_shared_from_this<PasteController>
{
public:
    // What the pasteboard holds of the controller's.
    struct Mode
    {
        enum class Kind { files, step, none, combined };
        Kind kind = Kind::none;
        QString target;
        int step = 0;
        bool operator==(const Mode&) const = default;
        static Mode combined() { return {Kind::combined}; }
        static Mode none() { return {Kind::none}; }
        static Mode files(QString target) { return {Kind::files, std::move(target)}; }
        static Mode ofStep(QString target, int index)
        {
            return {Kind::step, std::move(target), index};
        }
    };

    // Whether the item carries the transient mark; keep leaves the current choice.
    enum class Transient { keep, yes, no };
    enum class Blindness { normal, blind };

    struct Ownership
    {
        bool owned = false;
        double at = 0;
    };

    // The controller on the general pasteboard in place: the application's (its services own
    // it, built on first use) or a scoped one (ScopedBuiltOnUse<PasteController>). None in place
    // ends the process: nothing makes one of its own, which would keep its queues' threads.
    static std::shared_ptr<PasteController> shared();
    // A controller of its own on the given pasteboard (self-checks, tests).
    static std::shared_ptr<PasteController> make(platform::Pasteboard& pasteboard);

    ~PasteController();
    PasteController(const PasteController&) = delete;
    PasteController& operator=(const PasteController&) = delete;

    // ---- content ----
    void set(const Clipboard::Contents& contents);
    void setForPreview(const Clipboard::Contents& contents,
                       const std::optional<QString>& frontBundleId,
                       const std::optional<QString>& focusKey);
    void setRich(const QString& agentText, const std::optional<Clipboard::Rich>& rich);
    void replaceText(const QString& text, std::vector<PasteTarget> targets);

    // ---- the pasteboard ----
    double writePasteboard(Transient transient = Transient::keep);
    Ownership preparePasteboard(Blindness blindness);
    Ownership reclaimPasteboard(Blindness blindness);
    void scheduleReclaim(int tries, Seconds delay);
    void refreshVariant();
    void cancelPending();
    void scheduleRestore();
    // The bytes of one representation for a reader; notes the read.
    std::optional<QByteArray> provideData(const platform::PasteboardRequest& request);
    bool owns() const;

    // ---- the paste ----
    struct PasteAttempt
    {
        double at = 0;
        qint64 pid = 0;
        // The focused field read just before the keystroke, and its text then.
        std::optional<AX::AXElement> element;
        std::optional<QString> value;
        // The keystroke may have reached another process than the front application's.
        bool elsewhere = false;
    };
    // The automatic paste: checks the application and field of the dictation's end are still
    // in front, shapes the text to the text around the caret (spacing, an earlier footer, one
    // line for single-line fields), waits (at most 0.8 s) for the user to let go of the
    // modifiers, then runs the paste step. The completion says whether the keystroke went out;
    // the paste_* diagnostics go into `diag` when given.
    void autoPaste(Blindness blindness, std::optional<qint64> expectedPID,
                   std::optional<qint64> focusPID, std::shared_ptr<RecordingDiag> diag,
                   std::function<void(bool)> completion);
    // Sends the paste keystroke when the expected application is still in front; starts the
    // follow-up steps of a target with several steps or files.
    bool pressPaste(const std::optional<PasteTarget>& target, Blindness blindness,
                    std::optional<qint64> expectedPID, std::optional<qint64> focusPID,
                    const std::optional<AX::InsertionContext>& context = std::nullopt,
                    RecordingDiag* diag = nullptr);
    void abandonPaste();
    // Marks a paste into a notification's reply field; the reply panel stops standing in for
    // the front application after the delay.
    void noteNotificationPaste(Seconds delay);
    // The front application and, when given, the focused element's process are the expected.
    bool isStillAimed(std::optional<qint64> expectedPID, std::optional<qint64> focusPID) const;
    // After the first paste keystroke: waits for the target's read, then pastes the files or
    // the remaining steps. Elapsed is how long ago the keystroke went out.
    void startSteps(const PasteTarget& target, Blindness blindness, double elapsed);
    void writeStep(const PasteTarget& target, int index, std::optional<QByteArray> png);
    void pasteStep(const PasteTarget& target, int index, std::optional<QByteArray> png);
    void abortSteps();
    // What one check after a web image sequence concludes: the field changed (the images
    // landed), the snapshots cannot tell, check again later, or unchanged at the last check.
    enum class WebVerifyStep { landed, uncertain, again, missed };
    static WebVerifyStep webVerifyStep(std::optional<bool> changed, bool lastCheck);
    // The checks after a web image sequence: up to three snapshots of the field (1.5, 2.0 and
    // 3.0 s apart) compared with the one before the images; the outcome is remembered for the
    // site and reported, and a miss is announced with the screenshots.
    void verifyWebPaste(const PasteTarget& target);
    // Shows that the screenshots were not pasted, offering the files (the application shows it
    // in the pill; nothing by default).
    using ImagesNotice = std::function<void(const QString& text, const QStringList& files)>;
    void setImagesNotice(ImagesNotice notice) { m_imagesNotice = std::move(notice); }
    std::optional<PasteAttempt> takeLastAttempt() { return std::exchange(m_lastAttempt, {}); }
    double lastPasteAt() const { return m_lastPasteAt; }
    bool lastPastedAgentVersion() const { return m_lastPastedAgentVersion; }
    bool blindPending() const { return m_blindPending; }
    int readWaitID() const { return m_readWaitID; }
    int webVerifyID() const { return m_webVerifyID; }

    // ---- targeting ----
    QString frontBundleID() const;
    std::optional<PasteTarget> target(const std::optional<QString>& bundleId) const;
    bool sameTarget(const QString& name) const;
    bool wantsRich() const;
    void trackTarget();
    // The kind of the current paste target, as the recording's diagnostics count it: one of
    // "notification", "rich", "rich_default", "agent", "web", "web_try", "web_text", "ai",
    // "notion", "chat".
    QString targetKind() const;
    // The name of the target for the effective front application (a diagnostic).
    std::optional<QString> frontTargetName() const;
    // The name to show for where the paste goes: the chat or AI target's name, else the front
    // application's own name.
    std::optional<QString> frontTarget() const;

    // ---- state other parts read ----
    platform::Pasteboard& pasteboard() const { return m_pasteboard; }
    const Mode& mode() const { return m_mode; }
    int contentGen() const { return m_contentGen; }
    const QString& agentText() const { return m_agentText; }
    const std::vector<PasteTarget>& targets() const { return m_targets; }
    const std::optional<Clipboard::Rich>& rich() const { return m_rich; }
    bool transientContent() const { return m_transientContent; }
    bool writtenRich() const { return m_writtenRich; }
    const std::optional<QString>& providedKey() const { return m_providedKey; }
    qint64 changeCount() const { return m_changeCount; }
    double readAt() const { return m_readAt; }
    double genuineReadAt() const { return m_genuineReadAt; }
    double writtenAt() const { return m_writtenAt; }
    double blindWrittenAt() const { return m_blindWrittenAt; }
    double userInputAt() const { return m_userInputAt; }
    const QStringList& readTypesSincePaste() const { return m_readTypesSincePaste; }
    const std::optional<QString>& focusKey() const { return m_focusKey; }
    bool hasFocusTimer() const { return m_focusTimer.isActive(); }
    bool hasKeyMonitor() const { return m_keyMonitor.has_value(); }
    bool hasMouseMonitor() const { return m_mouseMonitor.has_value(); }

    // ---- settings of the next served text and of the running paste ----
    void setAffix(std::pair<QString, QString> affix) { m_affix = std::move(affix); }
    void setDropFooter(bool drop) { m_dropFooter = drop; }
    void setOneLine(bool oneLine) { m_oneLine = oneLine; }
    void setAutoPasting(bool pasting) { m_autoPasting = pasting; }
    bool autoPasting() const { return m_autoPasting; }
    void setLastPasteAt(double at) { m_lastPasteAt = at; }
    void setFocusKeyReader(FocusKeyReader reader) { m_focusKeyReader = std::move(reader); }
    void setFocusOwnerOverride(std::optional<QString> bundleId)
    {
        m_focusOwnerOverride = std::move(bundleId);
    }
    // Stands in for the front application's bundle id (self-checks).
    void setTestFrontBundleID(std::optional<QString> bundleId)
    {
        m_testFrontBundleID = std::move(bundleId);
    }
    // Whether a paste into a single-line field is joined into one line: the spoken words alone,
    // the web version without images and the rich version are; a target's own text (an AI's,
    // a chat's) and the agent text are not, and nothing is in a terminal.
    static bool joinsIntoOneLine(bool plainContent, const std::optional<QString>& targetName,
                                 bool rich, bool terminal);
    // After a background read of a step sequence: whether the sequence is still the current
    // one (no newer wait, content or verification, the pasteboard still ours). When it is not
    // but the content is the same, the sequence is ended here.
    bool stepsStillCurrent(int readWaitID, int contentGen, int webVerifyID);
    // Runs once at the next read that counts as the paste's own.
    void setWaitingRead(std::function<void()> action) { m_waitingRead = std::move(action); }
    // Makes every pending wait and continuation of the paste void.
    void voidSequence();
    // Makes a pending web paste verification void.
    void voidWebVerification() { ++m_webVerifyID; }

private:
    friend class BuiltOnUse<PasteController>;

    // One automatic paste from its shaping to its keystroke.
    struct PasteRun;

    // The uptime every time the controller keeps is measured on.
    static double now();
    // The process of the front application, if there is one.
    static std::optional<qint64> frontPID();

    // On the general pasteboard.
    PasteController();
    explicit PasteController(platform::Pasteboard& pasteboard);

    void beginContent();
    void storeContent(const Clipboard::Contents& contents);
    // The agent text as it is pasted: the footer dropped when `dropFooter`, and none of the
    // session file's escapes.
    QString agentPaste(bool dropFooter) const;
    void prepareRichAhead();
    void installActivationObserver();
    void installMonitors();
    void removeMonitors();
    // The key-down monitor: notes the user's typing, ends the content's tracking when another
    // application copied, and turns the user's own paste keystroke into the follow-up steps.
    void handleKeyDown(const platform::KeyEvent& event);
    // The paste chord exactly: the layout's "v" with the paste modifier alone.
    static bool isPasteChord(const platform::KeyEvent& event);
    // Reads the focused element on the focus queue into the web focus at paste.
    void refreshWebFocus();
    void noteRead(std::optional<platform::PasteboardItemId> item, const QString& type,
                  std::optional<qint64> readerPid);
    std::optional<QByteArray> provideStep(const platform::PasteboardRequest& request);
    std::optional<QByteArray> provideCombined(const platform::PasteboardRequest& request);
    std::optional<QByteArray> provideRich(const QString& type);
    // The plain text a reader of the pasteboard gets now, and the key of what provides it.
    struct Served
    {
        QString text;
        QString providedKey;
    };
    Served servedPlainText() const;
    void onActivation();
    void onFocusTick();
    void applyFocusKey(const QString& bundleId, qint64 pid, FocusKeyRead read);
    // The chat assistant's focus key from a read: a conclusive read is remembered; otherwise the
    // work mode read for the same process since the content was set, for up to 60 s.
    std::optional<QString> chatGPTKey(qint64 pid, const FocusKeyRead& read);
    // Whether the paste goes to a terminal: a terminal application, or a code editor's
    // terminal pane.
    bool pastesIntoTerminal() const;
    std::optional<bool> imagesPasteInto(const QString& focusKey) const;
    void awaitRead(double keystrokeAt, Blindness blindness, Seconds settle, Seconds timeout,
                   std::function<void()> continuation);
    void filesStep(const PasteTarget& target);
    // The first step of a web sequence after the text was read: the field is looked at before
    // any image goes in.
    void webFirstStep(const PasteTarget& target, const std::optional<QString>& host);
    // A full snapshot of the focused web field on the focus queue; `then` runs only while the
    // sequence is current.
    void probeWebField(std::function<void(std::optional<AX::WebImageProbe>)> then);
    struct WebCheck;
    void checkWebPaste(std::shared_ptr<const WebCheck> check, int index);
    void finishWebCheck(const WebCheck& check, bool landed);
    void runStep(const PasteTarget& target, int index);
    void noteImagesNotPasted();
    // The notice offering the screenshots; nothing without files.
    void offerImages(const QString& text, const QStringList& files);
    void sendPasteKeystroke();
    void noteFocusOwner(std::optional<qint64> expectedPID, std::optional<qint64> focusPID);
    void refreshFocusKeyForPaste();
    int shapeAroundCaret(const std::optional<PasteTarget>& chosen,
                         const AX::InsertionContext& context, QString& oldFooter);
    // The text a paste puts in the field, before its spacing.
    QString shapedText(const std::optional<PasteTarget>& chosen, bool dropFooter) const;
    // The memory of this program's last paste (PasteControllerOwnPaste.cpp), for a field that
    // cannot be read: what the paste put before the caret stands for the field's own text at the
    // next paste into the same process, until the user types or clicks.
    void rememberOwnPaste(qint64 pid);
    void forgetOwnPaste();
    std::optional<AX::InsertionContext> ownPasteBeforeCaret() const;
    void rewriteIfOwned();
    void runPasteStep(std::shared_ptr<PasteRun> run, std::int64_t waitedMs,
                      std::uint64_t flagsLeft);
    void deleteThenPaste(std::shared_ptr<PasteRun> run);
    void finishPasteStep(const std::shared_ptr<PasteRun>& run,
                         const std::optional<AX::InsertionContext>& context);
    QString providedVariant() const;

    platform::Pasteboard& m_pasteboard;
    QString m_agentText;
    std::optional<QByteArray> m_larkData;
    std::vector<PasteTarget> m_targets;
    std::optional<Clipboard::Rich> m_rich;
    QMap<QString, QByteArray> m_richCache;
    bool m_writtenRich = false;
    std::optional<int> m_activationObserver;
    std::optional<QString> m_providedKey;
    Mode m_mode;
    qint64 m_changeCount = 0;
    std::optional<int> m_keyMonitor;
    std::optional<int> m_mouseMonitor;
    struct OwnPaste
    {
        qint64 pid = 0;
        QString text; // with its spacing, as served
        int keyMonitor = 0;
        int pointerMonitor = 0;
    };
    std::optional<OwnPaste> m_ownPaste;
    Timer m_restoreWork;
    bool m_autoPasting = false;
    std::pair<QString, QString> m_affix;
    bool m_dropFooter = false;
    bool m_oneLine = false;
    double m_readAt = 0;
    double m_blindWrittenAt = 0;
    double m_writtenAt = 0;
    bool m_transientContent = false;
    double m_genuineReadAt = 0;
    std::optional<platform::PasteboardItemId> m_combinedItem;
    double m_lastPasteAt = std::numeric_limits<double>::infinity();
    QStringList m_readTypesSincePaste;
    std::function<void()> m_waitingRead;
    int m_readWaitID = 0;
    bool m_blindPending = false;
    QMap<platform::PasteboardItemId, QString> m_fileForItem;
    std::optional<QString> m_focusKey;
    std::optional<qint64> m_focusKeyPID;
    // The last conclusive reading of the chat assistant's mode.
    struct ChatGPTReading
    {
        qint64 pid = 0;
        bool work = false;
        double at = 0;
    };
    std::optional<ChatGPTReading> m_chatGPTKnown;
    std::optional<qint64> m_focusReadingPID;
    bool m_focusRereadPending = false;
    Timer m_focusTimer;
    int m_webVerifyID = 0;
    int m_contentGen = 0;
    bool m_focusSingleLine = false;
    std::optional<QByteArray> m_stepImage;
    double m_userInputAt = 0;
    // The focused field when the keystroke went to a web target, and the field images were
    // last pasted into (an earlier footer there is not deleted: the images sit after it).
    std::optional<AX::AXElement> m_webFocusAtPaste;
    std::optional<AX::AXElement> m_lastImageField;
    // The web sequence: its site (the focus key when it began), when it began, and the field's
    // snapshot before the images.
    std::optional<QString> m_webHost;
    double m_webSequenceAt = 0;
    std::optional<AX::WebImageProbe> m_webProbe;
    bool m_webTextHinted = false;
    double m_setAt = 0;
    std::optional<QString> m_testFrontBundleID;
    std::optional<QString> m_focusOwnerOverride;
    std::optional<int> m_notificationPasteGen;
    Timer m_reclaimTimer;
    FocusKeyReader m_focusKeyReader;
    ImagesNotice m_imagesNotice = [](const QString&, const QStringList&) {};
    std::optional<PasteAttempt> m_lastAttempt;
    // The process expected to read after the last keystroke (the focused field's, else the
    // front application's), and the recording that paste writes its diagnostics into.
    std::optional<qint64> m_expectedReader;
    std::shared_ptr<RecordingDiag> m_pasteDiag;
    int m_otherReads = 0;
    bool m_lastPastedAgentVersion = false;
    // "quillon.pasteimage": screenshots read and payloads prepared ahead.
    std::unique_ptr<SerialQueue> m_imageQueue;
    // "quillon.pastefocus": accessibility reads of the focus.
    std::unique_ptr<SerialQueue> m_focusQueue;
};

} // namespace quillon
