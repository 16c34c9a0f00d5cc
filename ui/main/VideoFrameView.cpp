/*
 * Turns the frames a player delivers to the sink into a picture drawn by the widget. A valid frame
 * is kept as an image and a repaint requested; paintEvent() then fills the box black and draws the
 * latest image over it.
 */
#include "ui/main/VideoFrameView.h"

#include "ui/looks/Palette.h"

#include <QPainter>
#include <QPainterPath>
#include <QVideoFrame>
#include <QVideoSink>

namespace quillon::ui {

VideoFrameView::VideoFrameView(QWidget* parent)
    : QWidget(parent)
    , m_sink(new QVideoSink(this))
{
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    connect(m_sink, &QVideoSink::videoFrameChanged, this,
            [this](const QVideoFrame& frame) { takeFrame(frame); });
}

void VideoFrameView::setFrame(Frame frame)
{
    m_frame = frame;
    update();
}

void VideoFrameView::takeFrame(const QVideoFrame& frame)
{
    // An invalid frame ends the picture only when the player lets go of its source: a paused or
    // ended video keeps its last picture.
    if (!frame.isValid())
        return;
    m_picture = frame.toImage();
    update();
}

QRectF VideoFrameView::pictureRect() const
{
    if (m_picture.isNull())
        return {};
    // A 1920 x 1080 video in an 800 x 600 widget becomes 800 x 450, placed at (0, 75).
    QSizeF size = m_picture.size();
    size.scale(QSizeF(this->size()), Qt::KeepAspectRatio);
    return {QPointF((width() - size.width()) / 2, (height() - size.height()) / 2), size};
}

void VideoFrameView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    QPainterPath box;
    // Half a pixel inwards, so that the border, 1 wide and centred on this path, stays inside the
    // widget.
    if (m_frame == Frame::rounded)
        box.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), kCornerRadius,
                           kCornerRadius);
    else
        box.addRect(rect());
    painter.fillPath(box, Qt::black);
    if (!m_picture.isNull()) {
        painter.save();
        // Without the clip a picture that fills the box would paint over its rounded corners.
        painter.setClipPath(box);
        painter.drawImage(pictureRect(), m_picture);
        painter.restore();
    }
    if (m_frame == Frame::rounded)
        painter.strokePath(box, QPen(palette::kLine.in(*this), 1));
}

} // namespace quillon::ui
