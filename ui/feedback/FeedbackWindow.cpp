/*
 * Opens the feedback form in a window of its own and brings that window forward on later calls to
 * show(). Both guarded pointers turn null when Qt deletes the closed window and its form, which is
 * what makes the next show() build new ones.
 */
#include "ui/feedback/FeedbackWindow.h"

#include "services/L.h"
#include "ui/components/ScreenFit.h"
#include "ui/feedback/FeedbackView.h"
#include "ui/settings/AppearanceSetting.h"

#include <QGuiApplication>
#include <QScreen>

namespace quillon::ui {

FeedbackWindow& FeedbackWindow::shared()
{
    static FeedbackWindow holder;
    return holder;
}

FeedbackView* FeedbackWindow::view() const
{
    // The cast holds because show() stores nothing but a FeedbackView in m_view.
    return m_window && m_view ? static_cast<FeedbackView*>(m_view.data()) : nullptr;
}

void FeedbackWindow::close()
{
    if (m_window)
        m_window->close();
}

void FeedbackWindow::show()
{
    if (!m_window) {
        auto* window =
            new QWidget(nullptr, Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
        window->setAttribute(Qt::WA_DeleteOnClose);
        followAppearanceSetting(*window,
                                [window] { window->setWindowTitle(L(QStringLiteral("fb.title"))); });
        QPointer<QWidget> weak = window;
        auto* view = new FeedbackView(FeedbackModel::make(), [weak] {
            if (weak)
                weak->close();
        });
        holdScrollingWhenCut(*window, *view);
        m_view = view;
        window->setFixedSize(FeedbackView::kWidth, FeedbackView::kHeight);
        (new ScreenFit(*window))->fit();
        // With a free area of 1920 by 1040 at the origin, a 560 by 640 window goes to 959 - 279 =
        // 680 across and 519 - 319 = 200 down.
        if (const QScreen* screen = QGuiApplication::primaryScreen())
            window->move(screen->availableGeometry().center() - window->rect().center());
        m_window = window;
    }
    m_window->show();
    m_window->raise();
    m_window->activateWindow();
}

} // namespace quillon::ui
