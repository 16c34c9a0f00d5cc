#pragma once
// The pointing sensitivity as a continuous slider from 0 (low) to 1 (high). It shows the stored
// sensitivity and stores every position it is moved to, by the mouse or by the keys, under
// "pointerSensitivity2" at once, so nothing waits for a release (or is lost at quit). A value
// stored elsewhere moves it, unless the user is dragging it. Its filled track is the ink colour.
// The pointer page and the onboarding's pointing step both use it. Main thread only.

#include <QSlider>

namespace quillon::ui {

class Prefs;

class SensitivitySlider : public QSlider
{
public:
    static constexpr int kSteps = 1000;
    // One arrow key moves it by a twentieth, Page Up or Down by a fifth.
    static constexpr int kKeyStep = 50;
    static constexpr int kPageStep = 200;
    static constexpr double kTrackHeight = 4;
    static constexpr double kKnobDiameter = 18;

    explicit SensitivitySlider(Prefs& prefs, QWidget* parent = nullptr);
    // The position, 0 to 1.
    double sensitivity() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void store(int position);
    void follow();

    // Set while the slider moves to a value stored elsewhere, which it must not store again.
    bool m_following = false;
};

} // namespace quillon::ui
