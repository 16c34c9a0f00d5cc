/*
 * Turns image files into small pictures on a background queue and paints them in fixed frames. A
 * frame that is shown, or whose file changes while it is visible, asks the shared cache for a
 * picture sized from its own width and height. The cache answers from its table or decodes the
 * file, and the result is posted back to the main thread. There a generation counter decides
 * whether the answer is still the one wanted before it is stored and painted.
 */
#include "ui/components/ThumbCache.h"

#include "core/ScopedOverride.h"
#include "ui/components/SessionImage.h"
#include "ui/looks/Palette.h"

#include <QImageReader>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>

#include <cmath>

namespace quillon::ui {

namespace {

constexpr double kCornerRadius = 6;

} // namespace

ThumbCache& ThumbCache::shared()
{
    return ScopedOverride<ThumbCache>::required("thumbnail cache");
}

ThumbCache::ThumbCache() = default;

QString ThumbCache::key(const QString& path, int pixels)
{
    return path + u'#' + QString::number(pixels);
}

int ThumbCache::pixelSize(double width, double height)
{
    // The fraction is cut off: a 120 by 80 view asks for 300 pixels, one with a larger side of 33
    // for 82.
    return int(std::trunc(kPixelsPerPoint * std::max(width, height)));
}

Task<std::optional<QImage>> ThumbCache::thumbnail(QString path, int pixels)
{
    co_await on(m_queue);
    const QString cacheKey = key(path, pixels);
    if (const auto found = m_cache.constFind(cacheKey); found != m_cache.constEnd())
        co_return *found;
    SessionImage file(path);
    QImageReader& reader = file.reader();
    reader.setAutoTransform(true);
    const QSize full = reader.size();
    // Only shrinks: with 300 pixels asked, a 4000 by 3000 file is decoded at 300 by 225, while a
    // smaller one keeps its size. The bounding box is square, so a quarter turn from the file's
    // orientation cannot push the result past the limit. A reader that cannot tell the size
    // decodes in full.
    if (full.isValid() && std::max(full.width(), full.height()) > pixels)
        reader.setScaledSize(full.scaled(pixels, pixels, Qt::KeepAspectRatio));
    QImage image = reader.read();
    if (image.isNull())
        co_return std::nullopt;
    // The check comes before the insert, so the table can reach 401 entries; the next new picture
    // then clears it and is the only one left.
    if (m_cache.size() > kMaximumEntries)
        m_cache.clear();
    m_cache.insert(cacheKey, image);
    co_return image;
}

ShotThumb::ShotThumb(const QString& file, QSize frame, Mode mode, QWidget* parent)
    : QWidget(parent)
    , m_file(file)
    , m_mode(mode)
{
    setFixedSize(frame);
}

void ShotThumb::setFile(const QString& file)
{
    if (file == m_file)
        return;
    m_file = file;
    if (isVisible())
        load();
}

void ShotThumb::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    load();
}

void ShotThumb::load()
{
    // Raising the counter makes earlier requests stale: if load 2 starts while load 1 is decoding,
    // answer 1 finds 2 in the counter and is dropped.
    const int generation = ++*m_generation;
    const int pixels = ThumbCache::pixelSize(width(), height());
    auto apply = [self = QPointer<ShotThumb>(this), weak = std::weak_ptr<int>(m_generation),
                  generation](std::optional<QImage> image) {
        mainExecutor().post([self, weak, generation, image = std::move(image)] {
            const std::shared_ptr<int> current = weak.lock();
            if (!self || !current || *current != generation)
                return;
            // An empty answer is stored too, so a file that cannot be read takes the old picture
            // away and leaves the placeholder.
            self->m_image = image;
            self->update();
        });
    };
    spawn(mainExecutor(), ThumbCache::shared().thumbnail(m_file, pixels), std::move(apply));
}

void ShotThumb::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // The half-pixel inset centres the one-pixel outline on whole pixels, so it is neither blurred
    // nor cut at the widget's edge.
    const QRectF frame = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath shape;
    shape.addRoundedRect(frame, kCornerRadius, kCornerRadius);
    painter.fillPath(shape, palette::kFill.in(*this));
    if (m_image && !m_image->isNull()) {
        painter.setClipPath(shape);
        const Qt::AspectRatioMode mode =
            m_mode == Mode::fit ? Qt::KeepAspectRatio : Qt::KeepAspectRatioByExpanding;
        // A 300 by 225 picture in a 120 by 80 frame becomes about 107 by 80 when fitted, and 120
        // by 90 when filling, where the clip cuts 5 from the top and the bottom.
        QRectF target(QPointF(), QSizeF(m_image->size()).scaled(size(), mode));
        target.moveCenter(QRectF(rect()).center());
        painter.drawImage(target, *m_image);
        painter.setClipping(false);
    }
    painter.strokePath(shape, QPen(palette::kLine.in(*this), 1));
}

} // namespace quillon::ui
