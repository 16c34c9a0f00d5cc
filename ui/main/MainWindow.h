#pragma once
// The application's one regular window: the sidebar and the pages. It is made by the first show
// and kept: closing it only hides it (the tray stays), or, with `dockIconAlways`, minimises it so
// its task-bar entry stays. Its frame is kept in the settings file under "QuillonMain"; the first
// show of a run without one places it on the screen under the pointer, fitted to that screen.
// With the appearance "System" it takes the colour scheme the desktop prefers, and changes with
// it. The menu bar's key equivalents are the window's own shortcuts, with Ctrl for Command.

#include "ui/main/MainPage.h"

#include <QPointer>
#include <QRectF>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QScreen;

namespace quillon::platform {
class Appearance;
}

namespace quillon::ui {

class MainView;

class MainWindow : public QObject
{
public:
    static constexpr int kWidth = 1200;
    static constexpr int kHeight = 800;
    static constexpr int kMinimumWidth = 980;
    static constexpr int kMinimumHeight = 640;
    // The share of the free height below the window when it is placed.
    static constexpr double kFreeBelow = 0.6;
    static inline const QString kGeometryKey = QStringLiteral("QuillonMain");
    static inline const QString kDockIconAlwaysKey = QStringLiteral("dockIconAlways");

    // What the window tells and asks of the application; each may be left empty.
    struct Hooks
    {
        // The user closed the window (hidden or minimised now).
        std::function<void()> closed;
        // Ctrl+Q: the application's own quit.
        std::function<void()> quit;
    };

    // The process's window owner, made on first use; a ScopedOverride<MainWindow> replaces it.
    static MainWindow& shared();
    MainWindow();
    ~MainWindow() override;

    Hooks& hooks() { return m_hooks; }
    MainNav& nav() { return m_nav; }
    // None until the first show.
    QWidget* window() const { return m_window; }

    // Shows the window at the page, or at the page it shows when none is given, and brings it
    // forward.
    void show(std::optional<MainPage> page = std::nullopt);
    // Always the general tab, whichever settings tab was used last.
    void openSettings() { show(MainPage::general); }
    // The window's appearance from the setting, now.
    void applyAppearance();

    // Where the top-left corner of a window of this size goes on a screen with this visible
    // frame (top-down coordinates): centred across, 60 % of the free height below it; a window
    // taller than the frame meets its top. Whole points, halves away from zero.
    static QPoint placement(const QRectF& visibleFrame, const QSizeF& window);
    // The screen the pointer is on; the primary screen when it is on none.
    static QScreen* screenUnderMouse();

private:
    class Frame;

    void create();
    void saveGeometry();
    void windowClosed();

    MainNav m_nav;
    Hooks m_hooks;
    QPointer<QWidget> m_window;
    // The desktop whose preferred colour scheme the window follows while it shows "System".
    platform::Appearance& m_desktopAppearance;
    const int m_desktopObserver;
};

} // namespace quillon::ui
