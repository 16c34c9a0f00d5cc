#pragma once
// The feedback window's holder: one window, reused while it is open. Closing it drops the window
// with its form, so the next show starts an empty form with the newest session found again.

#include <QPointer>
#include <QWidget>

namespace quillon::ui {

class FeedbackView;

class FeedbackWindow
{
public:
    static FeedbackWindow& shared();

    // Opens the window, or brings the open one forward with what its form holds.
    void show();
    // The open window's form; none while closed.
    FeedbackView* view() const;
    QWidget* window() const { return m_window; }
    void close();

private:
    QPointer<QWidget> m_window;
    // The window's form, found by this rather than by type: it has no meta-object of its own.
    QPointer<QWidget> m_view;
};

} // namespace quillon::ui
