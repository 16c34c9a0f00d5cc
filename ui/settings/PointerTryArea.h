#pragma once
// A rounded area in which the user tries pointing without recording: the recognition a
// recording runs, the laser trail in the pointer colour, rings at clicks, a badge saying what was
// recognised. The state is its PointerTryModel; the area feeds it one frame per display frame
// while the pointer is over it, and in practice mode this program's own mouse presses, drags and
// releases (an application event filter sees this program's events only). Outside practice, in
// the hold pointer mode, the hold key drawn with over the area counts as a pointing, with the
// shape it drew. Main thread only.

#include "pointing/PointerTryModel.h"

#include <QEvent>
#include <QPointer>
#include <QWidget>

#include <memory>
#include <optional>

class QPainter;

namespace quillon {
class FrameTicker;
}

namespace quillon::ui {

class Fade;
class IconView;

class PointerTryArea : public QWidget
{
public:
    enum class Mode { settings, practice };
    static constexpr double kCornerRadius = 12;
    static constexpr int kDotSpacing = 18;

    PointerTryArea(const QString& hint, int height, Mode mode, QWidget* parent = nullptr);
    ~PointerTryArea() override;

    PointerTryModel& model() { return m_model; }
    void setDots(bool dots);
    // A message of the host for the badge, at its time on the frame clock.
    void setNote(const std::optional<PointerTryModel::Note>& note);
    // Laid over the dots (the onboarding's sample text); the area owns it.
    void setContent(QWidget* content);
    // The click count of this program's latest press (2 for a double click).
    int clickCount() const { return m_clickCount; }
    // The frame clock the note times are on.
    static double frameNow();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void pointerAt(QPoint global);
    void frame();
    void noteButton(QEvent::Type type, Qt::MouseButtons buttons, QPoint global);
    // Hold mode: the detector of the pointer key and the monitor of the desktop's keys.
    void installHold();
    void removeHold();
    QRectF idleHintText() const;
    void placeIdleHint();
    void paintDots(QPainter& painter);
    void paintIdleHint(QPainter& painter);
    void paintBadge(QPainter& painter, const QColor& laser);
    void paintPressedHint(QPainter& painter);
    void paintCounter(QPainter& painter, double now);

    Mode m_mode;
    QString m_hint;
    bool m_dots = true;
    std::optional<PointerTryModel::Note> m_note;
    PointerTryModel m_model;
    QPointer<QWidget> m_content;
    IconView* m_idleIcon = nullptr; // over the idle hint, in the settings form
    std::unique_ptr<FrameTicker> m_ticker;
    std::optional<int> m_keyMonitor; // hold mode
    bool m_hovering = false;
    // The badge and the pressed hint fade in and out; the badge keeps its last text meanwhile.
    Fade* m_badgeFade;
    Fade* m_pressedFade;
    QString m_badgeText;
    QPoint m_lastGlobal;
    std::optional<QPoint> m_lastDragGlobal;
    Qt::MouseButtons m_buttons;
    // This program's click count: presses in the double-click time near the one before.
    int m_clickCount = 0;
    double m_lastPressAt = -1e9;
    QPoint m_lastPressGlobal;
};

} // namespace quillon::ui
