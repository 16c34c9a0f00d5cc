#pragma once
// The menu-bar item as a tray icon: the image and tooltip of the dictation state, and a menu
// built afresh from the controller each time it opens. Trays have no title, so the elapsed time
// of a recording goes into the tooltip.

#include "app/AppDelegate.h"
#include "app/StatusMenu.h"

#include <QColor>
#include <QIcon>
#include <QMenu>
#include <QSystemTrayIcon>

#include <map>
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
    QIcon icon() const { return m_icon.icon(); }

private:
    void rebuildMenu();
    // The icon of a status image, drawn again only once a colour it was drawn in has changed.
    // Qt keeps the scaled copies of every icon it paints in the process's pixmap cache under
    // that icon's own key: a new icon at every refresh left copies there that no one read again.
    const QIcon& iconFor(StatusImage image);

    struct DrawnIcon
    {
        QColor ink;
        QColor pointer;
        QIcon icon;
    };

    DictationController& m_controller;
    QSystemTrayIcon m_icon;
    QMenu m_menu;
    std::map<StatusImage, DrawnIcon> m_drawn;
};

// "--menu-preview": renders the idle menu of a new, unlaunched controller to a PNG image.
int runMenuPreview(const QString& outputPath);

} // namespace quillon::app
