#pragma once
// The picture of a playing video, painted by the widget itself: each frame the player hands its
// sink is drawn fitted into the widget's box, black around it, so that controls painted over it
// show (a native video window would cover them). Inline the box is rounded and bordered; full
// screen it is plain. Main thread only.

#include <QImage>
#include <QWidget>

class QVideoFrame;
class QVideoSink;

namespace quillon::ui {

class VideoFrameView : public QWidget
{
public:
    static constexpr double kCornerRadius = 10;

    enum class Frame { rounded, plain };

    explicit VideoFrameView(QWidget* parent = nullptr);

    QVideoSink* sink() const { return m_sink; }
    void setFrame(Frame frame);
    // Where the picture is drawn in the widget: the video's proportions, centred.
    QRectF pictureRect() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void takeFrame(const QVideoFrame& frame);

    QVideoSink* m_sink;
    QImage m_picture;
    Frame m_frame = Frame::rounded;
};

} // namespace quillon::ui
