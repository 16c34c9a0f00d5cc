#pragma once
// The tray as the headless desktop's tray host (trayer) holds it: the icons embedded in its
// panel, from whichever process, each with its owner and place on the screen.

#include <QRect>
#include <QString>

#include <vector>

namespace quillon::testing {

struct TrayIcon
{
    QString window; // the X window id, as xdotool writes it
    qint64 pid = 0; // its owner's process, 0 when the window does not say
    QRect place;    // on the screen
};

// Every icon the tray host shows now; none when the display or the host cannot be read.
std::vector<TrayIcon> trayIcons();

} // namespace quillon::testing
