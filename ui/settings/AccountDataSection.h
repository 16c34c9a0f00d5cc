#pragma once
// The account's deletion, under the account card: the delete row with its button (a progress
// indicator while a deletion runs), the confirmation before it starts, and what came of it. The
// page draws the section anew at every change of the account, so the mark of a deletion this
// section started is kept by the page and handed in.

#include "account/Account.h"
#include "ui/components/PageLayout.h"

#include <functional>
#include <memory>
#include <optional>

class QAbstractButton;

namespace quillon::ui {

class AccountDataSection : public SettingsGroup
{
public:
    // A deletion started here still runs: from the confirmation until the account answers.
    struct Busy
    {
        bool deleting = false;
    };

    // `redraw` draws the page again once the mark is cleared; it may outlive the section.
    AccountDataSection(account::Account& account, std::shared_ptr<Busy> busy,
                       std::function<void()> redraw, QWidget* parent = nullptr);

    // Asks first; a confirmed deletion starts at once.
    void requestDeletion();
    // None while a deletion runs.
    QAbstractButton* deleteButton() const { return m_deleteButton; }

private:
    void startDeletion();

    account::Account& m_account;
    std::shared_ptr<Busy> m_busy;
    std::function<void()> m_redraw;
    QAbstractButton* m_deleteButton = nullptr;
};

// What the result alert says: the deletion's outcome, or none when nothing was deleted.
std::optional<QString> deletionResultText(account::DeletionOutcome outcome);

} // namespace quillon::ui
