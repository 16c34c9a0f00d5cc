#pragma once
// Whether the recordings of the current account may be contributed, and on which basis: per
// account the explicit choice, the seen notice and the server's default; the anonymous
// contributor id and the account it belongs to; the bearer token of contribution requests.
// Everything lives in the settings store (records are dictionaries); nothing here fails, a
// missing or mistyped value reads as absent. Any thread.
//
// Only the user's explicit yes is a basis. The server's default and the region are kept and
// shown (the opt-in row asks), but a default "on" never makes a basis of its own.

#include "core/Clock.h"

#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

namespace quillon::Contribute {

// Settings keys.
inline constexpr auto kAccountKey = "contributorAccount";
inline constexpr auto kContributorIdKey = "contributorID";
inline constexpr auto kConsentKey = "contributeConsent";
inline constexpr auto kNoticeKey = "contributeNotice";
inline constexpr auto kServerDefaultKey = "contributeServerDefault";
inline constexpr auto kExistingCheckedKey = "contributeExistingChecked";
inline constexpr auto kDeletingKey = "contributeDeleting";

// The consent version written; an older yes below kOldestCountedConsent does not count.
inline constexpr int kConsentVersion = 5;
inline constexpr int kOldestCountedConsent = 2;
// The notice version written, and the first that counts as seen.
inline constexpr int kNoticeVersion = 4;

struct ConsentDetails
{
    int version = 0;
    double at = 0; // seconds since 1970
    std::optional<QString> source;
    bool operator==(const ConsentDetails&) const = default;
};

struct NoticeRecord
{
    int version = 0;
    double at = 0;
    QString kind;
    bool operator==(const NoticeRecord&) const = default;
};

struct BearerToken
{
    // Requests may go out; with the account feature off they go without a token.
    bool ok = false;
    std::optional<QString> token;
};

// The stored account, none when never set.
std::optional<QString> currentAccount();
// The key of the per-account records: the stored account, "" when none.
QString accountKey();
// True with the account feature off; otherwise a non-empty account is stored.
bool hasAccount();
// The stored contributor id, made ("c_" and 32 lower-case hex digits) and stored when missing.
QString contributorID();
// A fresh id of that form, not stored.
QString newContributorID();

// The current account's explicit choice; none when no choice counts.
std::optional<bool> consentChoice();
// The stored yes in detail; none unless the choice is yes.
std::optional<ConsentDetails> consentDetails();
// Stores the current account's choice (version kConsentVersion, now); nothing without an account
// while the account feature is on. The queue side of a withdrawal is setConsent's.
void storeConsentChoice(bool share, const std::optional<QString>& source, WallTime at);

// "on" for exactly "on", "ask" for anything else, under a non-empty stored account only.
void storeServerDefault(const std::optional<QString>& text);
// The feature is on, the server said "on" and the region is a default-on one.
bool serverDefaultOn();
// The region code: the environment's, else the system locale's territory ("" for none).
QString region();

// Called once per installation by the account. No Linux release predates the notice, so no
// account is ever recorded as existing; only the check itself is remembered.
void markExistingAccount(const std::optional<QString>& userId);

std::optional<NoticeRecord> noticeRecord();
// Keeps the first sighting; nothing without an account while the account feature is on.
void recordNoticeSeen(const QString& kind, WallTime at);
// Whether the opt-in row with its notice is to be shown.
bool needsNotice();

// "consent:" and the version of the stored yes; none when nothing may be contributed.
std::optional<QString> consentBasis();

BearerToken bearerToken();

// Contributor ids whose remote deletion started and has not finished, per account key.
QStringList pendingDeletions(const QString& account);
void setPendingDeletions(const QStringList& ids, const QString& account);
QSet<QString> allPendingDeletions();
QStringList pendingDeletions();

} // namespace quillon::Contribute
