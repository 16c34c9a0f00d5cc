/*
 * Ties one callback to two sources, the change signal of Prefs and the desktop's appearance
 * observer, after running it once at once.
 */
#include "ui/settings/AppearanceSetting.h"

#include "platform/Appearance.h"
#include "ui/looks/Palette.h"
#include "ui/settings/Prefs.h"

#include <QCoreApplication>
#include <QWidget>

namespace quillon::ui {

void followAppearanceSetting(QWidget& window, std::function<void()> alsoOnChange)
{
    QWidget* const target = &window;
    const auto follow = [target, alsoOnChange = std::move(alsoOnChange)] {
        applyAppearance(*target, currentAppearance());
        if (alsoOnChange)
            alsoOnChange();
    };
    follow();
    QObject::connect(&Prefs::shared(), &Prefs::changed, target, follow);
    platform::Appearance& desktop = platform::appearance();
    const int observer = desktop.addObserver(follow);
    // The Prefs connection ends with its context object, but the desktop's observer is known just
    // by its number and must be removed when the window goes.
    QObject::connect(target, &QObject::destroyed, qApp,
                     [&desktop, observer] { desktop.removeObserver(observer); });
}

} // namespace quillon::ui
