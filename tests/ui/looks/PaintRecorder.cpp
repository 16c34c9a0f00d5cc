/*
 * Turns painting into a list of boxes instead of pixels. A QPainter opened on the recorder gets
 * its engine from paintEngine(), and Qt sends each drawing call there. The engine keeps the latest
 * transform from updateState and uses it to place every text run and mark in device pixels, so
 * state must arrive before the drawing it applies to, as Qt sends it. Records from successive
 * painters add up, since nothing clears them.
 */
#include "tests/ui/looks/PaintRecorder.h"

#include <QFontMetricsF>
#include <QPaintEngine>
#include <QPainter>
#include <QPolygonF>
#include <QTextItem>

namespace quillon::test {

namespace {

// With this resolution a 12 point font comes out 16 pixels high.
constexpr int kDotsPerInch = 96;
constexpr int kDepth = 32;

} // namespace

class PaintRecorder::Engine : public QPaintEngine
{
public:
    // Claiming all features keeps QPainter from emulating missing ones, such as by transforming
    // shapes itself, so coordinates arrive untransformed and are mapped here.
    explicit Engine(QSize size)
        : QPaintEngine(AllFeatures)
        , m_size(size)
    {
    }

    bool begin(QPaintDevice*) override { return true; }
    bool end() override { return true; }
    // The device transform includes the offset of the widget being painted, which the
    // painter's own transforms leave out.
    void updateState(const QPaintEngineState& state) override
    {
        // Without the flag the transform has not changed and the stored one still holds.
        if (state.state() & DirtyTransform)
            m_transform = state.transform();
    }
    Type type() const override { return User; }
    void drawPixmap(const QRectF& rect, const QPixmap&, const QRectF&) override { mark(rect); }
    void drawPolygon(const QPointF* points, int count, PolygonDrawMode) override
    {
        mark(QPolygonF(QList<QPointF>(points, points + count)).boundingRect());
    }
    void drawPath(const QPainterPath& path) override { mark(path.boundingRect()); }
    void drawRects(const QRectF* rects, int count) override
    {
        for (int i = 0; i < count; ++i)
            mark(rects[i]);
    }
    void drawLines(const QLineF* lines, int count) override
    {
        // A line drawn leftwards or upwards would give a negative size: (10,5) to (2,5) becomes x
        // 2, width 8, height 0.
        for (int i = 0; i < count; ++i)
            mark(QRectF(lines[i].p1(), lines[i].p2()).normalized());
    }
    void drawEllipse(const QRectF& rect) override { mark(rect); }
    void drawImage(const QRectF& rect, const QImage&, const QRectF&,
                   Qt::ImageConversionFlags) override
    {
        mark(rect);
    }

    void drawTextItem(const QPointF& origin, const QTextItem& item) override
    {
        const QPainter* painter = this->painter();
        const QTransform& transform = m_transform;
        // The origin lies on the baseline: at y 20 with ascent 12 and descent 4 the box runs from
        // 8 to 24.
        const QRectF logical(origin.x(), origin.y() - item.ascent(), item.width(),
                             item.ascent() + item.descent());
        // Starts as the whole device and is narrowed in device pixels by both clips below.
        QRectF clip(QPointF(0, 0), QSizeF(m_size));
        // The system clip is already in device coordinates; an empty one means no limit.
        if (!systemClip().isEmpty())
            clip &= QRectF(systemClip().boundingRect());
        // The painter's own clip is in logical coordinates, so it is mapped first; a clip of
        // another shape counts as its bounding box.
        if (painter->hasClipping())
            clip &= transform.mapRect(painter->clipBoundingRect());
        const QFont font = item.font();
        // The font size follows the vertical scale: 13 pixels at scale 2 is recorded as 26.
        m_texts.push_back({.text = item.text(),
                           .rect = transform.mapRect(logical),
                           .baseline = transform.map(origin).y(),
                           .clip = clip,
                           .colour = painter->pen().color(),
                           .opacity = painter->opacity(),
                           .pixelSize = QFontInfo(font).pixelSize() * transform.m22(),
                           .bold = font.weight() >= QFont::DemiBold});
    }

    // Further painting can grow the list, which invalidates references to its elements.
    const std::vector<PaintedText>& texts() const { return m_texts; }
    const std::vector<PaintedMark>& marks() const { return m_marks; }

private:
    void mark(const QRectF& rect) { m_marks.push_back({m_transform.mapRect(rect)}); }

    QSize m_size;
    QTransform m_transform;
    std::vector<PaintedText> m_texts;
    std::vector<PaintedMark> m_marks;
};

PaintRecorder::PaintRecorder(QSize size)
    : m_size(size)
    , m_engine(std::make_unique<Engine>(size))
{
}

// Defined here, where Engine is complete, because unique_ptr needs the full type to delete it.
PaintRecorder::~PaintRecorder() = default;

QPaintEngine* PaintRecorder::paintEngine() const
{
    return m_engine.get();
}

const std::vector<PaintedText>& PaintRecorder::texts() const
{
    return m_engine->texts();
}

const std::vector<PaintedMark>& PaintRecorder::marks() const
{
    return m_engine->marks();
}

int PaintRecorder::metric(PaintDeviceMetric metric) const
{
    switch (metric) {
    case PdmWidth:
        return m_size.width();
    case PdmHeight:
        return m_size.height();
    case PdmWidthMM:
        // There are 25.4 millimetres to the inch: 960 pixels give 254.
        return qRound(m_size.width() * 25.4 / kDotsPerInch);
    case PdmHeightMM:
        return qRound(m_size.height() * 25.4 / kDotsPerInch);
    case PdmNumColors:
        return INT_MAX;
    case PdmDepth:
        return kDepth;
    case PdmDpiX:
    case PdmDpiY:
    case PdmPhysicalDpiX:
    case PdmPhysicalDpiY:
        return kDotsPerInch;
    case PdmDevicePixelRatio:
        return 1;
    case PdmDevicePixelRatioScaled:
        // The ratio of 1 in Qt's scaled integer form.
        return int(devicePixelRatioFScale());
    }
    return 0;
}

} // namespace quillon::test
