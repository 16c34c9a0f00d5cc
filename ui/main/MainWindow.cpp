/*
 * Owns the application's main window, which is created at the first show and then reused: closing
 * hides or minimises it. Showing it sets the page, reloads the history, applies the appearance and
 * brings the window forward. The inner frame handles Escape, clicks and closing, and reports back
 * to its owner, which stores the geometry and calls the hooks.
 */
#include "ui/main/MainWindow.h"

#include "core/Executor.h"
#include "core/ScopedOverride.h"
#include "history/History.h"
#include "platform/Appearance.h"
#include "platform/Defaults.h"
#include "ui/components/EditKeys.h"
#include "ui/components/FocusRing.h"
#include "ui/components/ScreenFit.h"
#include "ui/components/StandardFields.h"
#include "ui/components/TextFields.h"
#include "ui/looks/Palette.h"
#include "ui/main/MainView.h"
#include "ui/settings/Prefs.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QCloseEvent>
#include <QCursor>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScreen>
#include <QShortcut>
#include <QTextEdit>
#include <QVBoxLayout>

#include <cmath>

namespace quillon::ui {

namespace {

// Null gives false, so callers can pass the focused widget without checking that there is one.
bool isTextEditor(const QWidget* widget)
{
    return qobject_cast<const QLineEdit*>(widget) || qobject_cast<const QTextEdit*>(widget) ||
           qobject_cast<const QPlainTextEdit*>(widget) ||
           qobject_cast<const QAbstractSpinBox*>(widget);
}

// A click there keeps a field in editing: the text itself or a field's own box.
bool keepsEditing(const QWidget* clicked)
{
    // Walks up from the clicked widget, since the click may land on a child deep inside a field.
    // The window ends the search, so a parent beyond it doesn't count.
    for (const QWidget* at = clicked; at; at = at->parentWidget()) {
        if (isTextEditor(at) || qobject_cast<const FieldChrome*>(at))
            return true;
        if (at->isWindow())
            return false;
    }
    return false;
}

SearchField* searchFieldAround(QWidget* widget)
{
    for (QWidget* at = widget; at && !at->isWindow(); at = at->parentWidget())
        if (auto* search = dynamic_cast<SearchField*>(at))
            return search;
    return nullptr;
}

} // namespace

// The window itself: the edit keys reach the focused field, Escape and a click outside the
// fields end editing, and closing hides (or minimises) instead of ending anything.
class MainWindow::Frame : public EditingWindow
{
public:
    explicit Frame(MainWindow& owner)
        : m_owner(owner)
    {
        FocusRing::watch(*this, palette::kAccent);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // The type test must come before the cast, as objects that are no widgets can be watched
        // too. Events of other windows go straight to the base class.
        if (!watched->isWidgetType() || static_cast<QWidget*>(watched)->window() != this)
            return EditingWindow::eventFilter(watched, event);
        if (event->type() == QEvent::KeyPress &&
            static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape &&
            isTextEditor(QApplication::focusWidget())) {
            // A sheet is a window of its own, so its Escape never comes here. A search closes.
            QWidget* focused = QApplication::focusWidget();
            // A search field gets the first say; if it doesn't close, or the editor is in no
            // search field, Escape just ends the editing. The event stops here either way, so the
            // editor doesn't see the key.
            auto* search = searchFieldAround(focused);
            if (!search || !search->closeOnEscape())
                focused->clearFocus();
            return true;
        }
        // Unlike Escape, the click is not consumed: the field loses the focus first, then the
        // press goes on to the widget under the mouse.
        if (event->type() == QEvent::MouseButtonPress &&
            static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton &&
            isTextEditor(QApplication::focusWidget()) &&
            !keepsEditing(static_cast<QWidget*>(watched)))
            QApplication::focusWidget()->clearFocus();
        return EditingWindow::eventFilter(watched, event);
    }

