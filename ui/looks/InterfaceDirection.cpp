/*
 * Sets Qt's application-wide layout direction from the interface language, at once and again
 * whenever Prefs reports a change, reading the current language afresh each time.
 */
#include "ui/looks/InterfaceDirection.h"

#include "services/L.h"
#include "services/UILanguage.h"
#include "ui/settings/Prefs.h"

#include <QGuiApplication>

namespace quillon::ui {

void applyInterfaceDirection(const QString& language)
{
    QGuiApplication::setLayoutDirection(layoutDirectionOf(language));
}

void followInterfaceDirection(Prefs& prefs)
{
    const auto apply = [] { applyInterfaceDirection(currentUILanguage()); };
    apply();
    QObject::connect(&prefs, &Prefs::changed, qApp, apply);
}

} // namespace quillon::ui
