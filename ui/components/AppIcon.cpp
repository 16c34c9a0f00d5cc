#include "ui/components/AppIcon.h"

#include "platform/Workspace.h"

#include <QApplication>
#include <QFileInfo>
#include <QHash>
#include <QPainter>
#include <QStyle>

namespace quillon::ui {

namespace {

const QString kGenericThemeIcon = QStringLiteral("application-x-executable");

QIcon genericApplicationIcon()
{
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

void AppIcon::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // Stretched to the frame.
    const QPixmap pixmap = icon(m_bundleID).pixmap(size(), devicePixelRatioF());
    painter.drawPixmap(rect(), pixmap);
}

} // namespace quillon::ui
