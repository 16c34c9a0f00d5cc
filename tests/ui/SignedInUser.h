#pragma once
// The user the account's pages are shown signed in as: a name and an address.

#include "account/AccountUser.h"

namespace quillon::test {

inline account::AccountUser ada()
{
    account::AccountUser user;
    user.id = "u1";
    user.name = QString("Ada");
    user.email = QString("ada@example.org");
    return user;
}

} // namespace quillon::test
