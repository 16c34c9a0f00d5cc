#pragma once
// One step of the home page's start checklist: its marker (a brand disc with a white check once
// done, a faint ring before), its text, and while it is still to do and has somewhere to go, the
// "go" label with its chevron. Such a row is one button: the pointer over it inks the label
// (fading in 0.12 s) and a click anywhere on it opens where the step is done.

#include "ui/main/HomeRules.h"

#include <QWidget>

namespace quillon::ui {

class Fade;

// The 18 × 18 marker of a step.
class StartMarker : public QWidget
{
public:
    static constexpr int kSide = 18;
    static constexpr double kCheckSize = 11;
    static constexpr double kCheckWeight = 1.9;
    static constexpr double kRingWidth = 1.5;
    static constexpr double kRingOpacity = 0.7;

    explicit StartMarker(bool done, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool m_done;
};

// "go" and the next chevron, mirrored in a right-to-left language; inked as the row is hovered.
class GoLabel : public QWidget
{
public:
    static constexpr double kTextSize = 12;
    static constexpr int kSpacing = 3;
    static constexpr double kChevronSize = 8;
    static constexpr double kChevronWeight = 1.6;

    explicit GoLabel(const Fade& hover, QWidget* parent = nullptr);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }
    // The colour it draws with now.
    QColor ink() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    const Fade& m_hover;
    QString m_text;
};

class StartRow : public QWidget
{
public:
    static constexpr int kInset = 7;
    static constexpr int kSpacing = 10;
    static constexpr int kLeastGap = 6;

    explicit StartRow(StartStep step, QWidget* parent = nullptr);
    // The step can be taken from here: not done, and with an action.
    bool actionable() const;
    bool hovered() const;
    const Fade& hover() const { return *m_hover; }
    // None unless the row is actionable.
    GoLabel* go() const { return m_go; }

protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    StartStep m_step;
    Fade* m_hover;
    GoLabel* m_go = nullptr;
};

} // namespace quillon::ui
