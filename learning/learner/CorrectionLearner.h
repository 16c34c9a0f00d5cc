#pragma once
// The correction learner's watch of a pasted field. Right after a paste it finds the pasted text
// in the focused field (1.0, 2.2 and 3.4 s later), takes that field text as the baseline, re-reads
// the field every 0.7 s, 0.15 s after each burst of typing and at once on Return, and hands every
// version that has come to rest to the settling of its learning. The watch ends with the next
// paste or recording, after 180 s, when two timer reads in a row find the field empty or
// unreadable, or at quit; its final version is then chosen and judged once more.
//
// Threading: the public operations run on the main executor; the reads of the field run on the
// serial queue "quillon.learner". The current watch is guarded by `m_lock`: a read copies it
// under the lock, reads without it, and applies its result only when the watch (and for reads
// the key counter `seq`) is still the one it read for. Field text never reaches a log: only the
// diagnostics' trace hook sees it.

#include "accessibility/AX.h"
#include "core/Clock.h"
#include "core/Executor.h"
#include "core/Timer.h"
#include "learning/learner/FieldReads.h"
#include "learning/learner/LearnerHooks.h"
#include "learning/learner/WatchTypes.h"
#include "platform/InputEvents.h"

#include <functional>
#include <memory>
#include <mutex>
#include <optional>

namespace quillon {

class CorrectionLearner : public std::enable_shared_from_this<CorrectionLearner>
{
public:
    static constexpr double kPollInterval = 0.7;
    static constexpr double kMaxSeconds = 180;
    static constexpr qint64 kMaxFieldLength = 20000;
    static constexpr double kKeySettle = 0.12;
    static constexpr double kLiveQuiet = 1.0;
    static constexpr double kLiveStable = 0.5;
    static constexpr double kKeyReadDelay = 0.15;
    static constexpr double kUrgentTimeout = 0.1;
    static constexpr double kReturnRepeat = 0.3;
    static constexpr double kFirstFind = 1.0;
    static constexpr double kFindRetry = 1.2;
    static constexpr int kFindAttempts = 3;
    static constexpr double kUnchangedConfirms = 1.3;

    struct Collaborators
    {
        std::shared_ptr<WatchSettling> settling;
        // Whether the user contributes recordings (a watch then runs with learning off).
        std::function<bool()> contributesRecordings;
    };

    explicit CorrectionLearner(Collaborators collaborators);
    ~CorrectionLearner();
    CorrectionLearner(const CorrectionLearner&) = delete;
    CorrectionLearner& operator=(const CorrectionLearner&) = delete;

    // Settles the previous watch ("next_paste"), then watches the field the text was pasted
    // into, when learning (or contribution) is on, the desktop lets us read it and the text has
    // spoken lines.
    void startWatching(const QString& pasted, const std::optional<QString>& sessionFolder);
    // A key-down in another application while a watch runs.
    void keyPressed(bool isReturn);
    // Return or keypad Enter: the field is read at once, so the text as sent is kept even when
    // the application empties the field right afterwards.
    void returnPressed();
    // Ends the watch with the reason given, else "next_recording" or "finish".
    void settle(bool nextRecording, const std::optional<QString>& reason = std::nullopt);
    void settleAllAtQuit();

    // Whether a watch runs whose paste was found (diagnostics).
    bool isTracking() const;
    // Whether a watch still looks for its paste in the field (diagnostics).
    bool isFindingPaste() const;

private:
    struct Session;
    enum class PollKind { timer, key };
    struct Finish
    {
        QString reason;
        double quiet = 0;
        double delay = 0;
        bool finalRead = true;
    };

    // The watch as it stands, when it is still `id`.
    std::optional<Session> copyOf(int id) const;
    void find(int id, int attempt);
    void startPoll(int id);
    void stopPoll();
    void poll(int id, PollKind kind);
    void applyPoll(int id, int seqAtStart, PollKind kind, double readAt,
                   const FieldReads::Read& read, const std::optional<AX::AXElement>& element);
    void keyPoll(int id, int seq);
    void urgentRead(int id, int seqAtStart, double pressedAt);
    // Takes the watch out (when it is still `id`) and settles it as `how` says.
    void finish(int id, const Finish& how);
    void finishTaken(Session session, const Finish& how);
    void liveEvaluate(int id, WatchVersion version);
    void handleKeyEvent(const platform::KeyEvent& event);

    bool mayWatch() const;
    struct PollRead
    {
        FieldReads::Read read;
        std::optional<AX::AXElement> element;
    };
    PollRead pollRead(const Session& session) const;
    FieldReads::Read storedElementRead(const Session& session) const;
    std::weak_ptr<CorrectionLearner> weak() { return weak_from_this(); }

    Collaborators m_collaborators;
    SerialQueue m_queue{"quillon.learner"};
    mutable std::mutex m_lock;
    std::unique_ptr<Session> m_session; // guarded by m_lock
    int m_nextID = 0;                   // guarded by m_lock
    // Main executor only.
    Timer m_timer;
    std::optional<int> m_keyMonitor;
    double m_returnHandledAt = 0;
};

} // namespace quillon
