#pragma once
// Waits for a settings page to settle after a row's setting changed: a page built anew deletes
// the row's old control on a later turn and gives back the keyboard focus it cleared while its
// old controls went; a row kept (a shortcut field draws its own change) is only laid out anew.

#include "tests/support/EventLoopWaits.h"

#include <QApplication>
#include <QPointer>
#include <QWidget>

#include <functional>

namespace quillon::ui {

inline bool waitForSettledRow(const QPointer<QWidget>& before, const std::function<QWidget*()>& row)
{
    return testing::waitUntil([&] {
        // The layouts' pending requests.
        QCoreApplication::sendPostedEvents();
        return row() == before || (!before && QApplication::focusWidget());
    });
}

} // namespace quillon::ui
