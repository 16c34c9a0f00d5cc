#include "app/TrayStatusItem.h"

#include "app/ApplicationWiring.h"
#include "core/Files.h"
#include "diagnostics/PillPreview.h"
#include "platform/Defaults.h"
#include "services/L.h"

#include <QAudioDevice>
#include <QMediaDevices>
#include <QPainter>
#include <QPixmap>

#include <cstdio>

namespace quillon::app {

namespace {

constexpr int kIconSize = 32;

QPixmap canvas()
{
    QPixmap pixmap(kIconSize, kIconSize);
    pixmap.fill(Qt::transparent);
    return pixmap;
}

QColor pointerColour()
{
    const std::optional<QString> stored =
        platform::settings()->string(QStringLiteral("pointerColor"));
    static const QHash<QString, QColor> colours{
        {"red", QColor(255, 59, 48)},    {"orange", QColor(255, 149, 0)},
        {"yellow", QColor(255, 204, 0)}, {"green", QColor(52, 199, 89)},
        {"blue", QColor(0, 122, 255)},   {"purple", QColor(175, 82, 222)},
        {"pink", QColor(255, 45, 85)}};
    return colours.value(stored.value_or(QString()), colours.value("red"));
}

} // namespace

QIcon statusIcon(StatusImage image)
{
    QPixmap pixmap = canvas();
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor line(40, 40, 40);
    painter.setPen(QPen(line, 3));
    const QRectF ring(4, 4, kIconSize - 8, kIconSize - 8);
    switch (image) {
    case StatusImage::mark:
        painter.drawEllipse(ring);
        painter.setBrush(line);
        painter.drawEllipse(QRectF(12, 12, 8, 8));
        break;
    case StatusImage::recordingMark:
        painter.drawEllipse(ring);
        painter.setPen(Qt::NoPen);
        painter.setBrush(pointerColour());
        painter.drawEllipse(QRectF(10, 10, 12, 12));
        break;
    case StatusImage::finished:
        painter.drawEllipse(ring);
        painter.drawPolyline(QPolygonF({QPointF(10, 16), QPointF(14, 21), QPointF(22, 11)}));
        break;
    case StatusImage::busy:
        painter.drawPolyline(QPolygonF(
            {QPointF(8, 4), QPointF(24, 4), QPointF(8, 28), QPointF(24, 28), QPointF(8, 4)}));
        break;
    }
    painter.end();
    return QIcon(pixmap);
}

std::vector<MicrophoneDevice> currentMicrophones()
{
    std::vector<MicrophoneDevice> devices;
    const QAudioDevice fallback = QMediaDevices::defaultAudioInput();
    for (const QAudioDevice& device : QMediaDevices::audioInputs())
        devices.push_back(
            {QString::fromUtf8(device.id()), device.description(), device.id() == fallback.id()});
    return devices;
}

void fillMenu(QMenu& menu, const std::vector<MenuEntry>& entries, DictationController& controller)
{
    for (const MenuEntry& entry : entries) {
        if (entry.separator) {
            menu.addSeparator();
            continue;
        }
        if (!entry.submenu.empty()) {
            QMenu* submenu = menu.addMenu(entry.title);
            fillMenu(*submenu, entry.submenu, controller);
            continue;
        }
        QAction* action = menu.addAction(entry.title);
        action->setEnabled(entry.enabled);
        if (entry.checked) {
            action->setCheckable(true);
            action->setChecked(true);
        }
        // The key column shows the text as written: the hint is a sentence, and the keys are
        // global ones the desktop names its own way, which a key sequence would not keep.
        if (!entry.shortcut.isEmpty())
            action->setText(entry.title + QLatin1Char('\t') + entry.shortcut);
        const MenuAction kind = entry.action;
        const std::optional<QString> represented = entry.represented;
        QObject::connect(action, &QAction::triggered, &menu, [&controller, kind, represented] {
            performMenuAction(controller, kind, represented);
        });
    }
}

TrayStatusItem::TrayStatusItem(DictationController& controller)
    : m_controller(controller)
{
    m_icon.setContextMenu(&m_menu);
    QObject::connect(&m_menu, &QMenu::aboutToShow, &m_menu, [this] { rebuildMenu(); });
    QObject::connect(&m_icon, &QSystemTrayIcon::activated, &m_menu,
                     [this](QSystemTrayIcon::ActivationReason reason) {
                         if (reason == QSystemTrayIcon::Trigger)
                             m_menu.popup(m_icon.geometry().bottomLeft());
                     });
    refresh();
    m_icon.show();
}

void TrayStatusItem::rebuildMenu()
{
    m_menu.clear();
    fillMenu(m_menu, buildMenu(m_controller, currentMicrophones()), m_controller);
}

void TrayStatusItem::refresh()
{
    const StatusLook look = statusLook(m_controller);
    m_icon.setIcon(statusIcon(look.image));
    m_icon.setToolTip(look.tooltip);
}

int runMenuPreview(const QString& outputPath)
{
    // The program's own ports, as a delegate has them before its launch.
    StandInSet standIns;
    DictationController controller(applicationPorts(standIns, standIns.pill));
    QMenu menu;
    fillMenu(menu, buildMenu(controller, currentMicrophones()), controller);
    menu.adjustSize();
    menu.ensurePolished();
    const QImage image = menu.grab().toImage();
    if (image.isNull()) {
        std::fputs("no window captured\n", stdout);
        return 1;
    }
    // Encoded in memory and written whole: a FIFO at the path is refused, not waited on.
    const QByteArray png = pill::encodePng(image);
    if (png.isEmpty() || !writeOutputFile(outputPath, png)) {
        std::fputs(qPrintable(L(QStringLiteral("preview.writeFailed"), {outputPath}) + u'\n'),
                   stderr);
        return 1;
    }
    std::fputs("ok\n", stdout);
    return 0;
}

} // namespace quillon::app
