#include "platform/sim/SimDisplays.h"

#include "core/Clock.h"

#include <QColor>
#include <QPainter>

#include <cmath>

namespace quillon::platform::sim {

SimDisplays::SimDisplays()
    : m_displays{{.id = 1,
                  .name = QStringLiteral("Sim Display"),
                  .bounds = QRectF(0, 0, 1920, 1080),
                  .scale = 1,
                  .isMain = true}}
    , m_pointer(QPointF(960, 540))
{
}

void SimDisplays::setDisplays(std::vector<DisplayInfo> displays)
{
    std::lock_guard guard(m_lock);
    m_displays = std::move(displays);
}

void SimDisplays::setPointer(std::optional<QPointF> location)
{
    std::lock_guard guard(m_lock);
    m_pointer = location;
}

void SimDisplays::setUnplugged(DisplayId display, bool unplugged)
{
    std::lock_guard guard(m_lock);
    if (unplugged)
        m_unplugged.insert(display);
    else
        m_unplugged.erase(display);
}

void SimDisplays::failNextCaptures(int count)
{
    std::lock_guard guard(m_lock);
    m_failNext = count;
}

int SimDisplays::captureCount() const
{
    std::lock_guard guard(m_lock);
    return m_captures;
}

std::vector<DisplayInfo> SimDisplays::list()
{
    std::lock_guard guard(m_lock);
    return m_displays;
}

std::optional<QPointF> SimDisplays::pointerLocation()
{
    std::lock_guard guard(m_lock);
    return m_pointer;
}

QImage SimDisplays::capture(DisplayId display, const CaptureOptions&)
{
    DisplayInfo info;
    {
        std::lock_guard guard(m_lock);
        ++m_captures;
        if (m_unplugged.count(display))
            return {};
        if (m_failNext > 0) {
            --m_failNext;
            return {};
        }
        auto found = std::find_if(m_displays.begin(), m_displays.end(),
                                  [display](const DisplayInfo& each) { return each.id == display; });
        if (found == m_displays.end() || !hasUsableGeometry(*found))
            return {};
        info = *found;
    }
    const QSize size(int(info.pixelSize().width()), int(info.pixelSize().height()));
    QImage image(size, QImage::Format_RGB32);
    image.fill(QColor::fromHsv(int(info.id * 67 % 360), 90, 200));
    QPainter painter(&image);
    // A marker that crosses the display once every four seconds.
    const double phase = std::fmod(currentClock().hostTime(), 4.0) / 4.0;
    const int side = std::max(8, size.height() / 10);
    painter.fillRect(int(phase * (size.width() - side)), size.height() - side, side, side,
                     Qt::white);
    return image;
}

} // namespace quillon::platform::sim
