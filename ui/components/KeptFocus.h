#pragma once
// Rebuilding a view replaces the control that has the keyboard focus. KeptFocus notes where in
// the view that control stands before the rebuild and, once the rebuilt controls show, gives the
// focus to the control standing there now, so a keyboard user goes on where they were. (Left to
// Qt, the focus of a control that goes passes on as if Tab had been pressed: to another part of
// the window, scrolled into view, ringed as a keyboard move.) Main thread only.

#include <QByteArray>
#include <QPointer>
#include <QWidget>

#include <vector>

namespace quillon::ui {

class KeptFocus
{
public:
    // Notes the focus's place in `view`; nothing when the focus lies outside it.
    explicit KeptFocus(QWidget& view);

    // After the rebuild: on a later turn, once the new controls show, the control at the noted
    // place takes the focus, unless the focus went somewhere meanwhile.
    void restoreLater() const;

private:
    // One level of the way down from the view: the widget's type, and its place among the
    // showing children of its parent of that type.
    struct Step
    {
        QByteArray type;
        int index;
    };

    static QWidget* childAt(const QWidget& parent, const Step& step);
    static QWidget* restoredIn(const QWidget& view, const std::vector<Step>& place);

    QPointer<QWidget> m_view;
    std::vector<Step> m_place;
};

} // namespace quillon::ui
