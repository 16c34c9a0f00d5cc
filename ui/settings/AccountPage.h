#pragma once
// The account tab of the settings: signed out, the sign-in card with its two buttons (or the
// pending sign-in with cancel and reopen, or the code's exchange); signed in, the account with
// its sign-out, the contribution row while its notice is due, the privacy link and the
// account's deletion. Every state comes from the shared
// account, drawn again whenever it changes.

#include "ui/settings/AccountDataSection.h"
#include "ui/main/MainPage.h"

#include <QWidget>

class QVBoxLayout;

namespace quillon::account {
class Account;
}

namespace quillon::ui {

class AccountPage : public QWidget
{
public:
    enum class Shown { signInCard, pending, exchanging, signedIn };

    AccountPage(MainNav& nav, account::Account& account, QWidget* parent = nullptr);
    ~AccountPage() override;
    Shown shown() const { return m_shown; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void rebuild();
    void signIn(const std::optional<QString>& method);

    MainNav& m_nav;
    account::Account& m_account;
    QVBoxLayout* m_content;
    Shown m_shown = Shown::signInCard;
    int m_observer = 0;
    // The contribution group was shown: it stays until the user signs out.
    bool m_contributeRow = false;
    // A deletion the page started, kept across its redraws.
    std::shared_ptr<AccountDataSection::Busy> m_deleting =
        std::make_shared<AccountDataSection::Busy>();
};

// The first line of the account card: the name, else the address, else "signed in".
QString accountTitle(const std::optional<QString>& name, const std::optional<QString>& email);
// The sign-in method's line: Google, e-mail, else "signed in".
QString accountMethod(const std::optional<QString>& provider);

} // namespace quillon::ui
