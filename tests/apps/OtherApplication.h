#pragma once
// An application the user works in beside the program on the headless desktop: started as a
// user starts it, its window the one that took the keyboard, given the keyboard back as a user
// clicks back into it, and ended with the test.

#include <QProcess>
#include <QString>
#include <QStringList>

namespace quillon::testing {

class OtherApplication
{
public:
    OtherApplication() = default;
    OtherApplication(const OtherApplication&) = delete;
    OtherApplication& operator=(const OtherApplication&) = delete;
    ~OtherApplication();

    // The window that has the keyboard now (xdotool's answer), empty when none.
    static QString activeWindow();

    // Starts the application and waits until one of its windows is the active one; a fatal test
    // failure when it does not.
    void launch(const QString& program, const QStringList& arguments);
    // A terminal running a program that keeps every byte it receives in the file, as it receives
    // them; waits until that program runs.
    void launchCapturingTerminal(const QString& terminal, const QStringList& runOption,
                                 const QString& capture);
    // Gives the application's window the keyboard again.
    void refocus();

    qint64 pid() const { return m_process.processId(); }
    const QString& window() const { return m_window; }

    // The window manager of a loaded machine may take seconds to hand the keyboard over.
    static constexpr int kFocusLimitMs = 15'000;

private:
    QProcess m_process;
    QString m_window; // the window that took the keyboard at the start
};

} // namespace quillon::testing
