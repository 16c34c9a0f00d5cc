#pragma once
// The illustrations of the welcome, accessibility, screen and languages steps and the success
// mark of the try step: drawings of the program's own behaviour (a laser trail over a mock
// window with the recording pill, the desktop's accessibility switch, the permission
// dialog, greetings circling a globe), none of them a live control. The moving ones are pure
// functions of the wall clock and redraw once a display frame while on screen.

#include "onboarding/LivePicture.h"
#include "ui/looks/Motion.h"

#include <QPointF>
#include <QStringList>

class QVariantAnimation;

namespace quillon::onboarding {

namespace illustration {

// The laser's position at a time, around its origin.
QPointF laserAt(double seconds, QPointF origin);
// The height of bar i (0 to 10) of the mini pill: 2.4 to 12 points.
double miniPillBar(int i, double seconds);
// The offset from the globe's centre of greeting i of n.
QPointF greetingOffset(int i, int n, double seconds);
const QStringList& greetings();

} // namespace illustration

// The welcome step: a mock window with text lines and a sample button, the laser trail over it
// and the recording pill below.
class WelcomeVisual : public LivePicture
{
public:
    explicit WelcomeVisual(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

// The accessibility step: the desktop's one accessibility switch, for the whole session (a Linux
// desktop grants no application on its own), tinted until it is on and following the grant.
class SwitchVisual : public QWidget
{
public:
    // How long the knob slides to a new state.
    static constexpr std::chrono::milliseconds kSlide{300};
    // `wasOn`: the state the picture last showed, from which the knob slides once on screen.
    SwitchVisual(bool on, bool wasOn, QWidget* parent = nullptr);
    // How far the knob is towards on, 0 to 1.
    double knob() const;

protected:
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    bool m_on;
    ui::Fade* m_knob;
};

// The screen step: the permission dialog whose allow button pulses until granted.
class DialogVisual : public LivePicture
{
public:
    explicit DialogVisual(bool granted, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool m_granted;
};

// The languages step: eight greetings circling a globe.
class GlobeVisual : public LivePicture
{
public:
    explicit GlobeVisual(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

// The try step after a result: the check mark that springs in once from half its size.
class SuccessVisual : public QWidget
{
public:
    explicit SuccessVisual(QWidget* parent = nullptr);
    double shown() const { return m_shown; }

protected:
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    double m_shown = 0; // 0 hidden at half size, 1 shown whole
    QVariantAnimation* m_springIn;
};

} // namespace quillon::onboarding
