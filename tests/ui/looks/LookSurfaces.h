#pragma once
// Everything the looks are checked on, by name: each page of the main window in it (sidebar and
// card), the galleries of sheets, cards and previews the program draws elsewhere, and each page
// of the onboarding window (a window of one fixed size).

#include <QString>
#include <QStringList>

#include <memory>

class QWidget;

namespace quillon::ui {
class MainNav;
}

namespace quillon::test {

QStringList lookSurfaces();
// A surface drawn at one size only, whatever the window's.
bool hasFixedSize(const QString& name);
// The surface, ready to be put in a window; none for an unknown name.
std::unique_ptr<QWidget> makeSurface(const QString& name, ui::MainNav& nav);

} // namespace quillon::test