    void closeEvent(QCloseEvent* event) override
    {
        // Must come first: saveGeometry() stores nothing for a hidden or minimised-away window,
        // and here the window is still on the screen.
        m_owner.saveGeometry();
        if (platform::settings()->boolValue(kDockIconAlwaysKey)) {
            event->ignore();
            showMinimized();
        } else {
            event->accept();
        }
        // Reported in both cases, so the closed hook also runs when the window was only minimised.
        m_owner.windowClosed();
    }

private:
    MainWindow& m_owner;
};

MainWindow& MainWindow::shared()
{
    // Checked at every call, so an override takes effect even after the real window was made, and
    // the real one returns when the override ends.
    if (MainWindow* replacement = ScopedOverride<MainWindow>::active())
        return *replacement;
    static MainWindow* const window = new MainWindow; // kept for the process
    return *window;
}

// The observer may fire before there is a window; applyAppearance() then does nothing. It captures
// this, so the destructor has to remove it.
MainWindow::MainWindow()
    : m_desktopAppearance(platform::appearance())
    , m_desktopObserver(m_desktopAppearance.addObserver([this] { applyAppearance(); }))
{
}

MainWindow::~MainWindow()
{
    m_desktopAppearance.removeObserver(m_desktopObserver);
    delete m_window.data();
}

// The page is set before create(), so a new view starts on it directly instead of opening on
// another page and changing. Without a page the window returns to the one it last showed.
void MainWindow::show(std::optional<MainPage> page)
{
    if (page)
        m_nav.setPage(*page);
    history::History::shared().reload();
    if (!m_window)
        create();
    applyAppearance();
    if (m_window->isMinimized())
        m_window->showNormal();
    else
        m_window->show();
    m_window->raise();
    m_window->activateWindow();
    // A window just brought forward has no field in editing.
    QPointer<QWidget> window = m_window;
    // Posted rather than done at once, so it comes after the activation requested above. The
    // guarded pointer covers a window deleted in the meantime.
    mainExecutor().post([window] {
        if (window && isTextEditor(window->focusWidget()))
            window->focusWidget()->clearFocus();
    });
}

void MainWindow::applyAppearance()
{
    if (m_window)
        ui::applyAppearance(*m_window, currentAppearance());
}

void MainWindow::create()
{
    auto* frame = new Frame(*this);
    frame->setWindowTitle(QStringLiteral("Quillon"));
    frame->setObjectName(QStringLiteral("QuillonMain"));
    frame->setMinimumSize(kMinimumWidth, kMinimumHeight);
    frame->resize(kWidth, kHeight);
    auto* fit = new ScreenFit(*frame);
    auto* layout = new QVBoxLayout(frame);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new MainView(m_nav, Prefs::shared()));

    auto shortcut = [frame](const QKeySequence& keys, std::function<void()> action) {
        QObject::connect(new QShortcut(keys, frame), &QShortcut::activated, frame,
                         std::move(action));
    };
    shortcut(QKeySequence(Qt::CTRL | Qt::Key_Comma), [this] { openSettings(); });
    shortcut(QKeySequence(Qt::CTRL | Qt::Key_W), [frame] { frame->close(); });
    shortcut(QKeySequence(Qt::CTRL | Qt::Key_M), [frame] { frame->showMinimized(); });
    // The hook is looked up when the keys are pressed, so it may be set after the window is
    // created.
    shortcut(QKeySequence(Qt::CTRL | Qt::Key_Q), [this] {
        if (m_hooks.quit)
            m_hooks.quit();
    });

    // A frame kept by an earlier run wins over the placement.
    const std::optional<QString> saved = platform::settings()->string(kGeometryKey);
    if (!saved || !frame->restoreGeometry(QByteArray::fromBase64(saved->toLatin1()))) {
        if (QScreen* screen = screenUnderMouse()) {
            // The order matters: the move puts the frame on the target screen before it is fitted,
            // and the placement then uses the size that came out of the fitting.
            frame->move(screen->availableGeometry().topLeft());
            fit->fit();
            frame->move(placement(screen->availableGeometry(), frame->size()));
        }
    }
    // Quitting needn't close the window first, so an open one is stored here. A window already
    // hidden is skipped, and the geometry from its closing stays.
    QObject::connect(qApp, &QCoreApplication::aboutToQuit, frame, [this] { saveGeometry(); });
    m_window = frame;
}

void MainWindow::saveGeometry()
{
    if (m_window && m_window->isVisible())
        platform::settings()->setString(kGeometryKey,
                                        QString::fromLatin1(m_window->saveGeometry().toBase64()));
}

void MainWindow::windowClosed()
{
    if (m_hooks.closed)
        m_hooks.closed();
}

// Centres the window across and splits the free height 40 to 60. In a visible area 1600 by 1000 at
// the origin, a window of 1000 by 700 has 300 free and goes to (300, 120). One taller than the
// area starts at its top and runs over below.
QPoint MainWindow::placement(const QRectF& visibleFrame, const QSizeF& window)
{
    const double free = visibleFrame.height() - window.height();
    // Top-down: 40 % of the free height lies above the window.
    const double top =
        free >= 0 ? visibleFrame.top() + free * (1 - kFreeBelow) : visibleFrame.top();
    const double left = visibleFrame.center().x() - window.width() * 0.5;
    return {int(std::round(left)), int(std::round(top))};
}

// The mouse may be on no screen, in which case the primary one serves. That can be null too when
// there are no screens, which is why create() tests the result.
QScreen* MainWindow::screenUnderMouse()
{
    if (QScreen* screen = QGuiApplication::screenAt(QCursor::pos()))
        return screen;
    return QGuiApplication::primaryScreen();
}

} // namespace quillon::ui
