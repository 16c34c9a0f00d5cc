#pragma once
// Chromium as the user's browser on the headless desktop: the default that the desktop's opener
// (xdg-open) starts for web addresses, chosen in the user's own default applications as Chromium
// itself writes them when made the default; the question it asks before it hands an address of
// another scheme back to the desktop, answered with its button as a user answers it; and its
// processes, which outlive the program that opened it, ended with the test.

#include <QString>
#include <QStringList>

#include <optional>

namespace quillon::testing {

class UsersBrowser
{
public:
    // Makes Chromium the default browser of the user whose home it is.
    explicit UsersBrowser(QString home);
    UsersBrowser(const UsersBrowser&) = delete;
    UsersBrowser& operator=(const UsersBrowser&) = delete;
    ~UsersBrowser();

    // Waits until the browser asks before it hands an address to the desktop's handler of its
    // scheme ("Open Quillon?", by the handler's name), and clicks the button that lets it; false
    // when it did not ask within the limit. What its windows showed meanwhile is kept for the
    // failure's message.
    bool allowTheHandOver(const QString& handler, int limitMs);
    const QString& lastShown() const { return m_lastShown; }

    // Loads the front tab's address again from the address bar (Ctrl+L, Return), as a user does
    // whose page stays blank: Chromium lets a page that was not clicked hand an address to
    // another application only once a session, and the loopback sign-in page, unlike a real one,
    // redirects before anyone clicks it; an address the user enters counts as their click.
    void enterTheAddressAgain();

private:
    // The browser's own process, once it runs for this home.
    std::optional<qint64> browserProcess() const;
    QStringList windows() const;

    QString m_home;
    QString m_lastShown;
};

} // namespace quillon::testing
