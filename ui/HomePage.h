#pragma once
// The home page of the main window.

#include "ui/MainPage.h"

#include <QWidget>

namespace quillon::ui {

class HomePage : public QWidget
{
public:
    explicit HomePage(MainNav& nav, QWidget* parent = nullptr);

private:
    MainNav& m_nav;
};

} // namespace quillon::ui
