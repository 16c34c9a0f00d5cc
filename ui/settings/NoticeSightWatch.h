#pragma once
// Watches a contribution row for the first time it is really seen while the server's default is
// on and the user has not chosen, and records the notice as seen under the row's kind: when the row
// is shown, and every half second while it stays shown, since X11 tells no one when the windows
// in front of it move away. An explicit choice already answered the notice, so nothing is
// watched then. Main thread.

#include <QObject>
#include <QString>
#include <QTimer>

class QWidget;

namespace quillon::ui {

class NoticeSightWatch : public QObject
{
public:
    static constexpr int kCheckMs = 500;

    // The watch lives as a child of the row.
    NoticeSightWatch(QWidget& row, QString kind);
    // Looks once; the row calls it again when what its switch shows may have changed.
    void check();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget& m_row;
    QString m_kind;
    QTimer m_timer;
};

} // namespace quillon::ui
