#include "pill/PillWindow.h"

#include "core/Clock.h"
#include "pill/PillDocking.h"

#include <QCursor>
#include <QGuiApplication>
#include <QRegion>
#include <QScreen>
#include <QVBoxLayout>

namespace quillon::pill {

PillWindow::PillWindow(std::shared_ptr<PillController> controller)
    : m_controller(std::move(controller))
    , m_window(std::make_unique<QWidget>(nullptr, kPillWindowFlags))
{
    m_window->setWindowTitle(QStringLiteral("Quillon pill"));
    m_window->setAttribute(Qt::WA_TranslucentBackground);
    m_window->setAttribute(Qt::WA_ShowWithoutActivating);
    m_window->setAttribute(Qt::WA_X11DoNotAcceptFocus);
    m_window->setFocusPolicy(Qt::NoFocus);
    auto* layout = new QVBoxLayout(m_window.get());
    layout->setContentsMargins(0, 0, 0, 0);
    m_view = new PillView(m_controller->model(), m_window.get());
    layout->addWidget(m_view);
    m_controller->model().changed = [view = m_view] { view->update(); };
    place(true);
    m_window->show();
    m_tick = Timer::repeating(mainExecutor(), Seconds(kTickInterval), [this] { tick(); });
}

PillWindow::~PillWindow()
{
    m_controller->model().changed = [] {};
}

void PillWindow::place(bool force)
{
    QScreen* screen = QGuiApplication::screenAt(QCursor::pos());
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const bool sameScreen = screen->name() == m_screenName;
    if (!force && !followsPointer(sameScreen, m_controller->model().hovering,
                                  QRectF(m_window->geometry()), QPointF(QCursor::pos())))
        return;
    m_screenName = screen->name();
    m_window->setGeometry(
        dockFrame(m_controller->model().dock, QRectF(screen->availableGeometry())).toRect());
}

void PillWindow::tick()
{
    place(false);
    PillModel& model = m_controller->model();
    const PillLayout layout = m_view->currentLayout();
    // Input only on the pill's shape: clicks anywhere else reach the windows below.
    m_window->setMask(QRegion(layout.shape.toAlignedRect()));
    const bool inside = layout.shape.contains(QPointF(m_view->mapFromGlobal(QCursor::pos())));
    const double now = currentClock().uptime();
    if (inside) {
        m_unhoverAt.reset();
        if (!model.hovering) {
            model.hovering = true;
            model.changed();
        }
    } else if (model.hovering) {
        if (!m_unhoverAt) {
            m_unhoverAt = now;
        } else if (now - *m_unhoverAt > kHoverGrace) {
            model.hovering = false;
            m_unhoverAt.reset();
            model.changed();
        }
    }
    m_view->advanceSpinner();
}

} // namespace quillon::pill
