#include "ui/feedback/FeedbackWindow.h"

#include "platform/Appearance.h"
#include "services/L.h"
#include "ui/components/ScreenFit.h"
#include "ui/feedback/FeedbackView.h"
#include "ui/looks/Palette.h"
#include "ui/settings/Prefs.h"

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
        // The window has no owner to take its appearance from: it follows the setting itself.
        const auto followSettings = [window] {
            window->setWindowTitle(L(QStringLiteral("fb.title")));
            applyAppearance(*window, currentAppearance());
        };
        followSettings();
        QObject::connect(&Prefs::shared(), &Prefs::changed, window, followSettings);
        platform::Appearance& desktop = platform::appearance();
        const int observer = desktop.addObserver(followSettings);
        QObject::connect(window, &QObject::destroyed, qApp,
                         [&desktop, observer] { desktop.removeObserver(observer); });
        QPointer<QWidget> weak = window;
        auto* view = new FeedbackView(FeedbackModel::make(), [weak] {
            if (weak)
                weak->close();
        });
        holdScrollingWhenCut(*window, *view);
        m_view = view;
        window->setFixedSize(FeedbackView::kWidth, FeedbackView::kHeight);
        (new ScreenFit(*window))->fit();
        if (const QScreen* screen = QGuiApplication::primaryScreen())
            window->move(screen->availableGeometry().center() - window->rect().center());
        m_window = window;
    }
    m_window->show();
    m_window->raise();
    m_window->activateWindow();
}

} // namespace quillon::ui
