#pragma once
// A paint device that draws nothing and keeps what was painted on it: every run of text with its
// rectangle, colour and the clip it was drawn in, and the box of every other mark (shapes, lines,
// images), in device pixels. Rendering a widget tree onto
// it once beside rendering it into an image tells where each text of the image lies and what box
// it had.

#include <QColor>
#include <QPaintDevice>
#include <QRectF>
#include <QString>

#include <algorithm>
#include <memory>
#include <vector>

namespace quillon::test {

struct PaintedText
{
    QString text;
    // The run's box from its font's ascent to its descent, as placed on the device.
    QRectF rect;
    // The height of its baseline on the device.
    double baseline = 0;
    // Where painting was allowed at the time: the widget's area and any clip of its own.
    QRectF clip;
    QColor colour;
    // The painter's opacity over the colour's own alpha.
    double opacity = 1;
    double pixelSize = 0;
    bool bold = false;

    // Whether the run leaves no ink: spaces and invisible marks only, such as the end of an
    // isolated name that bidirectional reordering paints as a run of its own.
    bool isBlank() const
    {
        return std::all_of(text.cbegin(), text.cend(), [](QChar c) {
            return c.isSpace() || c.category() == QChar::Other_Format;
        });
    }
};

// A shape, line or image, by the box it was drawn in, its pen left out.
struct PaintedMark
{
    QRectF rect;
};

class PaintRecorder : public QPaintDevice
{
public:
    explicit PaintRecorder(QSize size);
    ~PaintRecorder() override;

    QPaintEngine* paintEngine() const override;
    const std::vector<PaintedText>& texts() const;
    // In the order they were painted.
    const std::vector<PaintedMark>& marks() const;

protected:
    int metric(PaintDeviceMetric metric) const override;

private:
    class Engine;
    QSize m_size;
    std::unique_ptr<Engine> m_engine;
};

} // namespace quillon::test
