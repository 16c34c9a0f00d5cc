/*
 * Follows a text field after a paste and hands the user's edited version of it to the settling
 * collaborator. A watch starts on the main executor; finding the field, polling it and the final
 * read run on m_queue, while the timer and key monitor are managed on the main executor. One
 * Session at a time holds the state under m_lock. Field reads work on a copy without the lock, and
 * the session id is checked again before a result is stored. Versions go out live during the watch
 * and, if the paste was found, as final when it ends.
 */
#include "learning/learner/CorrectionLearner.h"

#include "accessibility/EditorPane.h"
#include "accessibility/FieldText.h"
#include "accessibility/FocusProbe.h"
#include "learning/CorrectionTables.h"
#include "learning/SpokenParagraphs.h"
#include "paste/Clipboard.h"
#include "platform/InputEvents.h"
#include "platform/KeyCodes.h"
#include "platform/LanguageTools.h"
#include "platform/Workspace.h"
#include "vocabulary/Vocabulary.h"

#include <QCoreApplication>

#include <algorithm>

namespace quillon {

namespace {

double now()
{
    return currentClock().uptime();
}

QString flag(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

// How a watch ends, by its cause: what is read at the end, how long the user must have left the
// field alone for the text to count as confirmed, and how long the settle waits.
constexpr double kSettleQuiet = 1.0;
constexpr double kNextRecordingDelay = 1.0;
constexpr double kTimeoutQuiet = 2.0;
// Failed timer reads, with no accepted read between them, that end the watch. Failed key reads are
// not counted, so fast typing cannot use up the allowance.
constexpr int kMissesToEnd = 2;

// Loads the English word list and the calendar table while the user is still reading the
// paste, so that the first evaluation does not wait for them.
void warmUpLanguageData()
{
    (void)CorrectionRules::calendarWords().contains(QStringLiteral("a"));
    if (const auto& words = platform::languageTools().englishWords)
        (void)words->contains(QStringLiteral("a"));
}

} // namespace

// One watch, from paste to finish. Reads work on copies that may be stale by the time a result
// arrives; id tells whether the watch is still the same, and seq whether a key came in between.
struct CorrectionLearner::Session
{
    int id = 0;
    qint64 pid = 0;
    QString bundleID;
    QStringList speech;
    QStringList chunks;
    double startedAt = 0;
    std::optional<QString> dir;
    WallTime pastedAt;
    std::optional<AX::AXElement> element;
    // Field text when the paste was first seen there. Having it means the watch is tracking;
    // before that it is still finding the paste.
    std::optional<QString> baseline;
    QString last;
    double lastReadAt = 0;
    // When the current text was first read, moved forward when a later key turns out to have left
    // the text the same.
    double unchangedSince = 0;
    int misses = 0;
    bool cleared = false;
    // The text read at a Return press, dropped once a poll stores different text.
    std::optional<QString> sent;
    // Time of the latest key whose effect a read has covered; pendingKeyAt holds a newer key not
    // yet covered, with 0 for none.
    double lastKeyAt = 0;
    double pendingKeyAt = 0;
    int seq = 0;
    // The text last handed out live, so the same version does not go out twice in a row.
    std::optional<QString> evaluated;

