#pragma once
// What the pill shows, as a model its views draw: the phase with its text, the hover state, the
// audio levels, the recording time, the capture count and the shown notice's button. Observers
// hear of every change. Used on the main thread only.

#include <QString>

#include <functional>
#include <optional>
#include <vector>

namespace quillon::pill {

enum class PillDock { bottom, left, right };

QString dockName(PillDock dock);
// "left" and "right" give their dock; anything else the bottom.
PillDock dockFromName(const QString& name);

struct PillPhase
{
    enum class Kind { idle, starting, recording, processing, done, notice };
    Kind kind = Kind::idle;
    QString text; // processing, done and notice only

    static PillPhase idle() { return {}; }
    static PillPhase starting() { return {Kind::starting}; }
    static PillPhase recording() { return {Kind::recording}; }
    static PillPhase processing(QString text) { return {Kind::processing, std::move(text)}; }
    static PillPhase done(QString text) { return {Kind::done, std::move(text)}; }
    static PillPhase notice(QString text) { return {Kind::notice, std::move(text)}; }

    bool operator==(const PillPhase& other) const
    {
        return kind == other.kind && text == other.text;
    }
    // The case name, with the text in parentheses and quotes for the three that carry one.
    QString description() const;
};

inline constexpr int kLevelCount = 15;

class PillModel
{
public:
    PillPhase phase;
    bool hovering = false;
    std::vector<double> levels = std::vector<double>(kLevelCount, 0.0);
    int elapsed = 0;
    int captures = 0;
    int capturePulse = 0;
    std::optional<QString> captureCaption;
    QString hint;
    PillDock dock = PillDock::bottom;
    bool suppressTap = false;
    QString noticeAction;
    QString noticeIcon = QStringLiteral("text.book.closed.fill");
    bool noticeWrap = false;
    bool noticeProminent = false;

    std::function<void()> onRecord = [] {};
    std::function<void()> onStop = [] {};
    std::function<void()> onCancel = [] {};
    std::function<void()> onNoticeAction = [] {};
    // The drag gesture over the pill, on each change and at its end; the controller reads the
    // pointer itself.
    std::function<void()> onDragChanged = [] {};
    std::function<void()> onDragEnded = [] {};

    // "m:ss" of the elapsed seconds.
    QString timeText() const;

    // Runs after every change the controller makes.
    std::function<void()> changed = [] {};
};

} // namespace quillon::pill
