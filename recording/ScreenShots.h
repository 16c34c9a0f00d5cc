#pragma once
// Still captures of the displays other than the recorded one, asked for by the input tracker at
// the moments that matter (a press, a drag, a scroll, a hover, a point, a move): JPEG files in
// the session's ".screens" folder named after the moment's kind and its time in milliseconds
// since t0. "Lit" captures taken ahead of time, while the pointer highlight shows on another
// display, stand in for a later event close in time; the bookkeeping here keeps that reuse safe
// while captures are still in flight.

#include "core/Task.h"
#include "platform/Displays.h"

#include <QHash>
#include <QRectF>
#include <QSet>
#include <QSize>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace quillon {

struct OtherScreen
{
    platform::DisplayId id = 0;
    QRectF bounds;
    // The display's name; displays that share one get " 1", " 2", ... from left to right.
    QString name;
    // Captures' size: even, the longer side at most 1920.
    QSize pixelSize;

    // Every display but the excluded one, left to right; displays of unusable geometry are
    // skipped.
    static std::vector<OtherScreen> list(std::optional<platform::DisplayId> excluding);
    static QSize capturePixelSize(const platform::DisplayInfo& display);
    // Left to right; names that several displays share get " 1", " 2", ... in that order.
    static std::vector<OtherScreen> numberDuplicateNames(std::vector<OtherScreen> screens);
};

class ScreenShots : public std::enable_shared_from_this<ScreenShots>
{
public:
    static constexpr int kLitPerDisplay = 10;
    // A lit capture serves an event up to this long before it.
    static constexpr double kLitReuseWindow = 0.02;
    static constexpr int kJpegQuality = 82;

    // One display's lit captures, oldest first: (time, name).
    using LitList = std::vector<std::pair<double, QString>>;
    // Keeps the newest 10; gives the names of the dropped ones, oldest first.
    static QStringList pruneLits(LitList& list);
    // The newest lit capture no later than time + 0.02 s.
    static std::optional<QString> litFor(const LitList& list, double time);

    // Starts the preparation in the background; no folder and no preparation without screens.
    static std::shared_ptr<ScreenShots> make(const QString& sessionFolder,
                                             std::vector<OtherScreen> screens);

    // Returns at once; ignored after the stop unless forced.
    void capture(const QString& name, const OtherScreen& screen, double delay, bool force);
    void captureLit(const OtherScreen& screen, double time);
    // True when the newest lit capture of the display no later than time + 0.02 s stands for
    // the capture (copied now, or once it is written).
    bool reuseLit(const QString& name, const OtherScreen& screen, double time);

    // The owner's stop: later plain and lit captures are refused.
    void stop();
    // A cancelled recording's end: the stop, then the session's lit captures go.
    void cancel();
    // A finished recording's end: the stop, up to 3 s for the captures in flight (none when
    // nothing is pending), then the session's lit captures go.
    Task<void> finish();
    std::int64_t pending() const;
    bool isStopped() const;
    // Captures whose file could not be written: "<name>: <reason>".
    QStringList writeFailures() const;

    // "<kind>-<milliseconds>", halves away from zero.
    static QString shotName(const QString& kind, double seconds);
    // Seconds × 1000 rounded, halves away from zero as the decimal time reads: 1.0005 s, stored
    // as a hair under it, still gives 1001.
    static std::int64_t milliseconds(double seconds);
    // Deletes every "lit-" file of the session's ".screens" folder.
    static void removeLitFiles(const QString& sessionFolder);
    QString fileOf(const QString& name) const;
    // The displays it captures.
    const std::vector<OtherScreen>& screens() const { return m_screens; }

private:
    ScreenShots(const QString& sessionFolder, std::vector<OtherScreen> screens);
    void prepare();
    void whenReady(std::function<void()> work);
    void startCapture(const QString& name, const OtherScreen& screen, double delay);
    void performCapture(const QString& name, const OtherScreen& screen);

    const QString m_folder;
    const std::vector<OtherScreen> m_screens;

    // m_lock guards every field below; never held across a capture, a file operation or a wait.
    mutable std::mutex m_lock;
    std::int64_t m_pending = 0;
    QSet<platform::DisplayId> m_capturable;
    bool m_ready = false;
    std::vector<std::function<void()>> m_waitingForReady;
    bool m_stopped = false;
    QHash<platform::DisplayId, LitList> m_lit;
    QSet<QString> m_written;
    QSet<QString> m_failed;
    QStringList m_writeFailures;
    QSet<QString> m_discard;
    QHash<QString, QStringList> m_aliases;
};

} // namespace quillon
