/*
 * Finds an application's icon and paints it, in full colour or faded towards grey. The static
 * lookup asks the workspace where the application is and which icon it declares, falls back to a
 * generic icon at each step that fails, and caches the result by id. The widget asks that cache at
 * each paint, and a fade created on the first setMuted call decides how much colour is left.
 */
#include "ui/components/AppIcon.h"

#include "platform/Workspace.h"
#include "ui/looks/Motion.h"

#include <QApplication>
#include <QFileInfo>
#include <QHash>
#include <QPainter>
#include <QStyle>

#include <cmath>

namespace quillon::ui {

namespace {

const QString kGenericThemeIcon = QStringLiteral("application-x-executable");

QIcon genericApplicationIcon()
{
    // The theme may lack this name; the style's icon then stands in.
    QIcon generic = QIcon::fromTheme(kGenericThemeIcon);
    if (generic.isNull())
        generic = QApplication::style()->standardIcon(QStyle::SP_DesktopIcon);
    return generic;
}

// A theme name or an absolute image path, as desktop entries give them.
QIcon declaredIcon(const QString& declared)
{
    if (QFileInfo(declared).isAbsolute())
        return QFileInfo(declared).isFile() ? QIcon(declared) : QIcon();
    return QIcon::fromTheme(declared);
}

QIcon lookUp(const std::optional<QString>& bundleID)
{
    if (!bundleID)
        return genericApplicationIcon();
    const platform::Workspace& workspace = platform::workspace();
    const std::optional<QString> location = workspace.applicationLocation(*bundleID);
    if (!location)
        return genericApplicationIcon();
    const std::optional<QString> declared = workspace.applicationIcon(*location);
    QIcon icon = declared ? declaredIcon(*declared) : QIcon();
    return icon.isNull() ? genericApplicationIcon() : icon;
}

} // namespace

QIcon AppIcon::icon(const std::optional<QString>& bundleID)
{
    // Main thread only, so no lock.
    static QHash<QString, QIcon> cache;
    const QString key = bundleID.value_or(QString());
    if (const auto found = cache.constFind(key); found != cache.constEnd())
        return *found;
    const QIcon icon = lookUp(bundleID);
    cache.insert(key, icon);
    return icon;
}

AppIcon::AppIcon(const std::optional<QString>& bundleID, double size, QWidget* parent)
    : QWidget(parent)
    , m_bundleID(bundleID)
{
    setFixedSize(qRound(size), qRound(size));
}

// The fade starts in the vivid state, so the first mute runs from full colour instead of jumping
// to grey.
void AppIcon::setMuted(bool muted)
{
    if (!m_vivid)
        m_vivid = new Fade(*this, motion::kHover, /*on=*/true);
    m_vivid->set(!muted);
}

double AppIcon::vividness() const
{
    return m_vivid ? m_vivid->value() : 1;
}

namespace {

// The image with its colours taken `saturation` of the way from grey, alpha kept.
QImage saturated(QImage image, double saturation)
{
    // In this format the channels are not multiplied by alpha, so they can be changed on their
    // own.
    image = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const QRgb pixel = line[x];
            const int grey = qGray(pixel);
            const auto toward = [&](int channel) {
                // With grey 100, a channel of 200 at saturation 0.5 becomes 150; at 0 all three
                // channels equal the grey.
                return qBound(0, int(std::lround(grey + (channel - grey) * saturation)), 255);
            };
            line[x] = qRgba(toward(qRed(pixel)), toward(qGreen(pixel)), toward(qBlue(pixel)),
                            qAlpha(pixel));
        }
    }
    return image;
}

} // namespace

void AppIcon::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // Stretched to the frame.
    const QPixmap pixmap = icon(m_bundleID).pixmap(size(), devicePixelRatioF());
    const double vivid = vividness();
    // Full colour skips the per-pixel pass, which is needed only while muted or fading.
    if (vivid >= 1) {
        painter.drawPixmap(rect(), pixmap);
        return;
    }
    painter.setOpacity(blend(kMutedOpacity, 1.0, vivid));
    QImage image = saturated(pixmap.toImage(), vivid);
    image.setDevicePixelRatio(pixmap.devicePixelRatio());
    painter.drawImage(rect(), image);
}

} // namespace quillon::ui
