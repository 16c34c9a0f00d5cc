#include "ui/settings/NoticeSightWatch.h"

#include "contribution/Consent.h"
#include "core/Clock.h"
#include "ui/settings/NoticeRowSight.h"

#include <QEvent>
#include <QWidget>

namespace quillon::ui {

NoticeSightWatch::NoticeSightWatch(QWidget& row, QString kind)
    : QObject(&row)
    , m_row(row)
    , m_kind(std::move(kind))
{
    m_timer.setInterval(kCheckMs);
    connect(&m_timer, &QTimer::timeout, this, [this] { check(); });
    row.installEventFilter(this);
    if (row.isVisible())
        check();
}

bool NoticeSightWatch::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == &m_row) {
        if (event->type() == QEvent::Show)
            check();
        else if (event->type() == QEvent::Hide)
            m_timer.stop();
    }
    return QObject::eventFilter(watched, event);
}

void NoticeSightWatch::check()
{
    // Only a server's default "on" without the user's choice needs the notice; nothing else asks
    // the desktop whether the row is seen.
    if (!m_row.isVisible() || Contribute::consentChoice() || !Contribute::serverDefaultOn()) {
        m_timer.stop();
        return;
    }
    if (!isNoticeRowSeen(m_row)) {
        m_timer.start();
        return;
    }
    Contribute::recordNoticeSeen(m_kind, currentClock().wallTime());
    m_timer.stop();
}

} // namespace quillon::ui
