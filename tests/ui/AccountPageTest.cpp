// The account tab over the shared account: what it shows in each state of the sign-in, the lines
// of the account card, and the sign-in buttons starting the browser sign-in with their method.

#include "ui/AccountPage.h"
#include "account/Account.h"
#include "account/AccountSettings.h"
#include "core/VirtualTime.h"
#include "platform/MemoryDefaults.h"
#include "platform/Paths.h"
#include "services/L.h"
#include "tests/services/ServicesTestSupport.h"
#include "ui/SignInButtons.h"

#include <QTemporaryDir>
#include <QUrlQuery>

#include <gtest/gtest.h>

using namespace quillon;
using namespace quillon::ui;

namespace {

class AccountTab : public test::SandboxTest
{
protected:
    VirtualTime m_time;
    account::Account::Scoped m_scopedAccount;
    account::Account& m_account = account::Account::shared();
    MainNav m_nav;
};

TEST_F(AccountTab, ShowsTheStateOfTheSignIn)
{
    const struct
    {
        const char* name;
        bool signedIn, waiting;
        AccountPage::Shown shown;
    } cases[] = {
        {"signed out", false, false, AccountPage::Shown::signInCard},
        {"waiting for the browser", false, true, AccountPage::Shown::pending},
        {"signed in", true, false, AccountPage::Shown::signedIn},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        m_account.setSignedIn(c.signedIn);
        m_account.setWaiting(c.waiting);
        AccountPage page(m_nav, m_account);
        EXPECT_EQ(page.shown(), c.shown);
        // A change of the account is drawn at once.
        m_account.setSignedIn(!c.signedIn);
        m_account.setWaiting(false);
        EXPECT_EQ(page.shown(),
                  c.signedIn ? AccountPage::Shown::signInCard : AccountPage::Shown::signedIn);
    }
}

TEST_F(AccountTab, TheButtonsStartTheSignInWithTheirMethodAndOpenItsAddress)
{
    std::vector<QUrl> opened;
    m_account.neighbours.openURL = [&](const QUrl& address) { opened.push_back(address); };
    for (const char* method : {"google", "email"}) {
        SCOPED_TRACE(method);
        m_account.setWaiting(false);
        AccountPage page(m_nav, m_account);
        SignInButtons* buttons = nullptr;
        for (QWidget* child : page.findChildren<QWidget*>())
            if (auto* found = dynamic_cast<SignInButtons*>(child))
                buttons = found;
        ASSERT_TRUE(buttons);
        (QString(method) == "google" ? buttons->googleButton() : buttons->emailButton())->click();
        ASSERT_FALSE(opened.empty());
        EXPECT_EQ(QUrlQuery(opened.back()).queryItemValue("method"), QString(method))
            << opened.back().toString().toStdString();
        EXPECT_TRUE(settings().contains(account::kAuthPendingKey));
        EXPECT_EQ(page.shown(), AccountPage::Shown::pending);
    }
}

TEST(AccountCard, NameAddressAndMethodLines)
{
    EXPECT_EQ(accountTitle(QString("Ada"), QString("ada@example.org")), QString("Ada"));
    EXPECT_EQ(accountTitle(std::nullopt, QString("ada@example.org")), QString("ada@example.org"));
    EXPECT_EQ(accountTitle(QString(""), std::nullopt), L("account.signedIn"));
    EXPECT_EQ(accountMethod(QString("google")), L("account.google"));
    EXPECT_EQ(accountMethod(QString("email")), L("account.email"));
    EXPECT_EQ(accountMethod(QString("apple")), L("account.signedIn"));
    EXPECT_EQ(accountMethod(std::nullopt), L("account.signedIn"));
}

} // namespace
