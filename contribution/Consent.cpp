/*
 * Reads and writes the per-account consent, notice and server-default records, and derives from
 * them whether a contribution may go out. Each kind of record is one dictionary in the settings,
 * keyed by accountKey, so changing the stored account changes which entries the readers see. Small
 * typed readers turn a value of the wrong type into none, and the decisions are built on that.
 * consentBasis rests on the stored choice, while needsNotice also weighs the server default and
 * the seen notice.
 */
#include "contribution/Consent.h"

#include "contribution/ContributeEnvironment.h"
#include "services/AccountLink.h"

#include <QLocale>
#include <QUuid>
#include <QVariantMap>

#include <chrono>

namespace quillon::Contribute {

namespace {

const QStringList kDefaultOnRegions = {QStringLiteral("US"), QStringLiteral("JP"),
                                       QStringLiteral("HK"), QStringLiteral("NZ")};

const QString kServerOn = QStringLiteral("on");
const QString kServerAsk = QStringLiteral("ask");
const QString kKindWhenMissing = QStringLiteral("upgrade");
const QString kConsentBasisPrefix = QStringLiteral("consent:");

// A whole number as the settings keep one; a bool, a floating-point number or text is none.
std::optional<qint64> integerIn(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return value.toLongLong();
    default:
        return std::nullopt;
    }
}

std::optional<double> numberIn(const QVariant& value)
{
    // A bool is ruled out first so that a stored true cannot pass as the number 1.
    if (value.typeId() == QMetaType::Bool || !platform::Defaults::isNumber(value))
        return std::nullopt;
    return value.toDouble();
}

std::optional<QString> textIn(const QVariant& value)
{
    if (value.typeId() != QMetaType::QString)
        return std::nullopt;
    return value.toString();
}

std::optional<bool> boolIn(const QVariant& value)
{
    if (value.typeId() != QMetaType::Bool)
        return std::nullopt;
    return value.toBool();
}

// The current account's entry of a per-account dictionary; an invalid value when missing.
QVariant accountEntry(const char* key)
{
    const std::optional<QVariantMap> records = defaults().dictionary(QString::fromLatin1(key));
    if (!records)
        return {};
    return records->value(accountKey());
}

// Reads the whole dictionary, changes one entry and writes it all back, so other accounts keep
// theirs. An invalid value deletes the entry.
void setAccountEntry(const char* key, const QVariant& value)
{
    const QString name = QString::fromLatin1(key);
    QVariantMap records = defaults().dictionary(name).value_or(QVariantMap{});
    if (value.isValid())
        records.insert(accountKey(), value);
    else
        records.remove(accountKey());
    defaults().setObject(name, records);
}

std::optional<QVariantMap> accountRecord(const char* key)
{
    const QVariant entry = accountEntry(key);
    if (entry.typeId() != QMetaType::QVariantMap)
        return std::nullopt;
    return entry.toMap();
}

double secondsSince1970(WallTime at)
{
    return std::chrono::duration<double>(at.time_since_epoch()).count();
}

// Writers of per-account records need an account while the account feature is on.
bool mayWriteForAccount()
{
    return !accountFeatureOn() || hasAccount();
}

} // namespace

std::optional<QString> currentAccount()
{
    return defaults().string(QString::fromLatin1(kAccountKey));
}

QString accountKey()
{
    return currentAccount().value_or(QString());
}

bool hasAccount()
{
    if (!accountFeatureOn())
        return true;
    // A stored empty string counts as no account, like a missing one.
    return !accountKey().isEmpty();
}

QString newContributorID()
{
    return QStringLiteral("c_") + QUuid::createUuid().toString(QUuid::Id128).toLower();
}

QString contributorID()
{
    const QString key = QString::fromLatin1(kContributorIdKey);
    if (const std::optional<QString> stored = defaults().string(key))
        return *stored;
    const QString made = newContributorID();
    defaults().setString(key, made);
    return made;
}

// A no counts whatever its version, but a yes needs version 2 or later. So a no of version 1
// returns false, a yes of version 1 returns none, and a yes of version 2 returns true.
std::optional<bool> consentChoice()
{
    const std::optional<QVariantMap> record = accountRecord(kConsentKey);
    if (!record)
        return std::nullopt;
    const std::optional<bool> share = boolIn(record->value(QStringLiteral("share")));
    // An absent share is not equal to false here; it falls through and comes back as none.
    if (share == false)
        return false;
    const std::optional<qint64> version = integerIn(record->value(QStringLiteral("version")));
    if (!version || *version < kOldestCountedConsent)
        return std::nullopt;
    return share;
}

std::optional<ConsentDetails> consentDetails()
{
    if (consentChoice() != true)
        return std::nullopt;
    const QVariantMap record = accountRecord(kConsentKey).value_or(QVariantMap{});
    return ConsentDetails{
        .version = int(integerIn(record.value(QStringLiteral("version"))).value_or(0)),
        .at = numberIn(record.value(QStringLiteral("at"))).value_or(0),
        .source = textIn(record.value(QStringLiteral("source"))),
    };
}

// The new record replaces the old one whole, so an earlier source is gone when none is given now.
void storeConsentChoice(bool share, const std::optional<QString>& source, WallTime at)
{
    if (!mayWriteForAccount())
        return;
    QVariantMap record{{QStringLiteral("share"), share},
                       {QStringLiteral("version"), kConsentVersion},
                       {QStringLiteral("at"), secondsSince1970(at)}};
    if (source)
        record.insert(QStringLiteral("source"), *source);
    setAccountEntry(kConsentKey, record);
}

