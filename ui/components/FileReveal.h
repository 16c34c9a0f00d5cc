#pragma once
// Showing files in the desktop's file manager.

#include <QString>
#include <QStringList>

namespace quillon::ui {

// The files selected in the file manager (org.freedesktop.FileManager1.ShowItems), else the
// first one's folder opened in the desktop's default viewer. Asks without waiting for the
// answer; call it on the main thread.
void revealInFileManager(const QStringList& files);
void revealInFileManager(const QString& file);

} // namespace quillon::ui
