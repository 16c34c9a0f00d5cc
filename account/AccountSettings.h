#pragma once
// The settings the account owns and the clock it stamps them with.

#include <QString>

namespace quillon::account {

inline const QString kAccountUserKey = QStringLiteral("accountUser");
inline const QString kAccountCheckedAtKey = QStringLiteral("accountCheckedAt");
inline const QString kAuthPendingKey = QStringLiteral("authPending");

// Seconds since 1970 on the process clock (virtual in tests).
double secondsSince1970();

} // namespace quillon::account
