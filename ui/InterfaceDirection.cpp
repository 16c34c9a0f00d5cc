/*
 * Takes the layout direction from the current interface language, immediately and on each settings
 * change; the application object must already exist.
 */
#include "ui/InterfaceDirection.h"

#include "services/L.h"
#include "services/UILanguage.h"
#include "ui/Prefs.h"

#include <QGuiApplication>

namespace quillon::ui {

void followInterfaceDirection(Prefs& prefs)
{
    const auto apply = [] {
        QGuiApplication::setLayoutDirection(layoutDirectionOf(currentUILanguage()));
    };
    apply();
    QObject::connect(&prefs, &Prefs::changed, qApp, apply);
}

} // namespace quillon::ui
