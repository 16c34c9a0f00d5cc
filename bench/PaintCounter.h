#pragma once
// What the window benchmarks time a paint with: a count of the paints a widget receives, and the
// milliseconds a timer has run.

#include <QElapsedTimer>
#include <QEvent>
#include <QObject>
#include <QWidget>

namespace quillon::bench {

class PaintCounter : public QObject
{
public:
    explicit PaintCounter(QWidget* watched) { watched->installEventFilter(this); }
    int paints = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};

inline double milliseconds(const QElapsedTimer& since)
{
    return double(since.nsecsElapsed()) / 1e6;
}

} // namespace quillon::bench
