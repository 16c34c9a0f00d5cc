#pragma once
// Showing a file in the desktop's file manager.

#include <QString>

namespace quillon::ui {

// The file selected in the file manager (org.freedesktop.FileManager1.ShowItems), else its
// folder opened in the desktop's default viewer.
void revealInFileManager(const QString& file);

} // namespace quillon::ui
