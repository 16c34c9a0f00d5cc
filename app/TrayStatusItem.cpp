#include "app/TrayStatusItem.h"

#include "app/ApplicationWiring.h"
#include "app/PillAdapter.h"
#include "core/Files.h"
#include "diagnostics/interface/PillPreview.h"
#include "platform/Defaults.h"
#include "pointing/PointerColor.h"
#include "services/L.h"
#include "ui/components/PageLayout.h"
#include "ui/looks/Palette.h"
#include "ui/settings/AppearanceSetting.h"
#include "ui/settings/Prefs.h"

#include <QAudioDevice>
#include <QGuiApplication>
#include <QMediaDevices>
#include <QPainter>
#include <QPixmap>

#include <cstdio>

namespace quillon::app {

namespace {

// The drawn symbols, for the states the mark does not show and in place of a missing mark.
constexpr int kSymbolSize = 32;
constexpr double kSymbolStroke = 3;
// The system's red, for the stop symbol of a recording without its mark.
const QColor kSystemRed(255, 59, 48);

// "menubar-mark", loaded once; a missing one stays missing.
const std::optional<QImage>& markTemplate()
{
    static const std::optional<QImage> mark = ui::menuBarImage(QStringLiteral("mark"));
    return mark;
}

QPixmap symbolCanvas()
{
    QPixmap pixmap(kSymbolSize, kSymbolSize);
    pixmap.fill(Qt::transparent);
    return pixmap;
}

const QRectF kRing(4, 4, kSymbolSize - 8, kSymbolSize - 8);

enum class Symbol { recordCircle, checkmarkCircle, hourglass, stopCircleFill };

QPixmap symbol(Symbol kind, const QColor& ink)
{
    QPixmap pixmap = symbolCanvas();
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(ink, kSymbolStroke));
    switch (kind) {
    case Symbol::recordCircle:
        painter.drawEllipse(kRing);
        painter.setBrush(ink);
        painter.drawEllipse(QRectF(12, 12, 8, 8));
        break;
    case Symbol::checkmarkCircle:
        painter.drawEllipse(kRing);
        painter.drawPolyline(QPolygonF({QPointF(10, 16), QPointF(14, 21), QPointF(22, 11)}));
        break;
    case Symbol::hourglass:
        painter.drawPolyline(QPolygonF(
            {QPointF(8, 4), QPointF(24, 4), QPointF(8, 28), QPointF(24, 28), QPointF(8, 4)}));
        break;
    case Symbol::stopCircleFill:
        painter.setPen(Qt::NoPen);
        painter.setBrush(kSystemRed);
        painter.drawEllipse(kRing.adjusted(-1, -1, 1, 1));
        painter.setBrush(Qt::white);
        painter.drawRect(QRectF(12, 12, 8, 8));
        break;
    }
    painter.end();
    return pixmap;
}

// The mark's line in the panel's ink and its dot in the pointer colour, both stretched over the
// line image's frame.
std::optional<QPixmap> tintedMark(const QColor& ink)
{
    const ui::MarkImages& images = ui::markImages();
    if (!images.line || !images.dot)
        return std::nullopt;
    const std::array<QImage, 2> layers =
        ui::markLayers(*images.line, *images.dot, ink, PointerColor::current().color());
    QImage mark(images.line->size(), QImage::Format_ARGB32_Premultiplied);
    mark.fill(Qt::transparent);
    QPainter painter(&mark);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    for (const QImage& layer : layers)
        painter.drawImage(QRectF(mark.rect()), layer);
    painter.end();
    return QPixmap::fromImage(mark);
}

QPixmap statusPixmap(StatusImage image, const QColor& ink)
{
    switch (image) {
    case StatusImage::mark:
        // A template: only its shape counts, drawn in the panel's ink.
        if (const std::optional<QImage>& mark = markTemplate())
            return QPixmap::fromImage(ui::tinted(*mark, ink));
        return symbol(Symbol::recordCircle, ink);
    case StatusImage::finished:
        return symbol(Symbol::checkmarkCircle, ink);
    case StatusImage::busy:
        return symbol(Symbol::hourglass, ink);
    case StatusImage::recordingMark:
        return tintedMark(ink).value_or(symbol(Symbol::stopCircleFill, ink));
    }
    return symbol(Symbol::recordCircle, ink);
}

} // namespace

QColor panelInk()
{
    return QGuiApplication::palette().color(QPalette::Active, QPalette::WindowText);
}

QIcon statusIcon(StatusImage image, const QColor& ink)
{
    return QIcon(statusPixmap(image, ink));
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
            // A submenu is a window of its own: it takes its menu's appearance.
            ui::applyAppearance(*submenu, ui::appearanceOf(menu));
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
    // Taken as it opens: the appearance chosen since, or the desktop's changed scheme.
    ui::applyAppearance(m_menu, ui::currentAppearance());
    m_menu.clear();
    fillMenu(m_menu, buildMenu(m_controller, currentMicrophones()), m_controller);
}

void TrayStatusItem::refresh()
{
    const StatusLook look = statusLook(m_controller);
    m_icon.setIcon(iconFor(look.image));
    m_icon.setToolTip(look.tooltip);
}

const QIcon& TrayStatusItem::iconFor(StatusImage image)
{
    const QColor ink = panelInk();
    const QColor pointer = PointerColor::current().color();
    DrawnIcon& drawn = m_drawn[image];
    if (drawn.icon.isNull() || drawn.ink != ink || drawn.pointer != pointer)
        drawn = {ink, pointer, statusIcon(image, ink)};
    return drawn.icon;
}

int runMenuPreview(const QString& outputPath)
{
    // The program's own ports, as a delegate has them before its launch.
    DictationController controller(
        applicationPorts(std::make_shared<PillAdapter>(pill::PillController::make(), nullptr)));
    QMenu menu;
    ui::followAppearanceSetting(menu);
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
