#pragma once
// The pill's controller: the phases the dictation drives, the done phase and its time, the audio
// levels, and the queue of notices that other parts of the program raise. A notice shows only
// while the pill is otherwise idle, waits its turn otherwise, replaces one of its own tag, can
// jump the queue, stays longer under the pointer when it asks to be held, and ends at once when
// its action runs. Headless: the views (pill/PillView.h) draw the model. Main thread only; the
// timers hold the controller weakly.

#include "core/Timer.h"
#include "pill/PillModel.h"
#include "pointing/InputEvent.h"

#include <QRectF>
#include <QString>

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>

namespace quillon::pill {

struct PillNotice
{
    QString text;
    std::optional<std::int64_t> tag;
    QString action; // the button's label; empty: no button
    // Runs when the button is pressed; a non-empty answer is shown as a done text.
    std::function<QString()> perform = [] { return QString(); };
    QString icon = QStringLiteral("text.book.closed.fill");
    double seconds = 6;
    bool ask = false;
    bool hold = false;
    std::function<void()> onShow;
    bool dropOnRecording = false;
    bool wrap = false;
    // Shown instead of a wrapped text that would not show whole in the pill: a shorter sentence
    // that keeps what happened and what to do. Empty: the text is shown as it is.
    QString shorterText;
};

// How long a hold notice may stay beyond its time while the pointer rests on it.
inline constexpr double kNoticeHoverExtra = 10.0;
inline constexpr double kAnswerSeconds = 1.5;
inline constexpr double kAskAnswerSeconds = 1.8;
// The longest wrapped notice text, in points.
inline constexpr double kWrapWidth = 340.0;

// A new capture's caption shows this long; a caption whose text became more precise keeps at
// least the linger time.
inline constexpr double kCaptionLife = 1.5;
inline constexpr double kCaptionNameLinger = 1.0;

// A dictation start closes the result card and learns from its edits this much later.
inline constexpr Seconds kLearnDelayAtDictationStart{1.0};

// Buttons stay suppressed this long after a drag ends.
inline constexpr double kTapReleaseDelay = 0.35;
inline const QString kPillDockKey = QStringLiteral("pillDock");

// The width of a notice's shape for its measured text (key caps included) and action label.
double noticeWidth(double textWidth, std::optional<double> actionWidth, bool wrap);

class PillController : public std::enable_shared_from_this<PillController>
{
public:
    static std::shared_ptr<PillController> make();

    PillModel& model() { return m_model; }
    const PillModel& model() const { return m_model; }

    void setUp(std::function<void()> onRecord, std::function<void()> onStop,
               std::function<void()> onCancel);
    void setPhase(PillPhase next);
    void showDone(const QString& text, double seconds);
    void pushLevel(double level);
    void setElapsed(int seconds);
    // Drops every notice and returns to idle at once (between the cases of a check).
    void reset();

    // The input tracker's capture window changed: the recent events (oldest first), the window's
    // lower time bound in the events' time base, and the recorded display's bounds in points.
    // Counts the events the session will list and captions the newest; only while recording.
    void noteCapture(const std::vector<InputEvent>& window, double since,
                     const QRectF& displayBounds);

    // Dragging the pill: the buttons are suppressed while it lasts and for a moment after, so the
    // release over a button is not taken as a press; the drop's dock is stored under "pillDock".
    // A drop with no screen under the pointer keeps the last dock.
    void beginDrag();
    void endDrag(std::optional<PillDock> dock);
    bool dragging() const { return m_dragging; }

    // An urgent notice comes before every notice up or waiting and takes the pill from a done
    // label at once; during a dictation it waits at the head of the queue.
    void showNotice(PillNotice notice, bool urgent = false);
    bool hasNotice(std::int64_t tag) const;
    bool isShowingNotice(std::int64_t tag) const;
    void dropNotice(std::int64_t tag);
    void runNoticeAction();

    // The result card beside the pill: the session it shows, while it is open. Closing it hands
    // the user's edits to the learner after `learnAfter` (at once by default).
    void showResultCard(const QString& text, const QString& sessionFolder);
    void closeResultCard(Seconds learnAfter = Seconds(0));
    // What closes the card's panel when the pill closes the card (a dictation starts, the pill is
    // dragged); the panel's host sets it.
    void setResultCardCloser(std::function<void(Seconds learnAfter)> closer)
    {
        m_closeCard = std::move(closer);
    }
    const std::optional<QString>& resultCardSession() const { return m_cardSession; }
    const QString& resultCardText() const { return m_cardText; }

    std::optional<PillNotice> shownNotice() const { return m_shown; }
    const std::deque<PillNotice>& pendingNotices() const { return m_pending; }

private:
    PillController() = default;
    std::weak_ptr<PillController> weak() { return weak_from_this(); }
    void setModelPhase(PillPhase phase);
    void present(PillNotice notice);
    void endNoticeAfter(double seconds);
    void checkNoticeEnd();
    void resetCaptures();
    void clearCaption();
    void hideCaptionAfter(double seconds);
    void captionCapture(const InputEvent& event);
    double listingScale(const QRectF& displayBounds);

    PillModel m_model;
    std::deque<PillNotice> m_pending;
    std::optional<PillNotice> m_shown;
    double m_noticeHardEnd = 0;
    bool m_actionInProgress = false;
    Timer m_doneWork;
    bool m_dragging = false;
    Timer m_tapRelease;
    // Capture bookkeeping of the current dictation, by event id.
    struct WindowEntry
    {
        bool listed = false;
        double at = 0; // the event's end time, else its start time
    };
    std::set<std::int64_t> m_capturedIDs; // pulsed the pill already
    std::optional<std::int64_t> m_captionID;
    Timer m_captionHide;
    double m_captionHideAt = 0;
    int m_settledCaptures = 0;
    std::set<std::int64_t> m_settledIDs; // left the window for good
    std::map<std::int64_t, WindowEntry> m_windowListed;
    std::optional<QRectF> m_scaleBounds;
    double m_scale = 0;
    std::optional<QString> m_cardSession;
    std::function<void(Seconds)> m_closeCard = [](Seconds) {};
    QString m_cardText;
};

} // namespace quillon::pill
