#pragma once
// A chip of the pointing step's tasks: a capsule with a small ring and the task's name. The
// current task's capsule is inked; a done task's ring is a green disc with a white check; the
// capsule and ring of the tasks still to come are drawn faint, their names in the muted ink. A
// change of state cross-fades the two looks along an ease-out.

#include <QWidget>

#include <chrono>

class QPainter;
class QVariantAnimation;

namespace quillon::onboarding {

class TaskChip : public QWidget
{
public:
    enum class State { done, current, upcoming };

    static constexpr int kHeight = 24;
    static constexpr int kPadding = 9;
    static constexpr int kSpacing = 5;
    static constexpr int kIndicator = 14;
    static constexpr double kRingWidth = 1.2;
    static constexpr double kCurrentRingOpacity = 0.8;
    static constexpr double kCheckSize = 8;
    static constexpr double kCheckWeight = 1.6;
    // The capsule and ring of a task to come; its name keeps the contrast of text.
    static constexpr double kUpcomingOpacity = 0.55;
    static constexpr double kTextSize = 11.5;

    explicit TaskChip(const QString& text, QWidget* parent = nullptr);
    // A chip not on screen, or where the desktop asks for reduced motion, changes at once.
    void setState(State state, std::chrono::milliseconds pace = {});
    State state() const { return m_state; }
    // The label's size, for chips made smaller to keep to one row.
    void setTextSize(double size);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QFont labelFont(State state) const;
    void paintLook(QPainter& painter, State state, double opacity);

    QString m_text;
    State m_state = State::upcoming;
    State m_before = State::upcoming;
    double m_change = 1; // how far the look has come from m_before: 1 once it is there
    QVariantAnimation* m_animation;
    double m_textSize = kTextSize;
};

} // namespace quillon::onboarding
