#pragma once
// The menu-bar item as a tray icon: the image and tooltip of the dictation state, and a menu
// built afresh from the controller each time it opens. Trays have no title, so the elapsed time
// of a recording goes into the tooltip.

#include "app/AppDelegate.h"
#include "app/StatusMenu.h"

#include <QIcon>
#include <QMenu>
#include <QSystemTrayIcon>

#include <memory>

namespace quillon::app {

// The icon for a status image: the program's mark while idle or starting, the finished check, the
// hourglass of a busy controller, and while recording the mark's line with its dot in the pointer
// colour. What the panel would recolour elsewhere (the mark, the symbols, the recording mark's
// line) is drawn in the ink given, looked up when the icon is made; a missing mark image gives a
// drawn symbol in its place.
QIcon statusIcon(StatusImage image, const QColor& ink);
// The panel's text colour as the desktop's theme gives it to the program.
QColor panelInk();

// Fills a Qt menu from the entries; the actions run on the controller.
void fillMenu(QMenu& menu, const std::vector<MenuEntry>& entries, DictationController& controller);

// The microphones the menu lists.
std::vector<MicrophoneDevice> currentMicrophones();

class TrayStatusItem : public StatusItemView
{
public:
    explicit TrayStatusItem(DictationController& controller);
    void refresh() override;
    bool isVisible() const { return m_icon.isVisible(); }

private:
    void rebuildMenu();

    DictationController& m_controller;
    QSystemTrayIcon m_icon;
    QMenu m_menu;
};

// "--menu-preview": renders the idle menu of a new, unlaunched controller to a PNG image.
int runMenuPreview(const QString& outputPath);

} // namespace quillon::app