void storeServerDefault(const std::optional<QString>& text)
{
    // Needs an account even with the account feature off, where storeConsentChoice would still
    // write under the empty key.
    if (accountKey().isEmpty())
        return;
    setAccountEntry(kServerDefaultKey, text == kServerOn ? kServerOn : kServerAsk);
}

QString region()
{
    // An environment's empty region is returned as it stands; it does not fall back to the system
    // locale.
    if (const ContributeEnvironment* environment = ContributeEnvironment::installed();
        environment && environment->region)
        return *environment->region;
    const QLocale::Territory territory = QLocale::system().territory();
    if (territory == QLocale::AnyTerritory)
        return {};
    return QLocale::territoryToCode(territory);
}

// All three conditions must hold: with the feature on and "on" stored, region JP gives true and
// region DE gives false.
bool serverDefaultOn()
{
    if (!contributeFeatureOn())
        return false;
    if (textIn(accountEntry(kServerDefaultKey)) != kServerOn)
        return false;
    return kDefaultOnRegions.contains(region());
}

void markExistingAccount(const std::optional<QString>&)
{
    defaults().setBool(QString::fromLatin1(kExistingCheckedKey), true);
}

std::optional<NoticeRecord> noticeRecord()
{
    const std::optional<QVariantMap> record = accountRecord(kNoticeKey);
    if (!record)
        return std::nullopt;
    // A record without a usable version reads as version 0, which needsNotice takes as not seen.
    return NoticeRecord{
        .version = int(integerIn(record->value(QStringLiteral("version"))).value_or(0)),
        .at = numberIn(record->value(QStringLiteral("at"))).value_or(0),
        .kind = textIn(record->value(QStringLiteral("kind"))).value_or(kKindWhenMissing),
    };
}

void recordNoticeSeen(const QString& kind, WallTime at)
{
    if (!mayWriteForAccount())
        return;
    // A sighting of version 4 or later is left alone, so its time and kind stay those first
    // recorded; one of version 3 is overwritten.
    if (const std::optional<NoticeRecord> seen = noticeRecord();
        seen && seen->version >= kNoticeVersion)
        return;
    setAccountEntry(kNoticeKey, QVariantMap{{QStringLiteral("version"), kNoticeVersion},
                                            {QStringLiteral("at"), secondsSince1970(at)},
                                            {QStringLiteral("kind"), kind}});
}

bool needsNotice()
{
    const ContributeEnvironment* environment = ContributeEnvironment::installed();
    if (environment && !environment->noticeRequired)
        return false;
    // Either answer, yes or no, ends the need for the notice. A yes too old to count reads as no
    // choice, so the notice can come up again.
    if (!contributeFeatureOn() || !hasAccount() || consentChoice().has_value() ||
        !serverDefaultOn())
        return false;
    const std::optional<NoticeRecord> seen = noticeRecord();
    return !seen || seen->version < kNoticeVersion;
}

// Uses the version stored with the yes, not the current one: a yes of version 3 gives consent:3.
std::optional<QString> consentBasis()
{
    if (!contributeFeatureOn() || !hasAccount())
        return std::nullopt;
    if (consentChoice() != true)
        return std::nullopt;
    const int version =
        consentDetails().value_or(ConsentDetails{.version = kConsentVersion}).version;
    return kConsentBasisPrefix + QString::number(version);
}

// Callers have to look at ok and not only at the token: ok without a token means an anonymous
// request, while a token that cannot be read with the account feature on leaves ok false.
BearerToken bearerToken()
{
    if (!accountFeatureOn())
        return {true, std::nullopt};
    if (const ContributeEnvironment* environment = ContributeEnvironment::installed();
        environment && environment->token) {
        std::optional<QString> token = environment->token();
        return {token.has_value(), std::move(token)};
    }
    const AccountLink* account = AccountLink::installed();
    if (!account || !account->readToken)
        return {};
    const StoredToken read = account->readToken();
    if (read.state != StoredToken::State::found)
        return {};
    return {true, read.token};
}

// One entry that is not text makes the whole list read as empty, not just that entry.
QStringList pendingDeletions(const QString& account)
{
    const std::optional<QVariantMap> lists =
        defaults().dictionary(QString::fromLatin1(kDeletingKey));
    if (!lists)
        return {};
    const QVariant entry = lists->value(account);
    if (entry.typeId() != QMetaType::QVariantList && entry.typeId() != QMetaType::QStringList)
        return {};
    QStringList ids;
    for (const QVariant& id : entry.toList()) {
        if (id.typeId() != QMetaType::QString)
            return {};
        ids.append(id.toString());
    }
    return ids;
}

// Replaces the account's list instead of adding to it; an empty list removes the key, so finished
// accounts leave nothing behind.
void setPendingDeletions(const QStringList& ids, const QString& account)
{
    const QString name = QString::fromLatin1(kDeletingKey);
    QVariantMap lists = defaults().dictionary(name).value_or(QVariantMap{});
    if (ids.isEmpty())
        lists.remove(account);
    else
        lists.insert(account, QVariant(ids).toList());
    defaults().setObject(name, lists);
}

// An id listed under several accounts appears once. Each list goes through pendingDeletions, so a
// malformed one adds nothing and the others still count.
QSet<QString> allPendingDeletions()
{
    QSet<QString> ids;
    const QVariantMap lists =
        defaults().dictionary(QString::fromLatin1(kDeletingKey)).value_or(QVariantMap{});
    for (auto account = lists.keyBegin(); account != lists.keyEnd(); ++account)
        for (const QString& id : pendingDeletions(*account))
            ids.insert(id);
    return ids;
}

QStringList pendingDeletions()
{
    return pendingDeletions(accountKey());
}

} // namespace quillon::Contribute
