/*
 * Builds the delete row and carries a deletion from the click to the closing message. A click goes
 * through requestDeletion, which asks, to startDeletion, which sets the shared mark, spawns the
 * coroutine and posts a redraw. The coroutine waits for the account, clears the mark, redraws and
 * then shows the outcome. The row reads the account and the mark once, at construction, so it
 * changes between button and indicator only by being built anew.
 */
#include "ui/settings/AccountDataSection.h"

#include "services/L.h"
#include "ui/components/BusyIndicator.h"
#include "ui/components/Buttons.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

namespace quillon::ui {

namespace {

constexpr QSize kBusyIndicator{60, 6};

std::optional<QString> deleteFailedFooter(const account::Account& account)
{
    // A failure noted earlier is not shown while another attempt runs, so a retry does not stand
    // beside the old error.
    if (account.deleteFailed() && !account.deletingAccount())
        return L(QStringLiteral("account.deleteFailed"));
    return std::nullopt;
}

bool confirmed()
{
    QMessageBox ask(QApplication::activeWindow());
    ask.setWindowTitle(L(QStringLiteral("account.deleteConfirmTitle")));
    ask.setText(L(QStringLiteral("account.deleteConfirmTitle")));
    ask.setInformativeText(L(QStringLiteral("account.deleteConfirmBody")));
    QAbstractButton* remove = ask.addButton(L(QStringLiteral("account.deleteConfirmButton")),
                                            QMessageBox::DestructiveRole);
    ask.addButton(L(QStringLiteral("main.cancel")), QMessageBox::RejectRole);
    ask.exec();
    // Only a press on the destructive button counts as yes; cancelling or closing the box with
    // Escape gives another button or none.
    return ask.clickedButton() == remove;
}

void showResult(const QString& message, const std::optional<QString>& email)
{
    QMessageBox result(QApplication::activeWindow());
    result.setWindowModality(Qt::ApplicationModal);
    result.setText(message);
    if (email)
        result.setInformativeText(*email);
    result.addButton(QMessageBox::Ok);
    result.exec();
}

Task<void> deleteAndTell(account::Account& account, std::shared_ptr<AccountDataSection::Busy> busy,
                         std::function<void()> redraw)
{
    // The address as it was when the user confirmed: the deletion forgets the account.
    const std::optional<account::AccountUser>& user = account.user();
    // Copied by value, since `user` refers into the account and must not be read after the
    // co_await.
    const std::optional<QString> email = user ? user->email : std::nullopt;
    const account::DeletionOutcome outcome = co_await account.deleteAccount();
    // The order matters: the redraw reads the mark, so it is cleared first, and showResult blocks
    // until the user closes it, so the indicator has to be gone before.
    busy->deleting = false;
    redraw();
    if (const std::optional<QString> message = deletionResultText(outcome))
        showResult(*message, email);
}

} // namespace

std::optional<QString> deletionResultText(account::DeletionOutcome outcome)
{
    switch (outcome) {
    case account::DeletionOutcome::deleted:
        return L(QStringLiteral("account.deleted"));
    case account::DeletionOutcome::unconfirmed:
        return L(QStringLiteral("account.deleteUnknown"));
    case account::DeletionOutcome::notDeleted:
        break;
    }
    return std::nullopt;
}

AccountDataSection::AccountDataSection(account::Account& account, std::shared_ptr<Busy> busy,
                                       std::function<void()> redraw, QWidget* parent)
    : SettingsGroup(L(QStringLiteral("account.data.title")), deleteFailedFooter(account), parent)
    , m_account(account)
    , m_busy(std::move(busy))
    , m_redraw(std::move(redraw))
{
    QWidget* control = nullptr;
    if (m_account.deletingAccount() || m_busy->deleting) {
        control = busyIndicator(kBusyIndicator);
    } else {
        auto* button = new SoftButton(L(QStringLiteral("account.deleteButton")),
                                      SoftButton::Role::destructive);
        connect(button, &QAbstractButton::clicked, this, [this] { requestDeletion(); });
        m_deleteButton = button;
        control = button;
    }
    addRow(new SettingRow(L(QStringLiteral("account.delete")),
                          L(QStringLiteral("account.deleteDetail")), SettingRow::Divider::none,
                          control));
}

void AccountDataSection::requestDeletion()
{
    // The question comes last in the condition, so no box opens while a deletion runs.
    if (m_account.deletingAccount() || m_busy->deleting || !confirmed())
        return;
    startDeletion();
}

void AccountDataSection::startDeletion()
{
    // Set before the posted redraw, which would otherwise draw the button again instead of the
    // indicator.
    m_busy->deleting = true;
    // The task keeps only what outlives the section, which goes with the next redraw: on the
    // next turn, not inside its own button's click.
    spawn(mainExecutor(), deleteAndTell(m_account, m_busy, m_redraw));
    mainExecutor().post(m_redraw);
}

} // namespace quillon::ui
