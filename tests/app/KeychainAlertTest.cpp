// The sign-in that the keyring could not keep is told in an application-modal box of its own.

#include "app/AccountAdapter.h"

#include "account/Account.h"
#include "platform/MemoryDefaults.h"
#include "platform/sim/SimKeychain.h"
#include "services/L.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QMessageBox>
#include <QPushButton>

#include <gtest/gtest.h>

using namespace quillon;

namespace {

QMessageBox* shownMessageBox()
{
    // Hidden boxes are passed over, so one that was closed but not yet deleted does not count.
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* box = qobject_cast<QMessageBox*>(widget); box && box->isVisible())
            return box;
    return nullptr;
}

// Runs the event loop until a box is visible or the limit is over. The search is repeated at the
// end, so a box that appears in the very pass that uses up the time is still returned; otherwise
// the result is null.
QMessageBox* messageBoxWithin(int limitMs)
{
    QDeadlineTimer deadline(limitMs);
    while (!shownMessageBox() && !deadline.hasExpired())
        QApplication::processEvents(QEventLoop::AllEvents, 50);
    return shownMessageBox();
}

class KeychainAlertTest : public ::testing::Test
{
protected:
    ~KeychainAlertTest() override
    {
        // Closing hides a box, so the loop moves on to the next and ends. The events are processed
        // here because the settings, keychain and account members still exist until this body is
        // done.
        while (QMessageBox* box = shownMessageBox())
            box->close();
        QApplication::processEvents();
    }

    platform::ScopedSettings m_settings{std::make_shared<platform::MemoryDefaults>()};
    platform::sim::SimKeychain m_keychain;
    // Must follow the keychain it refers to, so that it is undone first.
    platform::ScopedKeychain m_useKeychain{m_keychain};
    account::Account::Scoped m_account;
};

TEST_F(KeychainAlertTest, AFailedStoreIsToldInAnApplicationModalBoxWithTitleAndBody)
{
    account::Account& account = account::Account::shared();
    account.isBusy = [] { return false; };
    app::installAccountNeighbours(account);

    account.showKeychainAlert(-25308);

    QMessageBox* box = messageBoxWithin(5000);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->windowModality(), Qt::ApplicationModal);
    EXPECT_EQ(box->text(), L("account.keychainTitle"));
    EXPECT_EQ(box->informativeText(), L("account.keychainBody", {-25308}));
    // Both sides of the check above come from L(), so a text without its number would pass there;
    // this one requires the number itself.
    EXPECT_TRUE(box->informativeText().contains(QStringLiteral("-25308")));
    EXPECT_EQ(box->buttons().size(), 1);
    EXPECT_EQ(box->defaultButton(), box->button(QMessageBox::Ok));
}

TEST_F(KeychainAlertTest, NoBoxWhileTheAccountShowsNoWindows)
{
    account::Account& account = account::Account::shared();
    account.isBusy = [] { return false; };
    account.showWindows = false;
    app::installAccountNeighbours(account);

    account.showKeychainAlert(-25308);
    // One pass over the pending events would bring up a box that was merely queued; waiting for a
    // limit would only slow down a test that expects none.
    QApplication::processEvents();

    EXPECT_EQ(shownMessageBox(), nullptr);
}

} // namespace