    double latestKey() const { return std::max(lastKeyAt, pendingKeyAt); }
    std::optional<CorrectionRecord::Info> recordInfo(const QString& reason) const
    {
        if (!dir)
            return std::nullopt;
        return CorrectionRecord::Info{*dir, pastedAt, reason};
    }
};

CorrectionLearner::CorrectionLearner(Collaborators collaborators)
    : m_collaborators(std::move(collaborators))
{
}

CorrectionLearner::~CorrectionLearner()
{
    stopPoll();
}

bool CorrectionLearner::mayWatch() const
{
    if (Vocabulary::autoLearn())
        return true;
    const LearnerHooks* hooks = LearnerHooks::active();
    if (hooks && hooks->consentOverride)
        return *hooks->consentOverride;
    return m_collaborators.contributesRecordings && m_collaborators.contributesRecordings();
}

// Copying under the lock lets callers do slow accessibility reads without holding it.
std::optional<CorrectionLearner::Session> CorrectionLearner::copyOf(int id) const
{
    std::lock_guard guard(m_lock);
    if (!m_session || m_session->id != id)
        return std::nullopt;
    return *m_session;
}

bool CorrectionLearner::isTracking() const
{
    std::lock_guard guard(m_lock);
    return m_session && m_session->baseline;
}

bool CorrectionLearner::isFindingPaste() const
{
    std::lock_guard guard(m_lock);
    return m_session && !m_session->baseline;
}

// ---- starting ----

void CorrectionLearner::startWatching(const QString& pasted,
                                      const std::optional<QString>& sessionFolder)
{
    requireMainExecutor("CorrectionLearner::startWatching");
    // The earlier watch is settled before any check, so it ends even if this paste is not watched.
    settle(false, QStringLiteral("next_paste"));
    if (!mayWatch())
        return;
    const LearnerHooks* hooks = LearnerHooks::active();
    const bool simulated = hooks && hooks->testField;
    Session session;
    if (!simulated) {
        if (!AX::isProcessTrusted())
            return;
        const auto front = platform::workspace().frontApplication();
        if (!front)
            return;
        session.pid = front->pid;
        session.bundleID = front->bundleId;
    }
    session.speech = CorrectionRules::speechParagraphs(pasted);
    session.chunks = FieldReads::chunksOf(session.speech);
    if (session.chunks.isEmpty())
        return;
    session.startedAt = now();
    session.dir = sessionFolder;
    session.pastedAt = currentClock().wallTime();
    int id = 0;
    {
        std::lock_guard guard(m_lock);
        // The fresh id makes callbacks still queued for an earlier watch find a mismatch and do
        // nothing.
        id = session.id = ++m_nextID;
        m_session = std::make_unique<Session>(std::move(session));
    }
    m_queue.post(warmUpLanguageData);
    m_queue.postAfter(Seconds(kFirstFind), [weak = weak(), id] {
        if (auto self = weak.lock())
            self->find(id, 0);
    });
}

// Looks for the pasted text in the focused field, up to kFindAttempts times with kFindRetry
// between. Success sets the baseline and moves on to polling; failure drops the session.
void CorrectionLearner::find(int id, int attempt)
{
    const std::optional<Session> held = copyOf(id);
    if (!held)
        return;
    const Session& copy = *held;
    const LearnerHooks* hooks = LearnerHooks::active();
    const bool simulated = hooks && hooks->testField;
    if (!simulated && (Clipboard::terminalApps().contains(copy.bundleID) ||
                       (Clipboard::ideApps().contains(copy.bundleID) &&
                        AX::focusedEditorPane() == AX::EditorPane::terminal))) {
        std::lock_guard guard(m_lock);
        if (m_session && m_session->id == id)
            m_session.reset();
        return;
    }
    std::optional<QString> raw;
    std::optional<AX::AXElement> element;
    if (simulated) {
        raw = hooks->testField();
    } else if (auto focused = AX::focusedElement(); focused && AX::pidOf(*focused) == copy.pid) {
        // Focus may have moved to another application since the paste, so only a field of the
        // process pasted into is read.
        raw = AX::fieldText(*focused, kMaxFieldLength);
        element = focused;
    }
    const QString text = raw ? FieldReads::normalised(*raw) : QString();
    if (raw && FieldReads::showsPaste(text, copy.speech)) {
        {
            std::lock_guard guard(m_lock);
            if (!m_session || m_session->id != id)
                return;
            const double t = now();
            m_session->element = element;
            m_session->baseline = text;
            m_session->last = text;
            m_session->lastReadAt = t;
            m_session->unchangedSince = t;
        }
        // startPoll has to run on the main executor, where its stopPoll takes effect at once;
        // elsewhere that call would be posted and would later remove the new timer and monitor.
        mainExecutor().post([weak = weak(), id] {
            if (auto self = weak.lock())
                self->startPoll(id);
        });
        return;
    }
    if (attempt + 1 < kFindAttempts) {
        m_queue.postAfter(Seconds(kFindRetry), [weak = weak(), id, attempt] {
            if (auto self = weak.lock())
                self->find(id, attempt + 1);
        });
        return;
    }
    // Never found: the watch ends without learning and without a record.
    std::lock_guard guard(m_lock);
    if (m_session && m_session->id == id)
        m_session.reset();
}

void CorrectionLearner::startPoll(int id)
{
    {
        std::lock_guard guard(m_lock);
        if (!m_session || m_session->id != id)
            return;
    }
    stopPoll();
    m_timer = Timer::repeating(m_queue, Seconds(kPollInterval), [weak = weak(), id] {
        if (auto self = weak.lock())
            self->poll(id, PollKind::timer);
    });
    m_keyMonitor =
        platform::inputEvents().addKeyMonitor([weak = weak()](const platform::KeyEvent& event) {
            if (auto self = weak.lock())
                self->handleKeyEvent(event);
        });
}

void CorrectionLearner::stopPoll()
{
    if (&Executor::current() != &mainExecutor()) {
        mainExecutor().post([weak = weak()] {
            if (auto self = weak.lock())
                self->stopPoll();
        });
        return;
    }
    m_timer.cancel();
    // The exchange empties m_keyMonitor first, so a second stopPoll does not remove the same
    // monitor again.
    if (m_keyMonitor)
        platform::inputEvents().removeMonitor(*std::exchange(m_keyMonitor, std::nullopt));
}

// The user's keys in other applications only: the program's own paste keystroke and Delete
// presses would move the key counter at the very paste, and keys typed into our own windows are
// not edits of the watched field. An auto-repeated Return is one Return.
void CorrectionLearner::handleKeyEvent(const platform::KeyEvent& event)
{
    if (event.type != platform::KeyEvent::Type::keyDown ||
        event.origin != platform::KeyEvent::Origin::outside)
        return;
    const auto front = platform::workspace().frontApplication();
    if (front && front->pid == QCoreApplication::applicationPid())
        return;
    const bool isReturn =
        event.keyCode == keycode::kReturnKey || event.keyCode == keycode::kKeypadEnter;
    if (isReturn && event.isRepeat)
        return;
    keyPressed(isReturn);
}

// ---- reads ----

CorrectionLearner::PollRead CorrectionLearner::pollRead(const Session& session) const
{
    if (const LearnerHooks* hooks = LearnerHooks::active(); hooks && hooks->testField)
        return {FieldReads::judge(hooks->testField(), session.chunks), std::nullopt};
    // The focused field is tried first and, if its text is accepted, returned as the new element
    // to remember. Otherwise the remembered element is read, and no element is returned so that
    // applyPoll keeps the old one.
    if (auto focused = AX::focusedElement(); focused && AX::pidOf(*focused) == session.pid) {
        FieldReads::Read read =
            FieldReads::judge(AX::fieldText(*focused, kMaxFieldLength), session.chunks);
        if (read.isAccepted())
            return {std::move(read), focused};
    }
    if (!session.element)
        return {};
    return {FieldReads::judge(AX::fieldText(*session.element, kMaxFieldLength), session.chunks),
            std::nullopt};
}

// Ignores the focus, which may have moved by the time Return is handled or the watch ends, and
// uses the urgent timeout. Without an element nothing is read.
FieldReads::Read CorrectionLearner::storedElementRead(const Session& session) const
{
    if (const LearnerHooks* hooks = LearnerHooks::active(); hooks && hooks->testField)
        return FieldReads::judge(hooks->testField(), session.chunks);
    if (!session.element)
        return {};
    return FieldReads::judge(AX::fieldText(*session.element, kMaxFieldLength, kUrgentTimeout),
                             session.chunks);
}

// ---- polls ----

void CorrectionLearner::poll(int id, PollKind kind)
{
    const std::optional<Session> held = copyOf(id);
    if (!held)
        return;
    const Session& copy = *held;
    if (kind == PollKind::timer && now() - copy.startedAt > kMaxSeconds) {
        finish(id, {QStringLiteral("timeout"), kTimeoutQuiet, 0, true});
        return;
    }
    // Taken before the read, so a slow read cannot make the text seem fresher than it is.
    const double t = now();
    const PollRead result = pollRead(copy);
    applyPoll(id, copy.seq, kind, t, result.read, result.element);
}

// Folds one read into the session, then decides on a live evaluation or the end of the watch. Both
// are started after the lock is released, because finish takes m_lock itself.
void CorrectionLearner::applyPoll(int id, int seqAtStart, PollKind kind, double readAt,
                                  const FieldReads::Read& read,
                                  const std::optional<AX::AXElement>& element)
{
    std::optional<WatchVersion> live;
    std::optional<QString> ended;
    {
        std::lock_guard guard(m_lock);
        if (!m_session || m_session->id != id)
            return;
        Session& s = *m_session;
        const bool seqHeld = s.seq == seqAtStart;
        if (kind == PollKind::key) {
            const QString seen = read.isAccepted() ? FieldReads::tail(read.text)
                                 : read.kind == FieldReads::Read::Kind::empty
                                     ? QStringLiteral("空的")
                                     : QStringLiteral("读不到");
            LearnerHooks::traceLine("按键后补读: " + seen + " seq一致=" + flag(seqHeld));
        }
        if (read.isAccepted()) {
            s.misses = 0;
            s.cleared = false;
            // If a key was pressed since the read began, the text may predate that key, so it is
            // not stored; it still shows that the field is readable and resets the misses.
            if (seqHeld) {
                if (element)
                    s.element = element;
                if (s.pendingKeyAt > 0) {
                    s.lastKeyAt = std::max(s.lastKeyAt, s.pendingKeyAt);
                    s.pendingKeyAt = 0;
                }
                // The same text after a newer key restarts the quiet period: unchanged since 10.0,
                // key at 12.0, read at 12.4 gives 12.4.
                if (read.text == s.last) {
                    if (s.lastKeyAt > s.unchangedSince)
                        s.unchangedSince = readAt;
                } else {
                    s.last = read.text;
                    s.sent.reset();
                    s.unchangedSince = readAt;
                }
                s.lastReadAt = readAt;
            }
            // Compared with the last version handed out, or the baseline if there is none, so
            // undoing an edit that already went out counts as a new version. The text must have
            // been stable and the keys quiet, a pending key included.
            if (s.baseline && s.last != s.evaluated.value_or(*s.baseline) &&
                s.lastReadAt - s.unchangedSince >= kLiveStable &&
                readAt - s.latestKey() >= kLiveQuiet) {
                s.evaluated = s.last;
                live = WatchVersion{s.id, *s.baseline, s.last, s.speech, WatchVersion::Stage::live,
                                    true, std::nullopt};
            }
        } else {
            // The unread key is dropped without moving lastKeyAt: it may be the one that emptied
            // the field, and finishTaken measures the last good text against the keys before it.
            s.pendingKeyAt = 0;
            if (read.kind == FieldReads::Read::Kind::empty)
                s.cleared = true;
            if (kind == PollKind::timer)
                ++s.misses;
            if (s.misses >= kMissesToEnd)
                ended = s.cleared ? QStringLiteral("cleared") : QStringLiteral("unreadable");
        }
    }
    if (live) {
        mainExecutor().post([weak = weak(), id, version = std::move(*live)] {
            if (auto self = weak.lock())
                self->liveEvaluate(id, version);
        });
    }
    if (ended)
        finish(id, {*ended, 0, 0, false});
}

void CorrectionLearner::liveEvaluate(int id, WatchVersion version)
{
    {
        // The watch may have ended while this call waited for the main executor; its live version
        // is then no longer wanted.
        std::lock_guard guard(m_lock);
        if (!m_session || m_session->id != id)
            return;
    }
    m_collaborators.settling->settleWatch(version);
}

// ---- keys ----

void CorrectionLearner::keyPressed(bool isReturn)
{
    // Return is read at once, since it may send the text and empty the field; another Return
    // within kReturnRepeat of a handled one is ignored.
    if (isReturn) {
        if (now() - m_returnHandledAt > kReturnRepeat)
            returnPressed();
        return;
    }
    int id = 0;
    int seq = 0;
    {
        std::lock_guard guard(m_lock);
        if (!m_session)
            return;
        id = m_session->id;
        // Each key makes reads scheduled or begun for earlier keys stale, so in a quick burst only
        // the last key's delayed read goes through.
        seq = ++m_session->seq;
        m_session->pendingKeyAt = now();
    }
    m_queue.postAfter(Seconds(kKeyReadDelay), [weak = weak(), id, seq] {
        if (auto self = weak.lock())
            self->keyPoll(id, seq);
    });
}

void CorrectionLearner::keyPoll(int id, int seq)
{
    {
        std::lock_guard guard(m_lock);
        if (!m_session || m_session->id != id || m_session->seq != seq)
            return;
    }
    poll(id, PollKind::key);
}

void CorrectionLearner::returnPressed()
{
    const double t = now();
    int id = 0;
    int seq = 0;
    {
        std::lock_guard guard(m_lock);
        if (!m_session || !m_session->baseline)
            return;
        const LearnerHooks* hooks = LearnerHooks::active();
        if (!(hooks && hooks->testField)) {
            const auto front = platform::workspace().frontApplication();
            if (!m_session->element || !front || front->pid != m_session->pid)
                return;
        }
        id = m_session->id;
        seq = m_session->seq;
    }
    m_returnHandledAt = t;
    m_queue.post([weak = weak(), id, seq, t] {
        if (auto self = weak.lock())
            self->urgentRead(id, seq, t);
    });
}

// Captures the text as it stood at Return. If another key came after it, or the read is not
// accepted, the session stays as it was for the polls to judge.
void CorrectionLearner::urgentRead(int id, int seqAtStart, double pressedAt)
{
    const std::optional<Session> held = copyOf(id);
    if (!held)
        return;
    const Session& copy = *held;
    const FieldReads::Read read = storedElementRead(copy);
    std::lock_guard guard(m_lock);
    if (!m_session || m_session->id != id || m_session->seq != seqAtStart || !read.isAccepted())
        return;
    Session& s = *m_session;
    const double t = now();
    // Makes polls begun before this point discard their text, which could be older.
    ++s.seq;
    s.misses = 0;
    const double m = s.latestKey();
    s.lastKeyAt = m;
    s.pendingKeyAt = 0;
    if (read.text != s.last || s.unchangedSince < m)
        s.unchangedSince = t;
    s.last = read.text;
    s.lastReadAt = t;
    // Counts as sent only if the last key came at least kKeySettle before Return; with less time,
    // the field might not have shown that key yet.
    s.sent = pressedAt - m >= kKeySettle ? std::optional<QString>(read.text) : std::nullopt;
}

// ---- finishing ----

void CorrectionLearner::settle(bool nextRecording, const std::optional<QString>& reason)
{
    const QString why = reason          ? *reason
                        : nextRecording ? QStringLiteral("next_recording")
                                        : QStringLiteral("finish");
    int id = 0;
    {
        std::lock_guard guard(m_lock);
        if (!m_session)
            return;
        id = m_session->id;
    }
    finish(id, {why, kSettleQuiet, nextRecording ? kNextRecordingDelay : 0, true});
}

// Moving the session out under the lock lets just one of several racing callers, such as a timeout
// and a new paste, finish the watch. A watch that never found its paste ends here without a
// version.
void CorrectionLearner::finish(int id, const Finish& how)
{
    std::unique_ptr<Session> taken;
    {
        std::lock_guard guard(m_lock);
        if (!m_session || m_session->id != id)
            return;
        taken = std::move(m_session);
    }
    stopPoll();
    if (!taken->baseline)
        return;
    m_queue.post([weak = weak(), session = std::move(*taken), how]() mutable {
        if (auto self = weak.lock())
            self->finishTaken(std::move(session), how);
    });
}

// On the queue: the final read, and the choice of the version that counts as the user's.
void CorrectionLearner::finishTaken(Session session, const Finish& how)
{
    const FieldReads::Read read = how.finalRead ? storedElementRead(session) : FieldReads::Read{};
    const double t = now();
    QString text;
    bool confirmed = false;
    if (read.isAccepted()) {
        text = read.text;
        // With a quiet time of 1.0, a last key at 20.0 and a read done at 20.6 leave the version
        // unconfirmed; at 21.0 it is confirmed.
        confirmed = t - session.latestKey() >= how.quiet;
    } else {
        text = session.last;
        // Without an accepted final read, the last stored text counts as confirmed if it was sent
        // with Return, if the field was emptied after the text had settled, or if it stayed
        // unchanged for kUnchangedConfirms with no covered key since.
        confirmed = (session.sent && *session.sent == session.last) ||
                    (session.cleared && session.lastReadAt - session.lastKeyAt >= kKeySettle) ||
                    (session.lastReadAt - session.unchangedSince >= kUnchangedConfirms &&
                     session.unchangedSince >= session.lastKeyAt);
    }
    LearnerHooks::traceLine(
        "结算 现读到=" + flag(read.isAccepted()) + " confirmed=" + flag(confirmed) +
        " cleared=" + flag(session.cleared) + " sent=" + flag(bool(session.sent)) +
        " 读后距按键=" + QString::asprintf("%.2f", session.lastReadAt - session.lastKeyAt) +
        " 稳定=" + QString::asprintf("%.2f", session.lastReadAt - session.unchangedSince) +
        " 最后一版=" + FieldReads::tail(text));
    WatchVersion version{session.id,
                         *session.baseline,
                         text,
                         session.speech,
                         WatchVersion::Stage::final,
                         confirmed,
                         session.recordInfo(how.reason)};
    // The callback holds settling and not the learner, so delivery does not need the learner to be
    // alive. The delay is above zero only when a new recording ends the watch.
    mainExecutor().postAfter(Seconds(how.delay),
                             [settling = m_collaborators.settling, version = std::move(version)] {
                                 settling->settleWatch(version);
                             });
}

// Calls the collaborator directly instead of posting, as queued work may not run any more during
// quit. The last stored text goes out unconfirmed and without a final read, and the collaborator
// is called even when no watch is tracking.
void CorrectionLearner::settleAllAtQuit()
{
    requireMainExecutor("CorrectionLearner::settleAllAtQuit");
    std::unique_ptr<Session> taken;
    {
        std::lock_guard guard(m_lock);
        taken = std::move(m_session);
    }
    stopPoll();
    std::optional<WatchVersion> current;
    if (taken && taken->baseline)
        current = WatchVersion{taken->id,
                               *taken->baseline,
                               taken->last,
                               taken->speech,
                               WatchVersion::Stage::final,
                               false,
                               taken->recordInfo(QStringLiteral("quit"))};
    m_collaborators.settling->settleAllAtQuit(current);
}

} // namespace quillon
